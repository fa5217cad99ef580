/*
 * Checks keyboard handling from the bottom up: parsing keystrokes, evaluating context predicates,
 * choosing a binding, and finally running actions in a window. A pressed key is matched against
 * the application's keymap using the contexts from the root down to the focus, and the resulting
 * action goes to handlers on the elements or to a global one. Unbound keys end up as text in the
 * input handler. The dispatch tests share the application's keymap, so they clear it before
 * binding and again at the end.
 */
#include "qui/app.h"
#include "qui/div.h"
#include "qui/keymap.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

TEST(Keystroke, ParsesModifiersAndKeys) {
    struct Case {
        const char* text;
        Modifiers mods;
        const char* key;
    };
    // In "ctrl--" the first hyphen separates and the second is the key itself. "F5" comes back as
    // "f5", so key names compare in lower case, and "cmd" sets the platform modifier.
    const Case cases[] = {
        {"ctrl-shift-x", {.control = true, .shift = true}, "x"},
        {"enter", {}, "enter"},
        {"escape", {}, "escape"},
        {"alt-up", {.alt = true}, "up"},
        {"cmd-,", {.platform = true}, ","},
        {"ctrl--", {.control = true}, "-"},
        {"F5", {}, "f5"},
    };
    for (const auto& c : cases) {
        auto k = Keystroke::parse(c.text);
        ASSERT_TRUE(k) << c.text;
        EXPECT_EQ(k->modifiers, c.mods) << c.text;
        EXPECT_EQ(k->key, c.key) << c.text;
    }
    // An unknown modifier makes the whole text invalid instead of being skipped, and an empty text
    // names no key.
    EXPECT_FALSE(Keystroke::parse("hyper-x"));
    EXPECT_FALSE(Keystroke::parse(""));
}

// Contexts are listed from the outermost to the innermost, and the ">" predicates depend on that
// order.
std::vector<KeyContext> stack_of(std::initializer_list<const char*> contexts) {
    std::vector<KeyContext> out;
    for (auto c : contexts) out.push_back(KeyContext::parse(c));
    return out;
}

TEST(KeyContext, PredicatesOverTheContextStack) {
    struct Case {
        const char* predicate;
        std::vector<KeyContext> stack;
        bool expected;
    };
    // A name matches anywhere in the stack, so a TextInput inside MailApp makes "!TextInput"
    // false. ">" asks for an ancestor, not a direct parent: "MailApp > TextInput" holds with Pane
    // between them, while the reverse fails.
    const Case cases[] = {
        {"MailApp && !TextInput", stack_of({"MailApp"}), true},
        {"MailApp && !TextInput", stack_of({"MailApp", "TextInput"}), false},
        {"TextInput || Sheet", stack_of({"MailApp", "Sheet"}), true},
        {"!(A || B)", stack_of({"C"}), true},
        {"mode == full", stack_of({"Editor mode=full"}), true},
        {"mode != full", stack_of({"Editor mode=full"}), false},
        {"MailApp > TextInput", stack_of({"MailApp", "Pane", "TextInput"}), true},
        {"TextInput > MailApp", stack_of({"MailApp", "TextInput"}), false},
    };
    for (const auto& c : cases) {
        auto p = KeyContextPredicate::parse(c.predicate);
        ASSERT_TRUE(p) << c.predicate;
        EXPECT_EQ(p->eval(c.stack), c.expected) << c.predicate;
    }
    // Incomplete expressions, with a missing operand or an unclosed bracket, must fail to parse
    // and not evaluate to some default.
    EXPECT_FALSE(KeyContextPredicate::parse("A &&"));
    EXPECT_FALSE(KeyContextPredicate::parse("(A"));
}

TEST(Keymap, DeeperContextWinsThenLaterBinding) {
    Keymap map;
    ASSERT_TRUE(map.bind("enter", "app::Open", "MailApp"));
    ASSERT_TRUE(map.bind("enter", "text_input::Newline", "TextInput"));
    ASSERT_TRUE(map.bind("ctrl-s", "a::First"));
    ASSERT_TRUE(map.bind("ctrl-s", "a::Second"));
    const auto enter = *Keystroke::parse("enter");
    // Both bindings for Enter apply to this stack, and the one whose context is deeper wins. The
    // two for Ctrl-S have no context to rank them, so there the later one wins.
    EXPECT_EQ(map.match(enter, stack_of({"MailApp", "TextInput"}))->action.name, "text_input::Newline");
    EXPECT_EQ(map.match(enter, stack_of({"MailApp"}))->action.name, "app::Open");
    EXPECT_EQ(map.match(*Keystroke::parse("ctrl-s"), {})->action.name, "a::Second");
    EXPECT_EQ(map.match(*Keystroke::parse("ctrl-q"), {}), nullptr);
    // A predicate that does not parse makes bind() return false.
    EXPECT_FALSE(map.bind("enter", "x", "A &&"));
}

