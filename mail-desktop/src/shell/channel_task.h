// Carries the messages of a worker thread's channel to the shell on the UI
// thread, in order, until the message that ends the job. Nothing is applied
// once the shell is gone; it is redrawn after each batch.
#pragma once

#include "shell/shell.h"
#include "core/channel.h"

#include <functional>
#include <memory>

namespace quillery {

template <class T>
struct ChannelTask : std::enable_shared_from_this<ChannelTask<T>> {
    using Apply = std::function<void(Shell&, T)>;
    using IsLast = std::function<bool(const T&)>;

    ChannelTask(std::weak_ptr<Shell> a, Receiver<T> r, Apply ap, IsLast l)
        : app(std::move(a)), receiver(std::move(r)), apply(std::move(ap)), is_last(std::move(l)) {}

    std::weak_ptr<Shell> app;
    Receiver<T> receiver;
    Apply apply;
    IsLast is_last;

    // The arrival callback keeps the task alive between messages; clearing it
    // ends the task.
    void run() {
        auto owner = app.lock();
        if (!owner) return receiver.on_arrival(nullptr);
        bool changed = false;
        while (auto message = receiver.try_receive()) {
            const bool last = is_last(*message);
            apply(*owner, std::move(*message));
            changed = true;
            if (last) {
                owner->redraw();
                return receiver.on_arrival(nullptr);
            }
        }
        if (changed) owner->redraw();
        if (receiver.closed()) return receiver.on_arrival(nullptr);
        receiver.on_arrival([self = this->shared_from_this(), to_ui = owner->shell_executor().to_ui] {
            to_ui([self] { self->run(); });
        });
    }
};

template <class T>
void start_channel_task(Shell& app, Receiver<T> receiver, typename ChannelTask<T>::Apply apply,
                        typename ChannelTask<T>::IsLast is_last) {
    auto task = std::make_shared<ChannelTask<T>>(app.weak_shell(),
                                                 std::move(receiver), std::move(apply), std::move(is_last));
    task->run();
}

}  // namespace quillery
