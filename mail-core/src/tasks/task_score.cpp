/*
 * Turns a task into a score, a band and its strongest reasons, and orders tasks by the result.
 * score_task runs five factor functions, each of which returns a value from 0 to 1 and may append
 * a Reason to one shared vector. The weighted sum is then adjusted for status and lateness,
 * clamped, rounded and banded. The points of a reason serve just to sort it and do not feed the
 * score. rank_tasks scores each task once against the same context, so all are measured at one
 * moment.
 */
#include "tasks/task_score.h"

#include "core/local_zone.h"
#include "models/address.h"
#include "tasks/task_category.h"

#include <date/tz.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace quillery {
namespace {

struct Reason {
    std::string text;
    double points;
};

// Signed: negative when `to` lies before `from`, which is how urgency detects an overdue task.
double milliseconds_between(UtcTime from, UtcTime to) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}

double priority_weight(TaskPriority priority) {
    switch (priority) {
        case TaskPriority::low: return 0.15;
        case TaskPriority::normal: return 0.45;
        case TaskPriority::high: return 0.75;
        case TaskPriority::urgent: return 1.0;
    }
    return 0.45;
}

// Calendar dates in the local time zone; UTC when the zone cannot be read.
date::sys_days local_date(UtcTime moment) {
    try {
        const auto local = local_zone()->to_local(moment);
        // The local day is relabelled as a sys_days so that both branches return one type. At
        // UTC+2, 22:30 UTC on 1 May becomes 2 May.
        return date::sys_days(date::floor<date::days>(local).time_since_epoch());
    } catch (const std::exception&) {
        return date::floor<date::days>(moment);
    }
}

// Called for tasks that are not overdue, so the due day is today or later. The comparison is by
// calendar day, not by hours: at 23:00, a task due in two hours is due tomorrow.
std::string due_reason(UtcTime due, UtcTime now) {
    const auto due_day = local_date(due);
    const auto today = local_date(now);
    if (due_day == today) {
        return "Scade oggi";
    }
    if (due_day == today + date::days(1)) {
        return "Scade domani";
    }
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const date::year_month_day ymd(due_day);
    return fmt::format("Scade il {} {}", static_cast<unsigned>(ymd.day()),
                       kMonths[static_cast<unsigned>(ymd.month()) - 1]);
}

struct Urgency {
    double value = 0.15;
    std::int64_t days_overdue = 0;  // 0 when not overdue
};

Urgency urgency(const TaskItem& task, UtcTime now, std::vector<Reason>& reasons) {
    Urgency u;
    if (!task.dueDate) {
        return u;
    }
    const double hours = milliseconds_between(now, *task.dueDate) / 3'600'000.0;
    if (hours < 0) {
        // Started days count in full: 1 hour late gives 1, 25 hours late gives 2.
        u.days_overdue = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(hours / -24.0)));
        u.value = 1.0;
        // 44 points exceed those of every other reason, the next highest being 34 for a task due
        // right now, so lateness is listed first.
        reasons.push_back({u.days_overdue >= 2 ? fmt::format("Scaduto da {} giorni", u.days_overdue) : "Scaduto",
                           44.0});
        return u;
    }
    // Falls with the time left: 1.0 at zero hours, 0.5 at 36 hours, and the floor of 0.15 from 204
    // hours on. The floor equals the value of a task without a due date, so setting a distant date
    // never lowers the score.
    u.value = std::max(1.0 / (hours / 36.0 + 1.0), 0.15);
    reasons.push_back({due_reason(*task.dueDate, now), 34.0 * u.value});
    return u;
}

double importance(const TaskItem& task, std::vector<Reason>& reasons) {
    std::optional<TaskCategory> best;
    for (const auto& label : task.labels) {
        auto category = task_category(label);
        // The heaviest recognised label wins; labels that name no category are passed over.
        if (category && (!best || task_category_weight(*category) > task_category_weight(*best))) {
            best = category;
        }
    }
    // Without a recognised label the weight is 0.4, which is more than internal (0.3) or personal
    // (0.25) would give.
    const double category_weight = best ? task_category_weight(*best) : 0.4;
    if (task.priority == TaskPriority::high) {
        // The points match the share of the total: 30 * 0.6 * 0.75 = 13.5 here and 30 * 0.6 * 1.0
        // = 18 for urgent. They must follow any change to those weights.
        reasons.push_back({"Priorità alta", 13.5});
    } else if (task.priority == TaskPriority::urgent) {
        reasons.push_back({"Priorità urgente", 18.0});
    }
    if (best && (*best == TaskCategory::client || *best == TaskCategory::quote || *best == TaskCategory::payment ||
                 *best == TaskCategory::support || *best == TaskCategory::appointment)) {
        // Each of the five categories tested above has a display name, which the dereference
        // needs. A payment label earns 12 * 0.85 = 10.2 points.
        reasons.push_back({fmt::format("Etichetta {}", *task_category_display_name(*best)), 12.0 * category_weight});
    }
    return 0.4 * category_weight + 0.6 * priority_weight(task.priority);
}

// Tries the pieces between commas and semicolons from left to right and returns the first that
// parses as an address, so text without one ahead of a separator is skipped.
std::optional<std::string> sender_address(std::string_view source_from) {
    std::size_t start = 0;
    while (start <= source_from.size()) {
        std::size_t end = source_from.find_first_of(",;", start);
        if (end == std::string_view::npos) {
            end = source_from.size();
        }
        if (auto address = parse_mail_address(source_from.substr(start, end - start))) {
            return address->address;
        }
        start = end + 1;
    }
    return std::nullopt;
}

