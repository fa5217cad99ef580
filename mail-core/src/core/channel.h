// The project's one channel: unbounded, multi-producer, single-consumer.
// Sending never blocks and fails only once the receiver is gone; receiving
// ends when every sender is gone and the queue is empty. Every change of the
// shared state, the count of senders included, happens under its mutex.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quillery {

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<T> queue;
    int senders = 0;
    bool receiver_alive = true;
    // Called, without the lock, when a value lands in an empty queue and
    // when the last sender goes.
    std::function<void()> on_arrival;
};

}  // namespace detail

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        ++state_->senders;
    }
    Sender(const Sender& other) : Sender(other.state_) {}
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(Sender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~Sender() { release(); }

    // False once the receiver is gone.
    bool send(T value) const {
        if (!state_) return false;
        std::function<void()> notify;
        {
            std::lock_guard lock(state_->mutex);
            if (!state_->receiver_alive) return false;
            if (state_->queue.empty()) notify = state_->on_arrival;
            state_->queue.push_back(std::move(value));
        }
        state_->ready.notify_one();
        if (notify) notify();
        return true;
    }

    // False once the receiver is gone.
    bool is_open() const {
        if (!state_) return false;
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }

private:
    // The last sender wakes a receiver waiting for arrivals too, so that it
    // sees the channel closed even when no last message was sent. Nothing can
    // arrive after that, so the callback is let go: what it holds (often the
    // receiver's own owner) is not kept alive by the channel any longer.
    void release() {
        if (!state_) return;
        std::function<void()> notify;
        {
            std::lock_guard lock(state_->mutex);
            if (--state_->senders == 0 && state_->receiver_alive) notify = std::exchange(state_->on_arrival, nullptr);
        }
        state_->ready.notify_all();
        state_.reset();
        if (notify) notify();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> state) : state_(std::move(state)) {}
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& other) noexcept {
        close();
        state_ = std::move(other.state_);
        return *this;
    }
    ~Receiver() { close(); }

    // Waits for the next value; none once the channel is closed and drained.
    std::optional<T> receive() {
        std::unique_lock lock(state_->mutex);
        state_->ready.wait(lock, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return pop_locked();
    }

    // The next value when one is queued, without waiting.
    std::optional<T> try_receive() {
        std::lock_guard lock(state_->mutex);
        return pop_locked();
    }

    // True once every sender is gone and nothing is left to receive.
    bool closed() const {
        std::lock_guard lock(state_->mutex);
        return state_->queue.empty() && state_->senders == 0;
    }

    // Calls notify (on the sending thread) whenever a value lands in the
    // empty queue or the last sender goes, and at once when values are
    // already waiting; the receiver then takes what is queued with
    // try_receive and can ask closed().
    void on_arrival(std::function<void()> notify) {
        bool waiting = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->on_arrival = notify;
            waiting = !state_->queue.empty();
        }
        if (waiting && notify) notify();
    }

private:
    std::optional<T> pop_locked() {
        if (state_->queue.empty()) return std::nullopt;
        T value = std::move(state_->queue.front());
        state_->queue.pop_front();
        return value;
    }

    void close() {
        if (!state_) return;
        std::lock_guard lock(state_->mutex);
        state_->receiver_alive = false;
        state_->on_arrival = nullptr;
        state_->queue.clear();
    }

    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

}  // namespace quillery
