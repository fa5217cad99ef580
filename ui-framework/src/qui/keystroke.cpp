#include "qui/keystroke.h"

#include <QKeyEvent>
#include <vector>

namespace qui {

namespace {

std::string named_key(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return "enter";
    case Qt::Key_Escape: return "escape";
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return "tab";
    case Qt::Key_Backspace: return "backspace";
    case Qt::Key_Delete: return "delete";
    case Qt::Key_Insert: return "insert";
    case Qt::Key_Left: return "left";
    case Qt::Key_Right: return "right";
    case Qt::Key_Up: return "up";
    case Qt::Key_Down: return "down";
    case Qt::Key_Home: return "home";
    case Qt::Key_End: return "end";
    case Qt::Key_PageUp: return "pageup";
    case Qt::Key_PageDown: return "pagedown";
    case Qt::Key_Space: return "space";
    case Qt::Key_Menu: return "menu";
    // Modifier keys pressed alone (the menu bar watches Alt).
    case Qt::Key_Alt: return "alt";
    case Qt::Key_Control: return "control";
    case Qt::Key_Shift: return "shift";
    case Qt::Key_Meta: return "meta";
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return "f" + std::to_string(key - Qt::Key_F1 + 1);
    if (key > 0 && key < 0x110000) {
        const char32_t code = static_cast<char32_t>(key);
        const QString text = QString::fromUcs4(&code, 1).toLower();
        if (!text.isEmpty() && text.at(0).isPrint()) return text.toStdString();
    }
    return {};
}

bool set_modifier(Modifiers& m, const std::string& token) {
    if (token == "ctrl" || token == "control" || token == "secondary") m.control = true;
    else if (token == "alt" || token == "option") m.alt = true;
    else if (token == "shift") m.shift = true;
    else if (token == "cmd" || token == "super" || token == "win" || token == "platform" || token == "meta") m.platform = true;
    else if (token == "fn") m.function = true;
    else return false;
    return true;
}

}  // namespace

std::expected<Keystroke, std::string> Keystroke::parse(const std::string& source) {
    if (source.empty()) return std::unexpected(std::string("empty keystroke"));
    std::vector<std::string> tokens;
    std::string current;
    for (std::size_t i = 0; i < source.size(); ++i) {
        const char c = source[i];
        // A '-' that ends the text, or follows another separator, is the key itself.
        if (c == '-' && !current.empty()) {
            tokens.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) tokens.push_back(current);
    Keystroke out;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!set_modifier(out.modifiers, tokens[i]))
            return std::unexpected("unknown modifier \"" + tokens[i] + "\" in \"" + source + "\"");
    }
    out.key = tokens.back();
    for (auto& ch : out.key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

Keystroke Keystroke::from_event(const QKeyEvent& event) {
    Keystroke out;
    const auto mods = event.modifiers();
    out.modifiers.control = mods.testFlag(Qt::ControlModifier);
    out.modifiers.alt = mods.testFlag(Qt::AltModifier);
    out.modifiers.shift = mods.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
    out.modifiers.platform = mods.testFlag(Qt::MetaModifier);
    out.key = named_key(event.key());
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) out.text = text;
    return out;
}

std::string Keystroke::to_string() const {
    std::string out;
    if (modifiers.control) out += "ctrl-";
    if (modifiers.alt) out += "alt-";
    if (modifiers.shift) out += "shift-";
    if (modifiers.platform) out += "cmd-";
    if (modifiers.function) out += "fn-";
    return out + key;
}

}  // namespace qui
