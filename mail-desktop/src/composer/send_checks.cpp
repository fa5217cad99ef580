/*
 * Decides whether a send may go on, and ends in one of three ways: proceed, stop silently or stop
 * with a dialog. The first check that fails ends the run, so at most one dialog results. The
 * caller's callbacks do the reading and saving, and some must run before others because they
 * change what later checks see.
 */
#include "composer/send_checks.h"

#include "shell/snapshot_data.h"
#include "core/unicode.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"

#include <algorithm>
#include <array>

namespace quillery {

namespace {

// Stems, found anywhere in the text: "allegat" covers both "allegato" and "allegati".
constexpr std::array<std::string_view, 12> kAttachmentWords{"allegat", "attach", "anhang", "angehängt",
                                                            "pièce jointe", "joint", "adjunt", "anexo",
                                                            "anexad", "bijlage", "添付", "附件"};

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

SendCheckOutcome stop() { return {}; }
SendCheckOutcome stop_with(ComposerDialog dialog) { return {false, std::move(dialog)}; }

}  // namespace

ComposerDialog send_failure(std::string body) { return composer_dialog::Message{tr("Invio non riuscito"), std::move(body)}; }

// Text and words go through the same fold, so accents and case in the list need no special
// spelling.
bool mentions_attachment(std::string_view text) {
    const std::string folded = search_fold(text);
    return std::ranges::any_of(kAttachmentWords,
                               [&](std::string_view word) { return folded.find(search_fold(word)) != std::string::npos; });
}

SendCheckOutcome run_send_checks(const SendCheckInput& input) {
    if (input.sending() || input.sent) return stop();
    input.commit_recipients();
    // Asked again because the commit runs the caller's code. The count is read only now, as typed
    // addresses become chips in that step.
    if (input.sending() || input.account_id.empty() || input.to_count() == 0) return stop();
    if (const auto invalid = input.invalid_recipients(); !invalid.empty())
        return stop_with(send_failure(tr_args("Indirizzi non validi: %@", {joined(invalid)})));
    // Confirming waives both questions at once; every other check runs again.
    if (!input.confirmed) {
        if (input.check_attachments && !input.has_attachments && mentions_attachment(input.body_text))
            return stop_with(composer_dialog::MissingAttachment{});
        if (input.check_subject && unicode::is_blank(input.subject)) return stop_with(composer_dialog::NoSubject{});
    }
    if (auto saved = input.save_draft(); !saved)
        return stop_with(send_failure(tr_args("Bozza non salvata: %@", {tr_error(saved.error())})));
    if (input.demo) return stop_with(composer_dialog::DemoSend{});
    // A mail of exactly the limit still passes.
    if (input.body_bytes() > kMailSizeLimit) return stop_with(send_failure(tr("Email superiore al limite di 50 MiB")));
    return {true, std::nullopt};
}

}  // namespace quillery
