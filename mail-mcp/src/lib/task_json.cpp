/*
 * Converts tasks to the JSON agents see and reads task arguments back. Dates cross the border in
 * both directions: parse_due_date turns a calendar day into a UTC moment, and local_due_date turns
 * that moment back into a local day, so both depend on the machine's current time zone.
 * ranked_task_json extends task_json with a score that the caller has already computed.
 */
#include "lib/task_json.h"

#include <chrono>
#include <exception>
#include <optional>

#include <date/date.h>
#include <date/tz.h>
#include <fmt/format.h>

#include "core/unicode.h"
#include "core/utf8.h"
#include "lib/unicode_text.h"
#include "tasks/task_category.h"

namespace quillery::mcp {

std::string task_tier_label(int band) {
    static constexpr const char* names[] = {"Critica", "Alta", "Media", "Bassa"};
    // The range check guards the array index. A band outside 1 to 4 keeps its number but takes the
    // lowest name, so 5 gives "P5 · Bassa".
    const char* name = band >= 1 && band <= 4 ? names[band - 1] : "Bassa";
    return fmt::format("P{} \u00B7 {}", band, name);
}

std::string local_due_date(UtcTime due) {
    try {
        auto local = date::make_zoned(date::current_zone(), std::chrono::floor<std::chrono::seconds>(due));
        // The day is cut after the shift to local time. In a zone at UTC+1, 23:30Z on 10 March is
        // 00:30 on the 11th, and the 11th is printed.
        return date::format("%Y-%m-%d", date::floor<date::days>(local.get_local_time()));
    } catch (const std::exception&) {
        // If the zone lookup throws, the UTC day is used, so showing a task does not fail for lack
        // of zone data.
        return date::format("%Y-%m-%d", date::floor<date::days>(due));
    }
}

Result<std::optional<UtcTime>> parse_due_date(std::string_view text) {
    if (text.empty()) return std::optional<UtcTime>();
    // The exact length makes the fixed positions read below valid.
    if (text.size() != 10) return fail("due_date deve essere YYYY-MM-DD");
    // Accepts digits only, so signs and spaces fail. For "2025-07-04" the three calls give 2025, 7
    // and 4.
    auto number = [&](std::size_t from, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    auto year = number(0, 4);
    auto month = number(5, 2);
    auto day_of_month = number(8, 2);
    if (!year || !month || !day_of_month || text[4] != '-' || text[7] != '-') return fail("due_date non valida");
    const date::year_month_day ymd{date::year(*year), date::month(static_cast<unsigned>(*month)),
                                   date::day(static_cast<unsigned>(*day_of_month))};
    // Catches days the calendar lacks: "2025-02-30" passes the digit checks and fails here.
    if (!ymd.ok()) return fail("due_date non valida");
    const date::local_days day{ymd};
    const date::local_seconds evening = day + std::chrono::hours(18);
    try {
        const date::time_zone* zone = date::current_zone();
        auto info = zone->get_info(evening);
        // A clock change can make a local time occur twice or not at all. Only a time with exactly
        // one UTC moment is accepted; at UTC+1, 18:00 becomes 17:00Z.
        if (info.result != date::local_info::unique) return fail("due_date non valida nel fuso locale");
        return std::optional<UtcTime>(zone->to_sys(evening));
    } catch (const std::exception&) {
        return fail("due_date non valida nel fuso locale");
    }
}

std::string task_label_text(std::string_view label) {
    if (auto category = task_category(label)) return std::string(task_category_label(*category));
    return unicode::to_lower(unicode::trim(label));
}

// A missing or non-array "labels" gives an empty list, and entries that are not strings are
// skipped. Callers that must tell absent from empty have to check for the argument themselves.
std::vector<std::string> task_labels_argument(const Json& arguments) {
    std::vector<std::string> labels;
    auto it = arguments.find("labels");
    if (it == arguments.end() || !it->is_array()) return labels;
    for (const auto& entry : *it) {
        if (entry.is_string()) labels.push_back(task_label_text(entry.get_ref<const std::string&>()));
    }
    return labels;
}

Json task_json(const TaskItem& task) {
    Json object = Json::object();
    object["id"] = task.id;
    object["title"] = task.title;
    object["status"] = to_string(task.status);
    object["priority"] = to_string(task.priority);
    object["labels"] = task.labels;
    object["created_by"] = task.createdBy;
    // From here on a key appears only when the task has the value, so agents see no empty or null
    // fields.
    if (!task.notes.empty()) object["notes"] = task.notes;
    if (task.dueDate) object["due_date"] = local_due_date(*task.dueDate);
    if (task.estimatedMinutes) object["estimated_minutes"] = *task.estimatedMinutes;
    if (task.sourceMessageId) object["message_id"] = *task.sourceMessageId;
    if (task.sourceSubject) object["email_subject"] = *task.sourceSubject;
    if (task.sourceFrom) object["email_from"] = *task.sourceFrom;
    return object;
}

Json ranked_task_json(const TaskItem& task, const TaskScore& score) {
    Json object = task_json(task);
    object["score"] = score.score;
    object["tier"] = task_tier_label(score.band);
    object["reasons"] = score.reasons;
    return object;
}

}  // namespace quillery::mcp
