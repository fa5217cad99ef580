/*
 * Translates between three forms of a key press: the written form such as "ctrl-shift-x", Qt's key
 * event, and the Keystroke that bindings are compared with. Both ways into a Keystroke end in the
 * same lower-case key names, because matches compares names and modifiers for equality. One table
 * serves both directions between Qt codes and names.
 */
#include "qui/keystroke.h"

#include "qui/key_codes.h"

#include <QKeyEvent>
#include <algorithm>
#include <vector>

namespace qui {

namespace {

struct NamedKey {
    int code;
    const char* name;
};

// Keys by name; where two keys share a name, the first is the one a name gives.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Return, "enter"},  {Qt::Key_Enter, "enter"},     {Qt::Key_Escape, "escape"},   {Qt::Key_Tab, "tab"},
    {Qt::Key_Backtab, "tab"},   {Qt::Key_Backspace, "backspace"}, {Qt::Key_Delete, "delete"}, {Qt::Key_Insert, "insert"},
    {Qt::Key_Left, "left"},     {Qt::Key_Right, "right"},     {Qt::Key_Up, "up"},           {Qt::Key_Down, "down"},
    {Qt::Key_Home, "home"},     {Qt::Key_End, "end"},         {Qt::Key_PageUp, "pageup"},   {Qt::Key_PageDown, "pagedown"},
    {Qt::Key_Space, "space"},   {Qt::Key_Menu, "menu"},
    // Modifier keys pressed alone (the menu bar watches Alt).
    {Qt::Key_Alt, "alt"},       {Qt::Key_Control, "control"}, {Qt::Key_Shift, "shift"},     {Qt::Key_Meta, "meta"},
};

// The table comes first, so the space bar is called "space" and not " ". A key that gets no name
// yields an empty string, which equals no parsed key.
std::string named_key(int key) {
    for (const NamedKey& named : kNamedKeys)
        if (named.code == key) return named.name;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return "f" + std::to_string(key - Qt::Key_F1 + 1);
    // Qt numbers its special keys from 0x01000000, above the Unicode range, so what passes here is
    // a character. Qt::Key_A is 'A' and becomes "a".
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

// The last token is the key and those before it must be modifiers, so "shift" alone is a key.
// "ctrl--" splits into "ctrl" and "-".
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
    // There is at least one token here: the source is not empty, and its first character goes into
    // current.
    out.key = tokens.back();
    for (auto& ch : out.key) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

Keystroke Keystroke::from_event(const QKeyEvent& event) {
    Keystroke out;
    const auto mods = event.modifiers();
    out.modifiers.control = mods.testFlag(Qt::ControlModifier);
    out.modifiers.alt = mods.testFlag(Qt::AltModifier);
    // Qt reports Shift+Tab as Key_Backtab, which the table names "tab"; setting shift here makes
    // it match "shift-tab".
    out.modifiers.shift = mods.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
    out.modifiers.platform = mods.testFlag(Qt::MetaModifier);
    out.key = named_key(event.key());
    // Enter or Escape may carry a control character as text; such a press leaves `text` empty.
    const QString text = event.text();
    if (!text.isEmpty() && text.at(0).isPrint()) out.text = text;
    return out;
}

int qt_key_for_name(const std::string& name) {
    for (const NamedKey& named : kNamedKeys)
        if (name == named.name) return named.code;
    // The length test keeps a plain "f" as the letter key.
    if (name.size() > 1 && name[0] == 'f' && std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        const int number = std::stoi(name.substr(1));
        if (number >= 1 && number <= 35) return Qt::Key_F1 + number - 1;
    }
    const QString text = QString::fromStdString(name);
    // Takes a single code point, which may be a surrogate pair, in upper case because Qt's letter
    // codes are those of the capitals. Other names give 0.
    if (text.size() == 1 || (text.size() == 2 && text.at(0).isHighSurrogate())) return static_cast<int>(text.toUpper().toUcs4().value(0));
    return 0;
}

// Modifiers come out in a fixed order, so "shift-ctrl-x" once parsed is written "ctrl-shift-x".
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
