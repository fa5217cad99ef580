/*
 * Builds task records in memory: new_task passes the clock time to new_task_at, and
 * with_source_message fills the source fields of a task that it takes and returns by value.
 */
#include "tasks/new_task.h"

#include "core/uuid.h"
#include "models/address.h"

namespace quillery {

TaskItem new_task_at(std::string title, std::string created_by, UtcTime created) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(created);
    const auto millis = duration_cast<milliseconds>(created - seconds).count();
    TaskItem task;
    task.id = new_uuid();
    task.title = std::move(title);
    task.createdBy = std::move(created_by);
    task.createdAt = created;
    task.updatedAt = created;
    // Seconds with a millisecond fraction: 1,500 ms after the epoch gives 1.5. The floor above
    // keeps the fraction from going negative for times before the epoch.
    task.sortOrder =
        static_cast<double>(seconds.time_since_epoch().count() * 1000 + millis) / 1000.0;
    return task;
}

TaskItem new_task(std::string title, std::string created_by) {
    return new_task_at(std::move(title), std::move(created_by), utc_now());
}

TaskItem with_source_message(TaskItem task, const MailMessage& message) {
    task.sourceMessageId = message.id;
    task.accountId = message.accountId;
    task.sourceSubject = message.subject;
    task.sourceFrom = format_mail_address(message_sender(message));
    task.sourceDate = message.date;
    return task;
}

}  // namespace quillery
