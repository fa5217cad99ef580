/*
 * Keeps one composer's content in step with its row in the draft table, from the first automatic
 * save to the closing one. save_composer_draft takes a fresh snapshot, compares it with
 * `last_saved` and `baseline`, and then writes the row, skips it or gives it up. The closing paths
 * set `closing`, which the automatic and the final save test first, so a row just discarded is not
 * written back. The timer and the quit list hold the composer weakly and drop their callback once
 * it is gone.
 */
#include "composer/composer_drafts.h"

#include "shell/shell.h"
#include "core/uuid.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "rich/rich_text_json.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace quillery {

namespace {

// row_body and row_format both branch on this test, so the marks keep covering the same text as
// the body.
bool forwards_text(const DraftSnapshot& content) {
    return content.kind == ComposerKind::Forward && !content.quoted.empty();
}

std::string row_body(const DraftSnapshot& content) {
    if (!forwards_text(content)) return content.body_text;
    return content.body_text + "\n\n" + content.quoted;
}

// Extends the marks over what row_body appends: two newlines and the quotation, spliced in at the
// end as one plain run. Marks totalling 10 with a quotation of 30 bytes gain a run of 32 and total
// 42. Marks that cannot be parsed give no format, and the row is stored as plain text.
std::optional<std::string> row_format(const DraftSnapshot& content) {
    if (content.body_format.empty()) return std::nullopt;
    if (!forwards_text(content)) return content.body_format;
    auto marks = marks_from_json(content.body_format);
    if (!marks) return std::nullopt;
    const std::size_t end = marks->total_length();
    marks->splice_marks(end, end, RichText::plain(2 + content.quoted.size()));
    return marks_to_json(*marks);
}

// Runs `change` on the main window after the current update; nothing when it is gone.
void defer_to_main_window(const Composer& composer, std::function<void(Shell&)> change) {
    // The task holds the shell's weak handle and nothing of the composer, so it can still run
    // after the composer is destroyed, as with the toast of a closing window.
    composer.opening.executor.to_ui([weak = composer.opening.shell, change = std::move(change)] {
        if (auto app = weak.lock()) change(*app);
    });
}

void toast(const Composer& composer, std::string text, ToastKind kind) {
    defer_to_main_window(composer, [text = std::move(text), kind](Shell& app) { app.show_toast(text, kind); });
}

void toast_failure(const Composer& composer, const Error& error) {
    toast(composer, tr_args("Bozza non salvata: %@", {tr_error(error)}), ToastKind::Error);
}

void show_dialog(Composer& composer, ComposerDialog dialog) {
    composer.dialog = std::move(dialog);
    composer.notify();
}

void show_save_failure(Composer& composer, const Error& error) {
    show_dialog(composer, composer_dialog::Message{tr("Bozza non salvata"), tr_error(error)});
}

Result<void> write_row(const Composer& composer, const AgentDraft& row) {
    if (!composer.opening.store) return fail(tr("Archivio di posta non disponibile"));
    return composer.opening.store->upsert_agent_draft(row);
}

Result<void> write_discarded(const Composer& composer, AgentDraft row) {
    row.status = DraftStatus::discarded;
    return write_row(composer, row);
}

// Schedules the next shot only after `tick` returned true, so a false ends the chain. `again` is a
// second copy of the timer function because `after` is still needed for the call while the
// callback takes its copy along.
void repeat_after(std::function<void(std::chrono::milliseconds, std::function<void()>)> after,
                  std::chrono::milliseconds interval, std::function<bool()> tick) {
    auto again = after;
    after(interval, [again = std::move(again), interval, tick = std::move(tick)]() mutable {
        if (tick()) repeat_after(std::move(again), interval, std::move(tick));
    });
}

std::vector<std::function<bool()>>& quit_saves() {
    static std::vector<std::function<bool()>> saves;
    return saves;
}

}  // namespace

