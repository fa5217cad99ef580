/*
 * Ties entity change notifications to subscriptions whose destruction removes the listener.
 */
#include "qui/entity.h"

#include "qui/app.h"

#include <atomic>

namespace qui {

namespace {
std::atomic<std::uint64_t> next_entity_id{1};
}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        if (cancel_) cancel_();
        // Emptying the source keeps its destructor from cancelling the listener now held here.
        cancel_ = std::exchange(other.cancel_, nullptr);
    }
    return *this;
}

Subscription::~Subscription() {
    if (cancel_) cancel_();
}

EntityBase::EntityBase() : id_(next_entity_id++) {}
EntityBase::~EntityBase() = default;

void EntityBase::notify() {
    // Iterates over a copy, so callbacks may subscribe or unsubscribe; one removed mid-round still
    // runs this time.
    auto snapshot = observers_->items;
    for (auto& [id, fn] : snapshot) fn();
    App::get().entity_notified(id_);
}

Subscription EntityBase::observe(std::function<void()> on_notify) {
    auto id = observers_->next_id++;
    observers_->items.emplace_back(id, std::move(on_notify));
    // Held weakly, so a subscription that outlives its entity cancels nothing.
    std::weak_ptr<Observers> weak = observers_;
    return Subscription([weak, id] {
        if (auto list = weak.lock()) std::erase_if(list->items, [id](auto& item) { return item.first == id; });
    });
}

}  // namespace qui
