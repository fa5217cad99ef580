#include "composer/composer_drafts.h"

#include "core/unicode.h"
#include "core/uuid.h"
#include "i18n/translator.h"
#include "rich/rich_text_json.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

namespace quillery {

namespace {

bool forwards_text(const DraftOrigin& origin) { return origin.kind == ComposerKind::Forward && !origin.quoted.empty(); }

std::string row_body(const DraftContent& content, const DraftOrigin& origin) {
    if (!forwards_text(origin)) return content.body;
    return content.body + "\n\n" + origin.quoted;
}

// The body's marks, followed in a forward's row by one plain run over the
// forwarded text.
std::optional<std::string> row_format(const DraftContent& content, const DraftOrigin& origin) {
    if (content.body_format.empty()) return std::nullopt;
    if (!forwards_text(origin)) return content.body_format;
    auto marks = marks_from_json(content.body_format);
    if (!marks) return std::nullopt;
    const std::size_t end = marks->total_length();
    marks->splice_marks(end, end, RichText::plain(2 + origin.quoted.size()));
    return marks_to_json(*marks);
}

Result<void> write_with_status(const DraftHost& host, AgentDraft row, DraftStatus status) {
    row.status = status;
    return host.store.upsert_agent_draft(row);
}

void toast_failure(const DraftHost& host, const Error& error) {
    host.toast(tr_args("Bozza non salvata: %@", {error.full()}), ToastKind::Error);
}

ComposerDialog save_failure(const Error& error) {
    return composer_dialog::Message{tr("Bozza non salvata"), error.full()};
}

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

bool is_blank(const DraftContent& content) {
    return unicode::is_blank(content.to) && unicode::is_blank(content.cc) && unicode::is_blank(content.bcc) &&
           unicode::is_blank(content.subject) && unicode::is_blank(content.body);
}

DraftBook open_draft_book(DraftContent content, std::optional<AgentDraft> draft,
                          std::optional<AgentDraft> opened_draft) {
    DraftBook book;
    book.draft = std::move(draft);
    book.opened_draft = std::move(opened_draft);
    if (book.draft) book.last_saved = content;
    book.baseline = std::move(content);
    return book;
}

DraftBook restored_draft_book(const MailArchive& store, const ComposerState& state, DraftContent content) {
    if (state.draft) (void)store.upsert_agent_draft(*state.draft);
    return open_draft_book(std::move(content), state.draft, state.opened_draft);
}

AgentDraft draft_row(const std::optional<AgentDraft>& bound, const DraftContent& content, const DraftOrigin& origin,
                     UtcTime now) {
    AgentDraft row;
    if (bound) {
        row = *bound;
        if (row.status == DraftStatus::discarded || row.status == DraftStatus::sent) row.status = DraftStatus::pending;
    } else {
        row.id = new_uuid();
        row.agentName = std::string(kOwnDraftAgent);
        row.createdAt = now;
        row.status = DraftStatus::pending;
    }
    if (!row.inReplyToMessageId && origin.kind != ComposerKind::Forward) row.inReplyToMessageId = origin.source_message_id;
    row.accountId = content.account_id;
    row.to = content.to;
    row.cc = content.cc;
    row.subject = content.subject;
    row.body = row_body(content, origin);
    row.bodyFormat = row_format(content, origin);
    return row;
}

Result<bool> save_composer_draft(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                                 const DraftHost& host, bool force) {
    if (is_blank(content)) {
        std::optional<AgentDraft> given_up = std::exchange(book.draft, std::nullopt);
        if (given_up) {
            if (auto written = write_with_status(host, *given_up, DraftStatus::discarded); !written)
                return std::unexpected(written.error());
            host.refresh_main_window();
        }
        book.last_saved.reset();
        return false;
    }
    if (book.last_saved == content) return book.draft.has_value();
    if (!force && !book.draft && content == book.baseline) return false;
    AgentDraft row = draft_row(book.draft, content, origin, host.utc_now());
    if (auto written = host.store.upsert_agent_draft(row); !written) return std::unexpected(written.error());
    book.draft = std::move(row);
    book.last_saved = content;
    host.refresh_main_window();
    return true;
}

void autosave_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                       const DraftHost& host) {
    if (book.sending || book.sent || book.closing) return;
    if (auto saved = save_composer_draft(book, content, origin, host, false)) {
        book.autosave_failed = false;
    } else if (!book.autosave_failed) {
        book.autosave_failed = true;
        toast_failure(host, saved.error());
    }
}

Result<bool> save_draft_now(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                            const DraftHost& host) {
    auto saved = save_composer_draft(book, content, origin, host, true);
    if (saved && *saved) {
        ++book.saved_notice_generation;
        book.saved_notice = true;
    }
    return saved;
}

void hide_saved_notice(DraftBook& book, std::uint64_t generation) {
    if (book.saved_notice_generation == generation) book.saved_notice = false;
}

CloseStep request_close_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                                 const DraftHost& host) {
    if (book.sending) return {};
    if (book.closing || book.sent) return {true, std::nullopt};
    // Against the opening content, not the last save: changes the automatic
    // save already wrote still deserve the question.
    if (is_blank(content) || content == book.baseline) {
        final_save_composer(book, content, origin, host);
        return {true, std::nullopt};
    }
    return {false, composer_dialog::SaveDraftPrompt{}};
}

