/*
 * Picks out the mail a sync brought: message_id_set records the ids stored before it, and
 * new_messages_since drops those ids and anything too old.
 */
#include "watchers/new_mail.h"

#include <chrono>

namespace quillery {

namespace {

// The same time of day one calendar day earlier, fraction kept.
UtcTime one_day_before(UtcTime now) {
    using namespace std::chrono;
    const auto day = floor<days>(now);
    const auto time_of_day = now - day;
    const year_month_day date{day};
    // Days are counted in UTC, so this is exactly 24 hours: 1 March 10:00 gives the last day of
    // February, 10:00.
    const sys_days yesterday = sys_days(date) - days(1);
    return yesterday + time_of_day;
}

}  // namespace

std::unordered_set<std::string> message_id_set(std::vector<MailMessage> messages) {
    std::unordered_set<std::string> ids;
    for (MailMessage& message : messages) ids.insert(std::move(message.id));
    return ids;
}

std::vector<MailMessage> new_messages_since(std::vector<MailMessage> messages,
                                            const std::unordered_set<std::string>& snapshot,
                                            const std::function<UtcTime()>& clock) {
    std::vector<MailMessage> out;
    for (MailMessage& message : messages) {
        if (snapshot.contains(message.id)) continue;
        const UtcTime now = clock();
        if (now.time_since_epoch().count() < 0) continue;
        // The comparison is strict: a message dated exactly one day ago is left out.
        if (message.date > one_day_before(now)) out.push_back(std::move(message));
    }
    return out;
}

}  // namespace quillery
