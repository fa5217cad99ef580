/*
 * Keeps key bindings in the order they were bound and picks the one that answers a key press by
 * testing each against the stack of key contexts.
 */
#include "qui/keymap.h"

namespace qui {

std::expected<void, std::string> Keymap::bind(const std::string& keystroke, Action action, const std::string& context) {
    auto stroke = Keystroke::parse(keystroke);
    if (!stroke) return std::unexpected(stroke.error());
    KeyBinding binding{*stroke, std::move(action), std::nullopt, context};
    if (!context.empty()) {
        // A context that does not parse returns before the push below, so a failed bind leaves the
        // keymap unchanged.
        auto predicate = KeyContextPredicate::parse(context);
        if (!predicate) return std::unexpected(predicate.error());
        binding.predicate = *predicate;
    }
    bindings_.push_back(std::move(binding));
    return {};
}

const KeyBinding* Keymap::match(const Keystroke& pressed, const std::vector<KeyContext>& stack) const {
    const KeyBinding* best = nullptr;
    std::size_t best_depth = 0;
    for (const auto& binding : bindings_) {
        if (!pressed.matches(binding.keystroke)) continue;
        std::size_t depth = 0;
        if (binding.predicate) {
            if (!binding.predicate->eval(stack)) continue;
            depth = binding.predicate->depth(stack);
        }
        // A binding without a predicate counts as depth 0. The >= lets a later binding replace an
        // earlier one of equal depth.
        if (!best || depth >= best_depth) {
            best = &binding;
            best_depth = depth;
        }
    }
    return best;
}

// Compares action names only and lists the newest binding first. The pointers go stale at the next
// bind or clear.
std::vector<const KeyBinding*> Keymap::bindings_for(const std::string& action) const {
    std::vector<const KeyBinding*> out;
    for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
        if (it->action.name == action) out.push_back(&*it);
    return out;
}

}  // namespace qui