AgentDraft draft_row(const std::optional<AgentDraft>& bound, const DraftSnapshot& content,
                     const std::optional<std::string>& source_message_id, UtcTime now) {
    AgentDraft row;
    if (bound) {
        row = *bound;
        // Saving content into a discarded or sent row makes it pending again; a bound row with
        // another status keeps it.
        if (row.status == DraftStatus::discarded || row.status == DraftStatus::sent) row.status = DraftStatus::pending;
    } else {
        row.id = new_uuid();
        row.agentName = std::string(kOwnDraftAgent);
        row.createdAt = now;
        row.status = DraftStatus::pending;
    }
    // Fills the link only when the row has none, so a bound row keeps its own; a forward does not
    // set one.
    if (!row.inReplyToMessageId && content.kind != ComposerKind::Forward) row.inReplyToMessageId = source_message_id;
    // From here on only content fields are overwritten. A bound row keeps its id, agentName and
    // createdAt, so an agent's draft edited here still carries that agent's name.
    row.accountId = content.account_id;
    row.to = content.to;
    row.cc = content.cc;
    row.subject = content.subject;
    row.body = row_body(content);
    row.bodyFormat = row_format(content);
    return row;
}

void take_draft_baseline(Composer& composer) {
    composer.baseline = composer.snapshot();
    composer.last_saved.reset();
    // Set only for a bound row, because save_composer_draft skips content equal to `last_saved`
    // even when forced. Without a row it stays empty, so a forced save can still store untouched
    // content.
    if (composer.draft) composer.last_saved = composer.baseline;
}

Result<bool> save_composer_draft(Composer& composer, bool force) {
    const DraftSnapshot content = composer.snapshot();
    if (blank_draft(content)) {
        std::optional<AgentDraft> given_up = std::exchange(composer.draft, std::nullopt);
        if (given_up) {
            if (auto written = write_discarded(composer, *given_up); !written) return std::unexpected(written.error());
            reload_main_window(composer);
        }
        // Cleared together with the row: typing the last saved text again must not count as
        // already stored, but go into a new row with a new id.
        composer.last_saved.reset();
        return false;
    }
    if (composer.last_saved && same_draft_content(*composer.last_saved, content)) return composer.draft.has_value();
    // A reply holding only its prefilled fields creates no row by itself. Once a row is bound this
    // test no longer applies, so text edited back to the baseline still replaces the older version
    // in the row.
    if (!force && !composer.draft && same_draft_content(content, composer.baseline)) return false;
    const std::optional<std::string> source = composer.original ? composer.original->messageId : std::nullopt;
    AgentDraft row = draft_row(composer.draft, content, source, composer.opening.executor.utc_now());
    if (auto written = write_row(composer, row); !written) return std::unexpected(written.error());
    // Updated only after the write succeeded. After a failure the content still differs from
    // `last_saved`, so the next save tries again.
    composer.draft = std::move(row);
    composer.last_saved = content;
    reload_main_window(composer);
    return true;
}

void autosave_composer(Composer& composer) {
    // A save at these points could write a pending row for content that is being handed over, was
    // sent or was just discarded.
    if (composer.sending || composer.sent || composer.closing) return;
    if (auto saved = save_composer_draft(composer, false)) {
        composer.autosave_failed = false;
    } else if (!composer.autosave_failed) {
        // Stays set until a save succeeds: failures at 4, 8 and 12 s show one toast, and after a
        // success at 16 s a failure at 20 s shows another.
        composer.autosave_failed = true;
        toast_failure(composer, saved.error());
    }
}

void save_draft_now(Composer& composer) {
    auto saved = save_composer_draft(composer, true);
    if (!saved) return show_save_failure(composer, saved.error());
    if (!*saved) return;
    // Keeps an older timer from hiding a newer notice. With saves at 0 s and 1.5 s, the timer
    // firing at 2 s finds the number moved on and leaves; the one at 3.5 s clears the notice.
    const std::uint64_t generation = ++composer.saved_notice_generation;
    composer.saved_notice = true;
    composer.notify();
    composer.opening.executor.after(kSavedNoticeTime, [weak = composer.weak(), generation] {
        auto alive = weak.lock();
        if (!alive || alive->saved_notice_generation != generation) return;
        alive->saved_notice = false;
        alive->notify();
    });
}

