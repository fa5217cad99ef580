// The composer worked by keyboard alone, through the window's own key events:
// Tab walks To (Cc and Bcc when shown), the subject and the body first, then
// every other control of the window, and Space or Enter presses the one it
// reached.
#include "app/key_bindings.h"
#include "composer_shell.h"
#include "focus_walk.h"
#include "input/text_input_actions.h"
#include "qui/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace quillery::test {
namespace {

// A new mail from one of two accounts, with one recipient typed and taken.
struct KeyboardShell : OpenShell {
    // Two accounts give the sender picker a second entry to look for. The key bindings go in
    // before the first key is sent.
    KeyboardShell() : OpenShell(2) {
        bind_text_input_keys(qui::App::get().keymap());
        bind_app_keys(qui::App::get().keymap());
        open({});
        window->render();  // painting hands the focused input the typing
        auto keys = input();
        keys.type("luca@esempio.it");
        // This Tab turns the typed address into a chip and leaves the focus in To, which is where
        // the walks start.
        keys.key("tab");
    }
    // The callback runs pending work and redraws, so that checks after a key see its effect in the
    // window.
    qui::testing::PlatformInput input() {
        return qui::testing::PlatformInput(window->window(), [this] {
            shell.manual.run_all();
            window->draw();
        });
    }
    qui::Window& w() { return window->window(); }
    // Tabs from To to the control.
    void reach(const std::string& id) {
        // The limit of 40 exceeds the 22 stops of the plain round, so a control missing from the
        // walk ends in a failed assertion and not in an endless loop.
        auto keys = input();
        for (int i = 0; i < 40 && focused_element_id(w()) != id; ++i) keys.key("tab");
        ASSERT_EQ(focused_element_id(w()), id);
    }
};

// Starts with the stop after To and ends with To itself, as a full round does.
// "recipient-remove-0" is there because the shell has one chip.
const std::vector<std::string> kRound{
    "composer-subject-input", "composer-body", "composer-delete", "composer-attach", "composer-later-trigger",
    "composer-send", "composer-sender-trigger", "recipient-remove-0", "composer-show-cc", "format-bold",
    "format-italic", "format-underline", "format-strike", "format-link", "format-bullets", "format-numbers",
    "format-clear", "composer-ai", "win-min", "win-max", "win-close", "recipient-input"};

TEST(ComposerKeyboard, TabWalksTheFieldsFirstThenEveryOtherControlAndShiftTabGoesBack) {
    KeyboardShell s;
    auto input = s.input();
    ASSERT_TRUE(s.composer->to->input->focus_handle.is_focused(s.w()));
    EXPECT_EQ(focus_round(input, s.w(), "tab"), kRound);
    // Skips To at the end of the list, reverses the rest from "win-close" back to the subject,
    // then adds To as the stop that closes the round.
    std::vector<std::string> back(kRound.rbegin() + 1, kRound.rend());
    back.push_back("recipient-input");
    EXPECT_EQ(focus_round(input, s.w(), "shift-tab"), back) << "Shift+Tab from To goes to the last control";
}

TEST(ComposerKeyboard, CcAndBccJoinTheFieldsOnceShown) {
    KeyboardShell s;
    s.reach("composer-show-cc");
    auto input = s.input();
    input.key("space");
    ASSERT_TRUE(s.composer->show_cc);
    // Pressing the button happened further along the walk, so the focus is put back in To to count
    // the steps from there.
    s.composer->to->input->focus_handle.focus(s.w());
    const qui::FocusHandle* order[] = {&s.composer->cc->input->focus_handle, &s.composer->bcc->input->focus_handle,
                                       &s.composer->subject->focus_handle, &s.composer->body->focus_handle};
    for (const qui::FocusHandle* next : order) {
        input.key("tab");
        EXPECT_TRUE(next->is_focused(s.w()));
    }
    input.key("tab");
    EXPECT_EQ(focused_element_id(s.w()), "composer-delete");
}

TEST(ComposerKeyboard, SpaceAndEnterPressTheControlTabReached) {
    // pressed checks a visible effect of the control, such as a menu entry, a dialog or a removed
    // chip, because moving the focus alone would prove nothing.
    struct Case {
        const char* control;
        const char* key;
        std::function<bool(KeyboardShell&)> pressed;
    };
    const Case cases[] = {
        {"composer-sender-trigger", "enter", [](KeyboardShell& s) { return s.window->find("composer-sender-item-1") != nullptr; }},
        {"composer-later-trigger", "space", [](KeyboardShell& s) { return s.window->find("composer-later-option-0") != nullptr; }},
        {"composer-send", "enter", [](KeyboardShell& s) { return s.composer->dialog.has_value(); }},
        {"recipient-remove-0", "space", [](KeyboardShell& s) { return s.composer->to->chips.empty(); }},
        {"format-bold", "enter",
         [](KeyboardShell& s) {
             // The focus must go back to the body, and Bold must be set there even though nothing
             // has been typed yet.
             return s.composer->body->focus_handle.is_focused(s.w()) && s.composer->body->selection_format()->flag(MarkKind::Bold);
         }},
        {"composer-ai", "space", [](KeyboardShell& s) { return s.composer->assistant.has_value(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // A fresh shell for each case: a menu, dialog or panel left open by the previous one could
        // change the walk.
        KeyboardShell s;
        s.reach(c.control);
        s.input().key(c.key);
        EXPECT_TRUE(c.pressed(s));
    }
}

// The assistant panel stays on the walk once the focus has left it.
TEST(ComposerKeyboard, TheWalkComesBackToTheAssistantPanel) {
    KeyboardShell s;
    s.reach("composer-ai");
    auto input = s.input();
    input.key("enter");
    // Opening the panel moves the focus into its input, so the round starts and ends there.
    // Finding "composer-body" in it shows that the walk left the panel before coming back.
    ASSERT_EQ(focused_element_id(s.w()), "assistant-input");
    const std::vector<std::string> round = focus_round(input, s.w(), "tab");
    EXPECT_EQ(round.back(), "assistant-input");
    for (const char* id : {"composer-body", "assistant-close", "assistant-download"})
        EXPECT_NE(std::find(round.begin(), round.end(), id), round.end()) << id;
}

}  // namespace
}  // namespace quillery::test
