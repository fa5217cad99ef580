#pragma once

#include <QString>
#include <expected>
#include <string>

class QKeyEvent;

namespace qui {

struct Modifiers {
    bool control = false, alt = false, shift = false, platform = false, function = false;
    bool any() const { return control || alt || shift || platform || function; }
    bool operator==(const Modifiers&) const = default;
};

// One key press: modifiers and a lower-case key name ("a", "enter", "escape",
// "f5", "/"), written "ctrl-shift-x". `text` is what the press types, if anything.
struct Keystroke {
    Modifiers modifiers;
    std::string key;
    QString text;

    static std::expected<Keystroke, std::string> parse(const std::string& source);
    static Keystroke from_event(const QKeyEvent& event);
    std::string to_string() const;
    // Whether a binding written as `binding` matches this press.
    bool matches(const Keystroke& binding) const { return modifiers == binding.modifiers && key == binding.key; }
};

}  // namespace qui
