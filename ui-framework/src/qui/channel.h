// The project's channel (core/channel.h) with delivery on the UI thread: a
// plain thread blocks on recv(), a view takes every value on the UI thread
// with on_ui().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/channel.h"

namespace qui {

void run_on_ui(std::function<void()> fn);

// The sending side; copies share it. Safe on any thread.
template <class T>
using Sender = quillery::Sender<T>;

template <class T>
class Receiver {
public:
    explicit Receiver(quillery::Receiver<T> inner)
        : inner_(std::make_shared<quillery::Receiver<T>>(std::move(inner))) {}

    // Waits for the next value; none once every sender is gone and the queue is empty.
    std::optional<T> recv() { return inner_->receive(); }
    std::optional<T> try_recv() { return inner_->try_receive(); }

    // Delivers queued and future values to fn on the UI thread, in order;
    // nothing more once this receiver is gone.
    void on_ui(std::function<void(T)> fn) {
        auto deliver = std::make_shared<std::function<void(T)>>(std::move(fn));
        std::weak_ptr<quillery::Receiver<T>> weak = inner_;
        inner_->on_arrival([weak, deliver] {
            run_on_ui([weak, deliver] {
                auto receiver = weak.lock();
                if (!receiver) return;
                while (auto value = receiver->try_receive()) (*deliver)(std::move(*value));
            });
        });
    }

private:
    std::shared_ptr<quillery::Receiver<T>> inner_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> unbounded_channel() {
    auto [sender, receiver] = quillery::make_channel<T>();
    return {std::move(sender), Receiver<T>(std::move(receiver))};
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
