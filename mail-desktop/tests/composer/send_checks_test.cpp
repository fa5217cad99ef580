// The order of the send checks: each row sets up one situation and names the
// step that stops the send (and the dialog it shows) or lets it through.
#include "composer/send_checks.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace composer_dialog;

// The defaults of the first part describe a message that passes every check, so a row names only
// what departs from that. The expectations default to a silent stop with nothing saved, so a row
// that goes through has to say so. Designated initializers must follow the declaration order,
// which a new field has to respect.
struct Situation {
    const char* name;
    bool sending = false;
    // Turns true only once the recipients have been committed, as if another send had started
    // during that step.
    bool sending_after_commit = false;
    bool sent = false;
    const char* account = "a";
    std::size_t to = 1;
    std::vector<std::string> invalid = {};
    bool confirmed = false;
    bool check_attachments = true;
    bool check_subject = true;
    bool attached = false;
    const char* body = "Ciao";
    const char* subject = "Oggetto";
    bool save_fails = false;
    bool demo = false;
    std::uint64_t bytes = 10;
    // What is expected.
    bool proceed = false;
    // Unset means that the step stops the send without showing anything.
    std::optional<ComposerDialog> dialog = std::nullopt;
    bool saved = false;
};

TEST(SendChecks, StopAtTheFirstFailingStepInOrder) {
    const Message invalid{"Invio non riuscito", "Indirizzi non validi: x@y, bozza"};
    // Several rows break more than one check at once, which is what pins the order: the empty To
    // wins over an invalid address, the invalid addresses win over a blank subject and the demo
    // even when confirmed, and the attachment question comes before the subject one. The saved
    // flag places the rest: the demo and size stops come after the draft is saved, the others
    // before.
    const Situation rows[] = {
        {.name = "sending", .sending = true},
        {.name = "already sent", .sent = true},
        {.name = "sending after commit", .sending_after_commit = true},
        {.name = "no account", .account = ""},
        {.name = "empty To", .to = 0, .invalid = {"x@y"}},
        {.name = "invalid before the rest", .invalid = {"x@y", "bozza"}, .confirmed = true, .body = "vedi allegato",
         .subject = "", .demo = true, .dialog = invalid},
        {.name = "mentioned attachment", .body = "Ti mando la PIÈCE JOINTE", .subject = " ",
         .dialog = MissingAttachment{}},
        {.name = "attachment present", .attached = true, .body = "in allegato", .proceed = true, .saved = true},
        {.name = "attachment check off", .check_attachments = false, .body = "in allegato", .proceed = true,
         .saved = true},
        {.name = "blank subject", .subject = " \t ", .dialog = NoSubject{}},
        {.name = "subject check off", .check_subject = false, .subject = "", .proceed = true, .saved = true},
        {.name = "confirmed skips both", .confirmed = true, .body = "attached", .subject = "", .proceed = true,
         .saved = true},
        {.name = "mention only in subject", .subject = "Allegato", .proceed = true, .saved = true},
        {.name = "save fails",
         .save_fails = true,
         .dialog = Message{"Invio non riuscito", "Bozza non salvata: scrittura fallita: disco pieno"}},
        {.name = "demo", .demo = true, .dialog = DemoSend{}, .saved = true},
        {.name = "exactly at the limit", .bytes = kMailSizeLimit, .proceed = true, .saved = true},
        {.name = "one byte over",
         .bytes = kMailSizeLimit + 1,
         .dialog = Message{"Invio non riuscito", "Email superiore al limite di 50 MiB"},
         .saved = true},
    };
    for (const Situation& row : rows) {
        // Fresh for each row; the callbacks below record in them how far the checks got.
        bool committed = false, saved = false;
        // What can change while the checks run is passed as a callback, so it is read at its own
        // step: sending has to be asked again after the commit, or the "sending after commit" row
        // would go through.
        SendCheckInput input{
            .sending = [&] { return row.sending || (committed && row.sending_after_commit); },
            .sent = row.sent,
            .commit_recipients = [&] { committed = true; },
            .account_id = row.account,
            .to_count = [&] { return row.to; },
            .invalid_recipients = [&] { return row.invalid; },
            .confirmed = row.confirmed,
            .check_attachments = row.check_attachments,
            .check_subject = row.check_subject,
            .has_attachments = row.attached,
            .body_text = row.body,
            .subject = row.subject,
            .save_draft = [&]() -> Result<void> {
                // The nested error gives the dialog both parts, outer one first: "scrittura
                // fallita: disco pieno".
                if (row.save_fails) return fail(Error("scrittura fallita", Error("disco pieno")));
                saved = true;
                return {};
            },
            .demo = row.demo,
            .body_bytes = [&] { return row.bytes; },
        };
        const SendCheckOutcome outcome = run_send_checks(input);
        EXPECT_EQ(outcome.proceed, row.proceed) << row.name;
        EXPECT_EQ(outcome.dialog, row.dialog) << row.name;
        EXPECT_EQ(saved, row.saved) << row.name;
        // Recipients are committed in every situation except the two that stop at once, so even a
        // send without an account turns the typed text into recipients first.
        EXPECT_EQ(committed, !row.sending && !row.sent) << row.name;
    }
}

TEST(MentionsAttachment, FindsTheKeywordsOfEveryLanguageFolded) {
    // Letter case and accents do not matter: "PIÈCE JOINTE" in the table above, "pièce jointe" and
    // "piece jointe" all count. The keyword may follow an apostrophe, as in "l'ALLEGATO", and an
    // empty body mentions nothing.
    const std::pair<const char*, bool> cases[] = {
        {"Ti giro l'ALLEGATO", true}, {"see attached", true},   {"im Anhang", true},  {"angehängt", true},
        {"la pièce jointe", true},    {"piece jointe", true},   {"el adjunto", true}, {"segue anexo", true},
        {"em anexado", true},         {"zie bijlage", true},    {"添付ファイル", true}, {"见附件", true},
        {"Ciao, a domani", false},    {"", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(mentions_attachment(text), expected) << text;
}

}  // namespace
}  // namespace quillery::test