double relationship(const TaskItem& task, const TaskScoreContext& context, std::vector<Reason>& reasons) {
    if (!task.sourceFrom) {
        return 0.0;
    }
    auto address = sender_address(*task.sourceFrom);
    if (!address) {
        return 0.0;
    }
    auto found = context.sentCounts.find(*address);
    const std::uint64_t sent = found == context.sentCounts.end() ? 0 : found->second;
    // Logarithmic, so the first messages count most: 3 sent give 2 / 5 = 0.4, and 31 or more give
    // the full 1.0.
    const double value = std::min(std::log2(static_cast<double>(sent) + 1.0), 5.0) / 5.0;
    if (sent >= 3) {
        reasons.push_back({fmt::format("Contatto abituale ({} email inviate)", sent), 14.0 * value});
    }
    return value;
}

double waiting(const TaskItem& task, UtcTime now, std::vector<Reason>& reasons) {
    if (task.status == TaskStatus::waiting) {
        return 0.0;
    }
    const UtcTime reference = task.sourceDate.value_or(task.createdAt);
    // A reference date in the future counts as zero days.
    const double days = std::max(milliseconds_between(reference, now) / 86'400'000.0, 0.0);
    const double value = std::min(days / 7.0, 1.0);
    if (days >= 2.0) {
        // The cast truncates, so 2.9 days read as 2, while the value uses the fraction.
        reasons.push_back({fmt::format("Aspetta da {} giorni", static_cast<std::int64_t>(days)), 12.0 * value});
    }
    return value;
}

double quickness(const TaskItem& task, std::vector<Reason>& reasons) {
    if (!task.estimatedMinutes) {
        return 0.0;
    }
    const std::int64_t minutes = *task.estimatedMinutes;
    if (minutes <= 10) {
        reasons.push_back({fmt::format("Veloce: circa {} min", minutes), 10.0});
        return 1.0;
    }
    return minutes <= 30 ? 0.5 : 0.0;
}

std::uint8_t band_of(std::int64_t score, TaskStatus status) {
    // Bands by rounded score: 65 and up is 1, 45 to 64 is 2, 28 to 44 is 3, anything lower is 4.
    if (status == TaskStatus::done || score < 28) {
        return 4;
    }
    if (score >= 65) {
        return 1;
    }
    return score >= 45 ? 2 : 3;
}

}  // namespace

TaskScore score_task(const TaskItem& task, const TaskScoreContext& context) {
    std::vector<Reason> reasons;
    const Urgency u = urgency(task, context.now, reasons);
    const double i = importance(task, reasons);
    const double r = relationship(task, context, reasons);
    const double w = waiting(task, context.now, reasons);
    const double q = quickness(task, reasons);

    double total = 34.0 * u.value + 30.0 * i + 14.0 * r + 12.0 * w + 10.0 * q;
    switch (task.status) {
        case TaskStatus::todo: break;
        case TaskStatus::doing:
            total += 6.0;
            reasons.push_back({"Già in corso", 6.0});
            break;
        case TaskStatus::waiting:
            total *= 0.45;
            // Zero points sort this reason last, so it is dropped when three others exist.
            reasons.push_back({"In attesa di altri", 0.0});
            break;
        case TaskStatus::done: total = 0.0; break;
    }
    if (u.days_overdue > 0) {
        // Added after the status step, so the waiting reduction does not shrink it: 13 for one day
        // late, 16 for two, and 20 at most from the fourth day.
        total += static_cast<double>(std::min<std::int64_t>(3 * u.days_overdue + 10, 20));
    }

    TaskScore result;
    result.score = static_cast<std::int64_t>(std::round(std::clamp(total, 0.0, 100.0)));
    result.band = band_of(result.score, task.status);
    // Stable, so reasons with equal points keep the order in which the factors ran.
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const Reason& a, const Reason& b) { return a.points > b.points; });
    for (std::size_t k = 0; k < reasons.size() && k < 3; ++k) {
        result.reasons.push_back(std::move(reasons[k].text));
    }
    // These weights are the multipliers of the total divided by 100 and have to change together
    // with them.
    result.factors = {{"Urgenza", u.value, 0.34},
                      {"Importanza", i, 0.3},
                      {"Relazione", r, 0.14},
                      {"Attesa", w, 0.12},
                      {"Rapidità", q, 0.1}};
    return result;
}

std::vector<std::pair<TaskItem, TaskScore>> rank_tasks(const std::vector<TaskItem>& tasks,
                                                       const TaskScoreContext& context) {
    std::vector<std::pair<TaskItem, TaskScore>> ranked;
    ranked.reserve(tasks.size());
    for (const auto& task : tasks) {
        ranked.emplace_back(task, score_task(task, context));
    }
    // Tasks equal in score, due date and creation time keep their input order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second.score != b.second.score) {
            return a.second.score > b.second.score;
        }
        const auto& da = a.first.dueDate;
        const auto& db = b.first.dueDate;
        if (da.has_value() != db.has_value()) {
            return da.has_value();
        }
        if (da && *da != *db) {
            return *da < *db;
        }
        return a.first.createdAt < b.first.createdAt;
    });
    return ranked;
}

}  // namespace quillery