void final_save_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                         const DraftHost& host) {
    if (book.closing || book.sent) return;
    book.closing = true;
    auto saved = save_composer_draft(book, content, origin, host, false);
    if (!saved) {
        toast_failure(host, saved.error());
    } else if (*saved) {
        host.toast(tr("Bozza salvata"), ToastKind::Info);
    }
}

CloseStep save_and_close_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                                  const DraftHost& host) {
    auto saved = save_composer_draft(book, content, origin, host, true);
    if (!saved) return {false, save_failure(saved.error())};
    book.closing = true;
    if (*saved) host.toast(tr("Bozza salvata"), ToastKind::Info);
    return {true, std::nullopt};
}

CloseStep discard_composer_draft(DraftBook& book, const DraftHost& host) {
    book.closing = true;
    std::optional<AgentDraft> own = std::exchange(book.draft, std::nullopt);
    Result<void> written;
    if (book.opened_draft) {
        written = host.store.upsert_agent_draft(*book.opened_draft);
    } else if (own) {
        written = write_with_status(host, *own, DraftStatus::discarded);
    }
    if (!written) host.toast(written.error().full(), ToastKind::Error);
    host.refresh_main_window();
    return {true, std::nullopt};
}

CloseStep delete_composer_draft(DraftBook& book, const DraftHost& host) {
    if (book.sending) return {};
    book.closing = true;
    if (std::optional<AgentDraft> own = std::exchange(book.draft, std::nullopt)) {
        if (auto written = write_with_status(host, *own, DraftStatus::discarded)) {
            host.toast(tr("Bozza eliminata"), ToastKind::Info);
        } else {
            host.toast(written.error().full(), ToastKind::Error);
        }
        host.refresh_main_window();
    }
    return {true, std::nullopt};
}

void repeat_on_timer(const ShellExecutor& executor, std::chrono::milliseconds interval, std::function<bool()> tick) {
    repeat_after(executor.after, interval, std::move(tick));
}

void register_quit_save(std::function<bool()> save) {
    static bool connected = false;
    if (!connected) {
        if (auto* core = QCoreApplication::instance()) {
            QObject::connect(core, &QCoreApplication::aboutToQuit, core, run_quit_saves);
            connected = true;
        }
    }
    quit_saves().push_back(std::move(save));
}

void run_quit_saves() {
    std::erase_if(quit_saves(), [](const std::function<bool()>& save) { return !save(); });
}

}  // namespace quillery
