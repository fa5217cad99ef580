#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace qui {

void run_on_ui(std::function<void()> fn);

namespace detail {
template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    int senders = 0;
    bool receiver_alive = true;
    std::function<void(T)> on_ui;  // set by the receiver; called on the UI thread
    bool drain_posted = false;
};
}  // namespace detail

template <class T>
class Receiver;

// The sending side of an unbounded channel; copies share it. Safe on any thread.
template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) { ++state_->senders; }
    Sender(const Sender& other) : Sender(other.state_) {}
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(const Sender&) = delete;
    ~Sender() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        --state_->senders;
        state_->ready.notify_all();
    }
    // False when the receiver is gone.
    bool send(T value) {
        bool post = false;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return false;
            state_->queue.push_back(std::move(value));
            if (state_->on_ui && !state_->drain_posted) post = state_->drain_posted = true;
        }
        state_->ready.notify_one();
        if (post) post_drain(state_);
        return true;
    }

    static void post_drain(const std::shared_ptr<detail::ChannelState<T>>& state) {
        run_on_ui([weak = std::weak_ptr(state)] {
            auto s = weak.lock();
            if (!s) return;
            std::deque<T> items;
            std::function<void(T)> callback;
            {
                std::lock_guard lock(s->mutex);
                s->drain_posted = false;
                items.swap(s->queue);
                callback = s->on_ui;
            }
            if (callback)
                for (auto& item : items) callback(std::move(item));
        });
    }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

// The receiving side: block on recv() on a plain thread, or deliver every
// message on the UI thread with on_ui().
template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&&) noexcept = default;
    ~Receiver() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        state_->on_ui = nullptr;
    }
    // Waits for the next message; nothing once every sender is gone and the queue is empty.
    std::optional<T> recv() {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [this] { return !state_->queue.empty() || state_->senders == 0; });
        if (state_->queue.empty()) return std::nullopt;
        T value = std::move(state_->queue.front());
        state_->queue.pop_front();
        return value;
    }
    std::optional<T> try_recv() {
        std::lock_guard lock(state_->mutex);
        if (state_->queue.empty()) return std::nullopt;
        T value = std::move(state_->queue.front());
        state_->queue.pop_front();
        return value;
    }
    // Delivers queued and future messages to fn on the UI thread.
    void on_ui(std::function<void(T)> fn) {
        bool post = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->on_ui = std::move(fn);
            if (!state_->queue.empty() && !state_->drain_posted) post = state_->drain_posted = true;
        }
        if (post) Sender<T>::post_drain(state_);
    }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

// A channel for a single result.
template <class T>
struct OneShot {
    Sender<T> sender;
    Receiver<T> receiver;
};

template <class T>
OneShot<T> oneshot_channel() {
    auto [s, r] = unbounded_channel<T>();
    return {std::move(s), std::move(r)};
}

}  // namespace qui
