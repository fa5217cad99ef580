/*
 * Runs a local-model job that draws a task from a mail, then opens the new-task sheet with the
 * result. create_ai_todo marks the reader as busy and starts the job, whose answer or error ends
 * in finish_ai_todo. That clears the mark, parses the answer and queues the sheet. An answer with
 * no task in it still opens a sheet, filled from the mail itself.
 */
#include "reader/ai_todo.h"

#include "core/unicode.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "reader/ai_event_pump.h"
#include "reader/ai_source.h"
#include "reader/reader_state.h"
#include "shell/shell.h"
#include "shell/main_window_requests.h"
#include "tasks/task_editor.h"
#include "tasks/new_task.h"

#include <date/date.h>
#include <fmt/format.h>

#include <charconv>

namespace quillery {

namespace {

constexpr std::int64_t kLatestDueDays = 366;

// The word comes from the model, so a missing or unknown one counts as normal and does not spoil
// the rest of the task.
TaskPriority priority_of(const std::optional<std::string>& word) {
    return word ? parse_task_priority(*word).value_or(TaskPriority::normal) : TaskPriority::normal;
}

// 18:00 local on the day, the earlier instant when the clock shows it twice;
// none when the clock skips it.
std::optional<UtcTime> evening_of(date::local_days day, const date::time_zone* zone) {
    return local_to_utc(date::local_seconds(day) + std::chrono::hours(18), zone);
}

// A date written YYYY-MM-DD that exists in the calendar.
std::optional<date::local_days> parse_day(std::string_view text) {
    // Fixing the length and the dashes first makes the reads at positions 0, 5 and 8 stay inside
    // the text; "2026-3-3" fails here.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const auto number = [text](std::size_t at, std::size_t count) -> std::optional<unsigned> {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + count, value);
        // from_chars stops at the first character that is no digit and still reports success, so
        // "1x" would pass as 1. Asking that it reached the end of the field rejects that.
        if (error != std::errc() || end != text.data() + at + count) return std::nullopt;
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    if (!year || !month || !day) return std::nullopt;
    const date::year_month_day ymd{date::year{static_cast<int>(*year)}, date::month{*month}, date::day{*day}};
    // Catches dates with valid digits that no calendar has, such as 2026-02-30.
    if (!ymd.ok()) return std::nullopt;
    return date::local_days{ymd};
}

std::optional<UtcTime> due_of(const std::optional<std::string>& text, UtcTime now, const date::time_zone* zone) {
    const std::optional<date::local_days> day = text ? parse_day(*text) : std::nullopt;
    if (!day) return std::nullopt;
    const auto today = date::floor<date::days>(zone->to_local(now));
    // Both sides are whole local days, so the time of day plays no part. On 2026-03-03, the date
    // 2026-03-02 gives -1 and is kept, while 2026-03-01 gives -2 and is dropped.
    const std::int64_t offset = (*day - today).count();
    if (offset < -1 || offset > kLatestDueDays) return std::nullopt;
    return evening_of(*day, zone);
}

void start_todo_job(ReaderPaneState& reader, Shell& shell, const MailMessage& message, GenerationRequest request) {
    auto receiver = start_ai_job(shell.local_model_state(), std::move(request), new_cancel_flag());
    // The job did not start, so no event will ever arrive. Finishing here shows the error and
    // clears the busy mark, which would otherwise block later to-dos.
    if (!receiver) return finish_ai_todo(reader, shell, message, std::unexpected(receiver.error()));
    // The pump applies events only while the shell, which holds the reader's state, lives.
    pump_ai_events(shell, std::move(*receiver), [message, reader = &reader](Shell& owner, const AiEvent& event) {
        const auto* finished = std::get_if<ai_event::Finished>(&event);
        if (!finished) return;
        if (finished->result) return finish_ai_todo(*reader, owner, message, finished->result->text);
        finish_ai_todo(*reader, owner, message, std::unexpected(finished->result.error()));
    });
}

}  // namespace

std::string todo_today_text(UtcTime now, const date::time_zone* zone) {
    const auto day = date::floor<date::days>(zone->to_local(now));
    const date::year_month_day ymd(day);
    // The cast prints the day without padding, as "3", while the form in brackets has the
    // YYYY-MM-DD shape that parse_day accepts for due dates.
    return fmt::format("{} {} {} {} ({})", date::format("%A", day), static_cast<unsigned>(ymd.day()),
                       date::format("%B", day), static_cast<int>(ymd.year()), date::format("%Y-%m-%d", day));
}

TaskItem task_from_ai_result(const MailMessage& message, const std::optional<TaskSuggestion>& suggestion, UtcTime now,
                             const date::time_zone* zone) {
    if (!suggestion) {
        // A subject of nothing but white space trims to empty and gets the placeholder title too.
        const std::string subject(unicode::trim(message.subject));
        return with_source_message(new_task_at(subject.empty() ? tr("(nessun oggetto)") : subject, "Tu", now), message);
    }
    TaskItem task = with_source_message(new_task_at(suggestion->title, "Quillery AI", now), message);
    task.notes = suggestion->notes;
    task.priority = priority_of(suggestion->priority);
    task.labels = suggestion->labels;
    task.estimatedMinutes = suggestion->minutes;
    // A missing, malformed or out-of-range date leaves the task without a due date; the other
    // suggested fields stay.
    task.dueDate = due_of(suggestion->due, now, zone);
    return task;
}

void create_ai_todo(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    // The mark belongs to the reader, not to one message, so a job for another mail also stops
    // this one.
    if (reader.todo_pending_id) return;
    GenerationRequest request =
        task_extraction_request(ai_sender_text(message), message.subject, ai_source_text(message), current_language(),
                                todo_today_text(shell.shell_executor().utc_now(), date::current_zone()));
    // Must be set before the job starts: start_todo_job can fail at once and clear the mark within
    // the call, and setting it afterwards would leave the reader busy for good.
    reader.todo_pending_id = message.id;
    shell.show_toast(tr("Preparo il to-do…"), ToastKind::Info);
    shell.redraw();
    start_todo_job(reader, shell, message, std::move(request));
}

void finish_ai_todo(ReaderPaneState& reader, Shell& shell, const MailMessage& message,
                    const std::expected<std::string, std::string>& result) {
    // Cleared before the outcome is looked at, so a failure also lets the user try again.
    reader.todo_pending_id.reset();
    if (!result) {
        shell.show_toast(fmt::format("{}: {}", tr("Impossibile creare il to-do"), tr_error(result.error())),
                         ToastKind::Error);
        shell.redraw();
        return;
    }
    const std::optional<TaskSuggestion> suggestion = parse_task_answer(*result);
    if (!suggestion)
        shell.show_toast(tr("L'AI non ha trovato azioni in questa email: completa tu il to-do."), ToastKind::Info);
    TaskItem task = task_from_ai_result(message, suggestion, shell.shell_executor().utc_now(), date::current_zone());
    // The task is moved into the queued step and out again, hence the mutable lambda. The weak
    // handle keeps the waiting step from holding the shell alive.
    shell.shell_executor().to_ui([main_window = shell.weak_shell(), task = std::move(task)]() mutable {
        (void)queue_new_task_sheet(main_window, std::move(task));
    });
    shell.redraw();
}

}  // namespace quillery
