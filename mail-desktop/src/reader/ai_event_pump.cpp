#include "reader/ai_event_pump.h"

#include "app/mail_app.h"

namespace quillery {

namespace {

struct AiEventPump : std::enable_shared_from_this<AiEventPump> {
    AiEventPump(std::weak_ptr<MailApp> a, Receiver<AiEvent> r, AiEventHandler h)
        : app(std::move(a)), receiver(std::move(r)), handler(std::move(h)) {}

    std::weak_ptr<MailApp> app;
    Receiver<AiEvent> receiver;
    AiEventHandler handler;

    // The arrival callback keeps the pump alive until the last event; it is
    // cleared then, which ends the pump.
    void pump() {
        auto owner = app.lock();
        if (!owner) return receiver.on_arrival(nullptr);
        bool changed = false;
        while (auto event = receiver.try_receive()) {
            note_engine_answered(owner->local_model);
            handler(*owner, *event);
            changed = true;
            if (std::holds_alternative<ai_event::Finished>(*event)) {
                owner->notify();
                return receiver.on_arrival(nullptr);
            }
        }
        if (changed) owner->notify();
        if (receiver.closed()) return receiver.on_arrival(nullptr);
        receiver.on_arrival([self = shared_from_this(), to_ui = owner->executor.to_ui] {
            to_ui([self] { self->pump(); });
        });
    }
};

}  // namespace

void pump_ai_events(MailApp& app, Receiver<AiEvent> receiver, AiEventHandler handler) {
    auto pump = std::make_shared<AiEventPump>(std::static_pointer_cast<MailApp>(app.shared_from_this()),
                                              std::move(receiver), std::move(handler));
    pump->pump();
}

}  // namespace quillery
