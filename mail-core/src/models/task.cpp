/*
 * Holds the key table that gives a task its JSON form, the names of its two enums, and the
 * starting input for task scoring. The table and the struct in the header have to be changed
 * together.
 */
#include "models/task.h"

#include "models/record_forms.h"

namespace quillery {

// Both enums share the overloaded to_string, but each needs a parser name of its own.
QUILLERY_DEFINE_ENUM_NAMES(TaskStatus, parse_task_status)
QUILLERY_DEFINE_ENUM_NAMES(TaskPriority, parse_task_priority)

namespace json_form {

std::span<const Field<TaskItem>> RecordForm<TaskItem>::fields() {
    // The eight Presence::optional entries are exactly the std::optional members. Entries follow
    // the order of the struct; the hand-written length must match them.
    static constexpr std::array<Field<TaskItem>, 18> table{
        field<&TaskItem::id>("id"),
        field<&TaskItem::title>("title"),
        field<&TaskItem::notes>("notes"),
        field<&TaskItem::status>("status"),
        field<&TaskItem::priority>("priority"),
        field<&TaskItem::labels>("labels"),
        field<&TaskItem::dueDate>("dueDate", Presence::optional),
        field<&TaskItem::estimatedMinutes>("estimatedMinutes", Presence::optional),
        field<&TaskItem::sourceMessageId>("sourceMessageId", Presence::optional),
        field<&TaskItem::accountId>("accountId", Presence::optional),
        field<&TaskItem::sourceSubject>("sourceSubject", Presence::optional),
        field<&TaskItem::sourceFrom>("sourceFrom", Presence::optional),
        field<&TaskItem::sourceDate>("sourceDate", Presence::optional),
        field<&TaskItem::createdBy>("createdBy"),
        field<&TaskItem::createdAt>("createdAt"),
        field<&TaskItem::updatedAt>("updatedAt"),
        field<&TaskItem::completedAt>("completedAt", Presence::optional),
        field<&TaskItem::sortOrder>("sortOrder"),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(TaskItem)

TaskScoreContext empty_task_score_context() { return TaskScoreContext{{}, utc_now()}; }

}  // namespace quillery
