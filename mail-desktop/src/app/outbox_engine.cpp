// The desktop outbox in MailApp: storing a handed-over mail, one wake-up armed
// for the earliest due item, the claim and the single send in flight, the
// user's undo, discard and send-now, and the clean-up at start. Everything
// runs on the UI thread; only the send job runs in the background.
#include "app/mail_app.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "outbox/outbox_page.h"
#include "outbox/outbox_paths.h"
#include "outbox/send_time_text.h"

#include <algorithm>
#include <set>

namespace quillery {

namespace {

// Caps both the timer and the retry pause, so a mail planned for next week is checked against the
// wall clock at least once a minute.
constexpr std::chrono::milliseconds kLongestWait = std::chrono::seconds(60);

// Reads the list again (an unreadable list counts as empty) and redraws. A
// reload in flight read the store before this change: its snapshot would put
// the old list back (and drop the undo-send bar with it), so it is read again.
void refresh_outbox(MailApp& app) {
    auto copies = app.store.load_pending_sent_copies();
    app.outbox.sent_copies = copies ? std::move(*copies) : std::vector<PendingSentCopy>{};
    auto items = app.store.load_outbox();
    app.set_outbox_items(items ? std::move(*items) : std::vector<OutboxItem>{});
    if (app.reload_running) app.reload_data();
    app.notify();
}

// Failures in a row wait 1, 2, 4, 8, 16 and 32 s, then 60 s each time, because 64 exceeds the cap.
std::chrono::milliseconds next_backoff(std::chrono::milliseconds current) {
    if (current.count() == 0) return std::chrono::seconds(1);
    return std::min(current * 2, kLongestWait);
}

}  // namespace

std::filesystem::path MailApp::outbox_folder() const { return outbox_dir(paths.data_dir); }

// Fails only when the mail could not be stored; nothing else has changed by then. Sending is not
// started here: the refresh at the end arms the timer, also for a mail that is due at once.
Result<void> MailApp::enqueue_outgoing(OutboxItem item, std::optional<AgentDraft> written_from) {
    if (auto inserted = store.insert_outbox_item(item); !inserted) {
        show_toast(tr_args("Messaggio non messo in coda: %@", {tr_error(inserted.error())}), ToastKind::Error);
        return inserted;
    }
    // Only after the insert, so a mail that could not be queued does not cost the user the draft.
    if (written_from) {
        written_from->status = DraftStatus::discarded;
        (void)store.upsert_agent_draft(*written_from);
    }
    const UtcTime now = executor.utc_now();
    if (item.scheduled) {
        show_toast(tr_args("Partirà %@", {format_send_time(item.sendAt, now)}), ToastKind::Info);
    } else if (item.sendAt > now) {
        // The remaining wall-clock time is carried over to the steady clock: with 10 s left the
        // undo ends 10 s from now, even if the system time is changed meanwhile.
        const auto left = std::chrono::duration_cast<std::chrono::steady_clock::duration>(item.sendAt - now);
        outbox.undo_send = UndoSendMarker{item.id, executor.steady_now() + left};
    }
    refresh_outbox(*this);
    return {};
}

// The one place where a new list comes in, so the undo marker and the timer follow each change.
// The marker goes when its item has left the list or is no longer queued.
void MailApp::set_outbox_items(std::vector<OutboxItem> items) {
    outbox.items = std::move(items);
    if (outbox.undo_send) {
        const auto it = std::find_if(outbox.items.begin(), outbox.items.end(),
                                     [&](const OutboxItem& item) { return item.id == outbox.undo_send->item_id; });
        if (it == outbox.items.end() || it->status != OutboxStatus::queued) outbox.undo_send.reset();
    }
    schedule_outbox_wakeup();
}

void MailApp::schedule_outbox_wakeup() {
    // Raised on every call, even when no timer follows, which makes any timer armed earlier do
    // nothing when it fires.
    const std::uint64_t generation = ++outbox.generation;
    // Nothing is armed during a send; finish_outbox_send clears the flag and its refresh comes
    // back here.
    if (outbox.sending) return;
    std::optional<UtcTime> earliest;
    for (const OutboxItem& item : outbox.items) {
        if (item.status == OutboxStatus::queued && (!earliest || item.sendAt < *earliest)) earliest = item.sendAt;
    }
    if (!earliest) return;
    const UtcTime now = executor.utc_now();
    // Rounded up, since a wake-up even a fraction early would find nothing due: 1.2 ms becomes 2
    // ms. An overdue item gives zero.
    auto delay = std::chrono::ceil<std::chrono::milliseconds>(std::max(*earliest - now, UtcTime::duration::zero()));
    // The backoff is a lower bound. An overdue item after three failed claims waits 4 s instead of
    // 0, and one due in five minutes is looked at after 60 s.
    delay = std::max(std::min(delay, kLongestWait), outbox.claim_backoff);
    const UtcTime due = now + delay;
    // The timer holds no share in the app, so a pending wake-up does not keep it alive.
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(shared_from_this());
    executor.after(delay, [weak, generation, due] {
        auto app = weak.lock();
        if (!app || app->outbox.generation != generation) return;
        // If the wall clock lags behind the timer, the planned time counts, so the item that was
        // waited for is accepted as due instead of being armed again.
        app->pump_outbox(std::max(app->executor.utc_now(), due));
    });
}

void MailApp::pump_outbox(UtcTime now) {
    if (outbox.sending) return;
    // Takes the first due item in list order, which need not be the one with the earliest time.
    // After a wait cut to 60 s there may be none, and the timer is armed anew.
    const auto due = std::find_if(outbox.items.begin(), outbox.items.end(), [&](const OutboxItem& item) {
        return item.status == OutboxStatus::queued && item.sendAt <= now;
    });
    if (due == outbox.items.end()) {
        schedule_outbox_wakeup();
        return;
    }
    // A copy, because refresh_outbox replaces the list that due points into.
    const OutboxItem item = *due;
    auto claimed = store.claim_outbox_item(item.id);
    // A store that keeps failing is asked again later and later, never in a loop.
    outbox.claim_backoff = claimed ? std::chrono::milliseconds(0) : next_backoff(outbox.claim_backoff);
    // Covers a store error and an item that could not be claimed, for example because it was
    // cancelled. The refresh arms the next attempt, using the backoff just set.
    if (!claimed || !*claimed) {
        refresh_outbox(*this);
        return;
    }
    if (outbox.undo_send && outbox.undo_send->item_id == item.id) outbox.undo_send.reset();
    // Set before the refresh, which would otherwise arm a timer for the next item while this one
    // is going out.
    outbox.sending = true;
    refresh_outbox(*this);
    SendJobInput input{item.id,       item.accountId, item.mail, item.scheduled, outbox_folder(), store, transport,
                       tr("Messaggio già inviato: eliminalo da «In uscita» senza riprovarlo.")};
    spawn_work<Result<SendJobReport>>([input = std::move(input)] { return send_outbox_item(input); },
                                      [id = item.id](MailApp& app, Result<SendJobReport> result) {
                                          app.finish_outbox_send(std::move(result), id);
                                      });
}

// The flag is cleared first so that the refresh below can arm the timer for the next queued item.
// A failed mail is marked as such and is not retried by itself, since only queued items are
// picked.
void MailApp::finish_outbox_send(Result<SendJobReport> result, const std::string& item_id) {
    outbox.sending = false;
    if (!result) {
        // The store keeps the untranslated text; translation happens only for display.
        const std::string text = result.error().full();
        (void)store.update_outbox_status(item_id, OutboxStatus::failed, text, std::nullopt);
        show_toast(tr_args("Invio non riuscito: %@ · Il messaggio è in «In uscita».", {tr_error(text)}),
                   ToastKind::Error);
    } else {
        std::string text = tr(result->scheduled ? "Messaggio programmato inviato" : "Messaggio inviato");
        for (const std::string& warning : result->outcome.warnings) text += " · " + tr_error(warning);
        if (result->outcome.sent_copy_kept) text += " · " + tr("La copia sarà salvata in Inviata alla prossima sincronizzazione.");
        show_toast(std::move(text), ToastKind::Info);
    }
    refresh_outbox(*this);
    // After the refresh, which would load the snapshot a second time over a load already running.
    if (result) reload_data();
}

// The row is read before the cancel, so the composer state is at hand whatever the cancel leaves
// of it. The composer opens only if the cancel succeeded; a store error is reported as too late as
// well.
void MailApp::undo_outbox_send(const std::string& item_id) {
    auto row = store.outbox_item(item_id);
    if (!row || !*row) {
        refresh_outbox(*this);
        return;
    }
    auto cancelled = store.cancel_outbox_item(item_id);
    if (!cancelled || !*cancelled) {
        show_toast(tr("Troppo tardi: il messaggio sta già partendo."), ToastKind::Error);
        refresh_outbox(*this);
        return;
    }
    if (outbox.undo_send && outbox.undo_send->item_id == item_id) outbox.undo_send.reset();
    refresh_outbox(*this);
    // The staged folder stays: the stored state lists its copies as the attachments.
    ComposerRequest request;
    request.kind = ComposerKind::Draft;
    request.account_id = (*row)->accountId;
    request.state_json = (*row)->composer;
    open_composer_window(request);
}

void MailApp::remove_outbox_item(const std::string& item_id) {
    auto cancelled = store.cancel_outbox_item(item_id);
    // The staged files go only after a successful cancel, so a mail already being sent keeps its
    // attachments.
    if (cancelled && *cancelled) {
        remove_outbox_folder(outbox_folder(), item_id);
        show_toast(tr("Messaggio eliminato dalla coda"), ToastKind::Info);
    }
    refresh_outbox(*this);
}

// Does not send by itself: the item is made due now, and the refresh arms a timer without delay,
// or with the current backoff. During a send it waits its turn.
void MailApp::send_outbox_now(const std::string& item_id) {
    (void)store.requeue_outbox_item(item_id, executor.utc_now());
    refresh_outbox(*this);
}

// First settles sends that a previous run left unfinished, then deletes staged folders that no
// outbox row refers to.
void MailApp::recover_outbox() {
    (void)store.fail_interrupted_sends(
        tr("Invio interrotto: controlla nella cartella Inviata se è partito prima di riprovare."), sent_without_copy_text());
    std::error_code ec;
    std::filesystem::directory_iterator entries(outbox_folder(), ec);
    if (ec) return;
    auto rows = store.load_outbox();
    // Here an unreadable list must not count as empty, or every staged folder would look ownerless
    // and be deleted.
    if (!rows) return;
    std::set<std::string> ids;
    for (const OutboxItem& row : *rows) ids.insert(row.id);
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        const std::string name = it->path().filename().string();
        // Looks at the entry itself without following links, so only real directories are removed;
        // links and loose files stay.
        if (ids.contains(name) || it->symlink_status(ec).type() != std::filesystem::file_type::directory) continue;
        // Has its own error code, so a folder that cannot be removed does not end the loop.
        std::error_code removal;
        std::filesystem::remove_all(it->path(), removal);
    }
}

}  // namespace quillery