// Keeps a running log of what was typed. Both replace methods ignore their ranges and append, and
// no marked text is ever reported, so `text` holds the input in order of arrival.
class RecordingInput : public InputHandler {
public:
    QString text;
    // An empty range at the end of the text, which acts as a caret after the last character.
    std::optional<TextRange> selected_range() override { return TextRange{static_cast<int>(text.size()), static_cast<int>(text.size())}; }
    std::optional<TextRange> marked_range() override { return std::nullopt; }
    QString text_in_range(TextRange r) override { return text.mid(r.start, r.end - r.start); }
    void replace_text_in_range(std::optional<TextRange>, const QString& t) override { text += t; }
    void replace_and_mark_text_in_range(std::optional<TextRange>, const QString& t, std::optional<TextRange>) override { text += t; }
    void unmark_text() override {}
    std::optional<QRectF> bounds_for_range(TextRange) override { return QRectF(0, 0, 1, 10); }
};

TEST(KeyDispatch, ActionsRunFromTheFocusedElementOutwardThenGlobally) {
    FocusHandle input_focus;
    std::vector<std::string> ran;
    auto input = std::make_shared<RecordingInput>();
    Keymap& map = App::get().keymap();
    map.clear();
    ASSERT_TRUE(map.bind("ctrl-shift-x", "quillery::SyncNow", "MailApp && !TextInput"));
    ASSERT_TRUE(map.bind("left", "text_input::SelectLeft", "TextInput"));
    ASSERT_TRUE(map.bind("ctrl-q", "quillery::Quit"));
    App::get().on_action("quillery::Quit", [&](const Action&, Window&) { ran.push_back("quit"); });
    TestWindow t(view_of([&](Window& w) {
        // Set during render and tied to the focus handle, so text reaches `input` only through
        // that focus.
        w.set_input_handler(input_focus, input);
        return into_element(div().key_context("MailApp")
                                .on_action("quillery::SyncNow", [&](const Action&, Window&) { ran.push_back("sync"); })
                                .child(div().id("input").key_context("TextInput").track_focus(input_focus).h(20)
                                           .on_action("text_input::SelectLeft", [&](const Action&, Window&) { ran.push_back("left"); })));
    }));
    // Nothing is focused yet, but the root's MailApp context still applies, so the binding runs.
    t.press("ctrl-shift-x");
    EXPECT_EQ(ran, (std::vector<std::string>{"sync"}));
    t.window().focus(input_focus);
    t.draw();
    EXPECT_EQ(t.window().context_stack(), (std::vector<std::string>{"MailApp", "TextInput"}));
    t.press("ctrl-shift-x");  // not in a text input
    t.press("left");
    t.press("ctrl-q");
    // With the input focused the same chord adds no second "sync", because its predicate now
    // fails. "left" is handled on the focused element, and "quit", which no element handles, falls
    // to the global handler.
    EXPECT_EQ(ran, (std::vector<std::string>{"sync", "left", "quit"}));
    EXPECT_TRUE(t.window().is_action_available("text_input::SelectLeft"));

    // An unbound chord (AltGr arrives as ctrl-alt on some systems) still types its text.
    KeyDownEvent altgr{*Keystroke::parse("ctrl-alt-q"), false};
    altgr.keystroke.text = "@";
    // False shows that no binding took the chord, so its text is then passed on by hand. With the
    // plain "a" after it, the input reads "@a".
    EXPECT_FALSE(t.window().dispatch_key_down(altgr));
    t.window().dispatch_text(altgr.keystroke.text);
    t.press("a");
    EXPECT_EQ(input->text, "@a");
    map.clear();
}

TEST(KeyDispatch, KeyDownListenersCanStopBindings) {
    std::vector<std::string> ran;
    Keymap& map = App::get().keymap();
    map.clear();
    ASSERT_TRUE(map.bind("escape", "menu::Cancel"));
    App::get().on_action("menu::Cancel", [&](const Action&, Window&) { ran.push_back("cancel"); });
    FocusHandle panel;
    TestWindow t(view_of([&](Window&) {
        return into_element(div().child(div().id("panel").track_focus(panel).on_key_down([&](const KeyDownEvent& e, Window& w) {
            if (e.keystroke.key == "escape") {
                ran.push_back("close");
                // Listeners on the focused element run before bindings are looked up, so stopping
                // here keeps menu::Cancel from running. The second Escape therefore adds "close"
                // alone.
                w.stop_propagation();
            }
        })));
    }));
    t.press("escape");  // not focused: the binding runs
    t.window().focus(panel);
    t.press("escape");
    EXPECT_EQ(ran, (std::vector<std::string>{"cancel", "close"}));
    map.clear();
}

}  // namespace
