#pragma once

#include "qui/action.h"
#include "qui/key_context.h"
#include "qui/keystroke.h"

#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace qui {

struct KeyBinding {
    Keystroke keystroke;
    Action action;
    std::optional<KeyContextPredicate> predicate;
    std::string context_source;
};

// Keystrokes bound to named actions, each valid where its context predicate
// holds. Among the bindings of a keystroke that hold, the one needing the
// deepest context wins, and a later binding wins over an earlier one.
class Keymap {
public:
    std::expected<void, std::string> bind(const std::string& keystroke, Action action, const std::string& context = {});
    std::expected<void, std::string> bind(const std::string& keystroke, const std::string& action, const std::string& context = {}) {
        return bind(keystroke, Action{action, {}}, context);
    }
    const KeyBinding* match(const Keystroke& pressed, const std::vector<KeyContext>& stack) const;
    // Bindings of an action that hold in the given stack, most specific first.
    std::vector<const KeyBinding*> bindings_for(const std::string& action) const;
    void clear() { bindings_.clear(); }

private:
    std::vector<KeyBinding> bindings_;
};

}  // namespace qui
