#include "reader/ai_todo.h"

#include "app/mail_app.h"
#include "reader/reader_state.h"
#include "core/uuid.h"
#include "i18n/translator.h"
#include "reader/ai_event_pump.h"

#include <date/date.h>

namespace quillery {

namespace {

std::string sender_text(const MailMessage& message) {
    const MailAddress sender = message_sender(message);
    return sender.name ? *sender.name + " <" + sender.address + ">" : sender.address;
}

void finish_ai_todo(MailApp& app, const MailMessage& message, const ai_event::Finished& finished) {
    app.reader.todo_pending_id.reset();
    if (!finished.result) return app.show_toast(tr(finished.result.error()), ToastKind::Error);
    if (auto suggestion = parse_task_answer(finished.result->text))
        app.save_task(task_from_suggestion(*suggestion, message, utc_now()));
}

}  // namespace

TaskItem task_from_suggestion(const TaskSuggestion& suggestion, const MailMessage& message, UtcTime now) {
    TaskItem task;
    task.id = new_uuid();
    task.title = suggestion.title;
    task.notes = suggestion.notes;
    task.labels = suggestion.labels;
    if (suggestion.priority) task.priority = parse_task_priority(*suggestion.priority).value_or(TaskPriority::normal);
    if (suggestion.due)
        if (auto due = parse_store_datetime(*suggestion.due + " 00:00:00.000")) task.dueDate = *due;
    task.estimatedMinutes = suggestion.minutes;
    task.sourceMessageId = message.id;
    task.accountId = message.accountId;
    task.sourceSubject = message.subject;
    task.sourceFrom = sender_text(message);
    task.sourceDate = message.date;
    task.createdBy = "Quillery AI";
    task.createdAt = task.updatedAt = now;
    return task;
}

void create_ai_todo(MailApp& app, const MailMessage& message) {
    app.reader.todo_pending_id = message.id;
    app.notify();
    const std::string today = date::format("%F", date::floor<date::days>(utc_now()));
    GenerationRequest request = task_extraction_request(address_display_name(message_sender(message)), message.subject,
                                                        message_body_text(message), current_language(), today);
    auto receiver = start_ai_job(app.local_model, std::move(request), new_cancel_flag());
    if (!receiver) return finish_ai_todo(app, message, ai_event::Finished{std::unexpected(receiver.error())});
    pump_ai_events(app, std::move(*receiver), [message](MailApp& self, const AiEvent& event) {
        if (const auto* finished = std::get_if<ai_event::Finished>(&event)) finish_ai_todo(self, message, *finished);
    });
}

}  // namespace quillery
