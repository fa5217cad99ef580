// The composer window's title bar worked the way a user does, through the
// window's own input: "Invia" after a send-later choice that a check dialog
// stopped, the later button keeping its size as it becomes usable, and the
// sender line of an account without a sender name.
#include "app/key_bindings.h"
#include "composer_shell.h"
#include "input/text_input_actions.h"
#include "outbox/outbox_state.h"
#include "qui/app.h"
#include "qui/platform_input.h"
#include "qui/text.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

struct TitleBarShell : OpenShell {
    TitleBarShell() {
        bind_text_input_keys(qui::App::get().keymap());
        bind_app_keys(qui::App::get().keymap());
        open({});
        window->render();  // painting hands the focused input the typing
    }
    qui::testing::PlatformInput input() {
        return qui::testing::PlatformInput(window->window(), [this] {
            shell.manual.run_all();
            window->draw();
        });
    }
    std::vector<OutboxItem> rows() { return *shell.store->load_outbox(); }
};

// A preset chosen, its attachment question cancelled, then a send at once:
// the mail goes out after the undo delay, not at the preset's time.
TEST(ComposerTitleBar, SendingAtOnceAfterACancelledPresetForgetsThePresetsTime) {
    const struct {
        const char* name;
        std::function<void(TitleBarShell&)> send;
    } sends[] = {
        {"the Invia button", [](TitleBarShell& s) { s.input().click("composer-send"); }},
        {"ctrl-enter in the body",
         [](TitleBarShell& s) {
             s.input().click("composer-body");
             s.input().key("ctrl-enter");
         }},
    };
    for (const auto& send : sends) {
        SCOPED_TRACE(send.name);
        TitleBarShell s;
        Composer& composer = *s.composer;
        auto input = s.input();
        input.type("luca@esempio.it");
        input.key("tab");
        input.key("tab");
        input.type("Preventivo");
        input.key("tab");
        input.type("Ti mando l'allegato");
        input.click("composer-later-trigger");
        input.click("composer-later-option-0");
        ASSERT_TRUE(s.window->find("composer-dialog-cancel")) << "the missing attachment is asked about";
        input.click("composer-dialog-cancel");
        EXPECT_TRUE(composer.send_at) << "the cancelled question keeps the chosen time";

        send.send(s);
        ASSERT_TRUE(s.window->find("composer-dialog-send")) << "the same question, now for an immediate send";
        input.click("composer-dialog-send");
        s.shell.manual.run_all();
        const std::vector<OutboxItem> rows = s.rows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_FALSE(rows[0].scheduled);
        ASSERT_TRUE(s.shell.app->outbox.undo_send) << "an immediate send offers its undo";
        EXPECT_EQ(s.shell.app->outbox.undo_send->item_id, rows[0].id);
    }
}

// The disabled button and the menu trigger look the same, so nothing in the
// title bar moves when the first recipient makes the mail sendable.
TEST(ComposerTitleBar, TheLaterButtonKeepsItsSizeWhenItBecomesUsable) {
    TitleBarShell s;
    const auto later = s.window->bounds("composer-later"), attach = s.window->bounds("composer-attach");
    const auto title = s.window->bounds("composer-title");
    ASSERT_TRUE(later && attach && title);
    ASSERT_FALSE(s.window->find("composer-later-trigger"));
    auto input = s.input();
    input.type("luca@esempio.it");
    input.key("tab");
    const auto trigger = s.window->bounds("composer-later-trigger");
    ASSERT_TRUE(trigger) << "the later menu is offered once there is a recipient";
    EXPECT_EQ(trigger->size(), later->size());
    EXPECT_EQ(*s.window->bounds("composer-attach"), *attach);
    EXPECT_EQ(*s.window->bounds("composer-title"), *title);
}

// The title takes the subject: a long one is cut short before the buttons
// give up any room, so "Più tardi" stays whole beside "Invia", and the
// delete button beside "Allega".
TEST(ComposerTitleBar, ALongSubjectShortensTheTitleAndLeavesTheButtonsWhole) {
    TitleBarShell s;
    const auto later = s.window->bounds("composer-later");
    ASSERT_TRUE(later);
    const std::vector<std::string> buttons{"composer-delete", "composer-attach", "composer-send"};
    std::vector<QSizeF> sizes;
    for (const std::string& id : buttons) sizes.push_back(s.window->bounds(id).value_or(QRectF()).size());
    auto input = s.input();
    input.type("luca@esempio.it");
    input.key("tab");
    s.composer->subject->set_input_text("Un oggetto molto lungo per vedere come si comporta il titolo quando supera la larghezza disponibile");
    s.window->draw();
    const auto trigger = s.window->bounds("composer-later-trigger"), send = s.window->bounds("composer-send");
    ASSERT_TRUE(trigger && send);
    EXPECT_EQ(trigger->size(), later->size());
    EXPECT_LE(trigger->right(), send->left());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_FALSE(sizes[i].isEmpty()) << buttons[i];
        EXPECT_EQ(s.window->bounds(buttons[i]).value_or(QRectF()).size(), sizes[i]) << buttons[i];
    }
    EXPECT_LE(s.window->bounds("composer-delete")->right(), s.window->bounds("composer-attach")->left());
}

TEST(ComposerTitleBar, AnAccountWithoutASenderNameStillShowsTheSeparatorBeforeItsAddress) {
    TitleBarShell s;
    ASSERT_TRUE(s.composer->opening.accounts.at(0).senderName.empty());
    const qui::Element* sender = s.window->find("composer-sender-label");
    ASSERT_TRUE(sender);
    EXPECT_EQ(dynamic_cast<const qui::Text*>(sender)->content(), QString::fromUtf8(" · a@esempio.it"));
}

}  // namespace
}  // namespace quillery::test
