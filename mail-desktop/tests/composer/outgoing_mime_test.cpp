// What the recipient reads is what the user wrote: mails written in a
// composer window through the window's own input, built as they are sent and
// read back with the project's own parser, the HTML part as the program's
// renderer shows it.
#include "app/key_bindings.h"
#include "composer/composer_send.h"
#include "composer_shell.h"
#include "input/text_input_actions.h"
#include "qui/app.h"
#include "qui/clipboard.h"
#include "qui/platform_input.h"
#include "recipient_view.h"
#include "smtp/message_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillery::test {
namespace {

// Writes mails in a composer window by clicks and keys, builds the message and compares what a
// recipient sees with what the composer holds. WritingShell binds the keys, opens the window and
// turns the composer's state into bytes by way of send_input, composer_bodies and build_message.
// recipient_view then reads those bytes back into the subject, the plain part and the HTML as
// shown. Each case gets a shell of its own, so no text or focus carries over.
struct WritingShell : OpenShell {
    WritingShell() {
        bind_text_input_keys(qui::App::get().keymap());
        bind_app_keys(qui::App::get().keymap());
        open({});
        window->render();
    }
    qui::testing::PlatformInput input() {
        // Painting hands the focused input the typing.
        return qui::testing::PlatformInput(window->window(), [this] {
            // Queued work runs before the render, so what is drawn already contains its results.
            shell.manual.run_all();
            window->render();
        });
    }
    // Goes through the clipboard and the paste key, so a tab or a carriage return arrives as text
    // and not as a key press. It replaces what the clipboard held.
    void paste(const QString& text) {
        qui::write_clipboard({text, std::nullopt});
        input().key("ctrl-v");
    }
    // The message the composer's mail leaves as.
    std::string built_message() {
        const SendInput send = send_input(*composer);
        const OutgoingBodies bodies = composer_bodies(send);
        OutgoingMail mail;
        mail.account_id = composer->account_id;
        // The recipient is fixed here because the cases fill in only the subject and the body.
        mail.to = {make_mail_address(std::nullopt, "luca@esempio.it")};
        mail.subject = send.state.subject;
        mail.body = bodies.plain;
        mail.html_body = bodies.html;
        auto built = build_message(composer->opening.accounts.front(), mail);
        EXPECT_TRUE(built) << built.error().full();
        // A failed build is reported above and gives an empty string, which avoids reading a
        // result that is not there.
        return built ? built->bytes : std::string();
    }
};

// The click moves the focus to the body; keys sent afterwards go there without another click.
void write_body(WritingShell& s, const QString& text) {
    s.input().click("composer-body");
    s.input().type(text);
}

TEST(OutgoingMime, TheRecipientReadsWhatTheComposerHolds) {
    // After the blank in "M14 " come 1100 characters with no place to fold, so the header can keep
    // to short lines only if the subject is encoded in pieces.
    const std::string long_subject = "M14 " + std::string(1100, 'x');
    const struct Case {
        const char* name;
        std::function<void(WritingShell&)> write;
        // What the composer holds, and the plain part: that with the
        // addresses its link texts do not show.
        std::string body, plain;
    } cases[] = {
        {"a subject shaped like an encoded word",
         [](WritingShell& s) {
             s.input().click("composer-subject-input");
             // Sent as it stands, this would be decoded by a mail reader to "Prova ciao fine"; the
             // typed characters have to come back instead.
             s.input().type("Prova =?utf-8?q?ciao?= fine");
             write_body(s, "Ciao");
         },
         "Ciao", "Ciao"},
        {"a long subject without blanks",
         [&](WritingShell& s) {
             s.composer->subject->set_input_text(long_subject);
             write_body(s, "Ciao");
         },
         "Ciao", "Ciao"},
        {"a list numbered from 5",
         [](WritingShell& s) {
             write_body(s, "5. cinque");
             // Enter continues the numbering, so "6. " appears in the body although only "sei" is
             // typed.
             s.input().key("enter");
             s.input().type("sei");
         },
         "5. cinque\n6. sei", "5. cinque\n6. sei"},
        {"runs of spaces and a pasted tab",
         [](WritingShell& s) {
             write_body(s, "   rientro");
             s.input().key("enter");
             s.input().type("a  b   c");
             s.input().key("enter");
             s.paste("x\ty");
         },
         "   rientro\na  b   c\nx\ty", "   rientro\na  b   c\nx\ty"},
        {"empty lines beside two lists",
         [](WritingShell& s) {
             write_body(s, "Paragrafo");
             s.input().key("enter");
             s.input().key("enter");
             s.input().click("format-bullets");
             s.input().type("a");
             s.input().key("enter");
             s.input().type("b");
             // After "b" the first enter opens an empty item, the second ends the list and the
             // third leaves an empty line, where the next list then starts.
             s.input().key("enter");
             s.input().key("enter");
             s.input().key("enter");
             s.input().click("format-bullets");
             s.input().type("c");
             s.input().key("enter");
             s.input().key("enter");
             s.input().key("enter");
             s.input().type("Fine");
         },
         "Paragrafo\n\n\u2022 a\n\u2022 b\n\n\u2022 c\n\nFine", "Paragrafo\n\n\u2022 a\n\u2022 b\n\n\u2022 c\n\nFine"},
        {"a link whose text hides its address",
         [](WritingShell& s) {
             write_body(s, "clicca qui per il sito");
             // " per il sito" has 12 characters, so 12 steps left put the caret after "qui" and 3
             // more with shift select that word.
             for (int i = 0; i < 12; ++i) s.input().key("left");
             for (int i = 0; i < 3; ++i) s.input().key("shift-left");
             s.input().click("format-link");
             s.input().type("esempio.it/pagina");
             s.input().key("enter");
         },
         "clicca qui per il sito", "clicca qui <https://esempio.it/pagina> per il sito"},
        {"a pasted lone carriage return",
         [](WritingShell& s) {
             s.input().click("composer-body");
             s.paste("uno\rdue");
         },
         "uno\ndue", "uno\ndue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WritingShell s;
        c.write(s);
        // Stops the test when the writing itself went wrong, since the comparisons of the sent
        // mail would then mean nothing.
        ASSERT_EQ(s.composer->body->text(), c.body);
        const RecipientView read = recipient_view(s.built_message());
        EXPECT_LE(read.longest_header_line, 78u);
        EXPECT_EQ(read.subject, s.composer->subject->text());
        EXPECT_EQ(read.plain, c.plain);
        // Compared with the body and not with the plain part: the HTML carries the address inside
        // the link, so the shown text does not spell it out.
        EXPECT_EQ(read.shown, with_tabs_drawn(c.body)) << read.html;
    }
}

}  // namespace
}  // namespace quillery::test