bool request_close_composer(Composer& composer) {
    if (composer.sending) return false;
    if (composer.closing || composer.sent) return true;
    // Against the opening content, not the last save: changes the automatic
    // save already wrote still deserve the question.
    const DraftSnapshot content = composer.snapshot();
    // No question is needed, but a save still is: a blank composer gives up its row, and content
    // edited back to the baseline replaces what an automatic save wrote in between.
    if (blank_draft(content) || same_draft_content(content, composer.baseline)) {
        final_save_composer(composer);
        return true;
    }
    show_dialog(composer, composer_dialog::SaveDraftPrompt{});
    return false;
}

void final_save_composer(Composer& composer) {
    if (composer.closing || composer.sent) return;
    // Set before the save, so the closing save is made once even when both the window and the quit
    // list ask for it.
    composer.closing = true;
    auto saved = save_composer_draft(composer, false);
    if (!saved) {
        toast_failure(composer, saved.error());
    } else if (*saved) {
        toast(composer, tr("Bozza salvata"), ToastKind::Info);
    }
}

bool save_and_close_composer(Composer& composer) {
    composer.dialog.reset();
    auto saved = save_composer_draft(composer, true);
    if (!saved) {
        show_save_failure(composer, saved.error());
        return false;
    }
    // Set only after a successful save, unlike in final_save_composer: a failure leaves the window
    // open, and its automatic saves have to go on.
    composer.closing = true;
    if (*saved) toast(composer, tr("Bozza salvata"), ToastKind::Info);
    return true;
}

void discard_composer_draft(Composer& composer) {
    composer.dialog.reset();
    composer.closing = true;
    std::optional<AgentDraft> own = std::exchange(composer.draft, std::nullopt);
    // Starts out as success, so a composer without a row reports no error.
    Result<void> written;
    if (composer.opened_draft) {
        // Writes the row as it was at opening over whatever the automatic saves stored since.
        written = write_row(composer, *composer.opened_draft);
    } else if (own) {
        written = write_discarded(composer, *own);
    }
    if (!written) toast(composer, tr_error(written.error()), ToastKind::Error);
    reload_main_window(composer);
}

bool delete_composer_draft(Composer& composer) {
    if (composer.sending) return false;
    composer.closing = true;
    // Discards the bound row even when the composer was opened from it, where
    // discard_composer_draft would restore it. With no row bound the window closes without a
    // toast.
    if (std::optional<AgentDraft> own = std::exchange(composer.draft, std::nullopt)) {
        if (auto written = write_discarded(composer, *own)) {
            toast(composer, tr("Bozza eliminata"), ToastKind::Info);
        } else {
            toast(composer, tr_error(written.error()), ToastKind::Error);
        }
        reload_main_window(composer);
    }
    return true;
}

void start_composer_drafts(const std::shared_ptr<Composer>& composer) {
    // A shared handle here would keep a closed composer alive in the timer chain and the quit
    // list.
    std::weak_ptr<Composer> weak = composer;
    repeat_on_timer(composer->opening.executor, kAutosaveInterval, [weak] {
        auto alive = weak.lock();
        if (alive) autosave_composer(*alive);
        return alive != nullptr;
    });
    register_quit_save([weak] {
        auto alive = weak.lock();
        if (alive) final_save_composer(*alive);
        return alive != nullptr;
    });
}

void repeat_on_timer(const ShellExecutor& executor, std::chrono::milliseconds interval, std::function<bool()> tick) {
    repeat_after(executor.after, interval, std::move(tick));
}

void register_quit_save(std::function<bool()> save) {
    static bool connected = false;
    if (!connected) {
        // The flag is set only once the connection is made, so a call without an application
        // object leaves it to a later registration.
        if (auto* core = QCoreApplication::instance()) {
            QObject::connect(core, &QCoreApplication::aboutToQuit, core, run_quit_saves);
            connected = true;
        }
    }
    quit_saves().push_back(std::move(save));
}

void run_quit_saves() {
    // Removes the callbacks whose composer is gone. A save must not call register_quit_save, as
    // that would grow the vector while it is being walked.
    std::erase_if(quit_saves(), [](const std::function<bool()>& save) { return !save(); });
}

}  // namespace quillery
