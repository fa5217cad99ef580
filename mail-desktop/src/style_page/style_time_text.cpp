/*
 * Words a moment either as a translated phrase of elapsed time or as a short local date. The
 * phrase is chosen from two measures, elapsed seconds and calendar days in a zone, by tests that
 * run from the shortest span to the longest, so their order matters. The forms without a zone
 * argument supply the system's zone, and the relative one the current time too.
 */
#include "style_page/style_time_text.h"

#include "i18n/translator.h"


#include <algorithm>
#include <cstdint>

namespace quillery {

namespace {

std::int64_t local_days_between(StyleMoment from, StyleMoment to, const date::time_zone* zone) {
    const auto day = [zone](StyleMoment m) { return date::floor<date::days>(zone->to_local(m)); };
    return (day(to) - day(from)).count();
}

}  // namespace

std::string relative_time_text_at(StyleMoment moment, StyleMoment now, const date::time_zone* zone) {
    // A moment in the future counts as 0 seconds and reads as "ora".
    const std::int64_t s = std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(now - moment).count());
    const std::int64_t d = local_days_between(moment, now, zone);
    if (s < 1) return tr("ora");
    if (s == 1) return tr("1 secondo fa");
    if (s < 60) return tr_args("%lld secondi fa", {s});
    if (s < 120) return tr("1 minuto fa");
    if (s < 3600) return tr_args("%lld minuti fa", {s / 60});
    // From one hour on, a midnight in between outweighs the hours: 23:00 seen at 01:00 has d = 1
    // and gives "ieri", while 23:30 seen at 00:10 is still 40 minutes.
    if (s < 7200 && d <= 0) return tr("1 ora fa");
    if (s < 86400 && d <= 0) return tr_args("%lld ore fa", {s / 3600});
    if (d < 2) return tr("ieri");
    if (d < 7) return tr_args("%lld giorni fa", {d});
    if (d < 14) return tr("la settimana scorsa");
    // Division drops the remainder: 20 days are 2 weeks.
    if (d < 30) return tr_args("%lld settimane fa", {d / 7});
    if (d < 60) return tr("il mese scorso");
    if (d < 365) return tr_args("%lld mesi fa", {d / 30});
    if (d < 730) return tr("l'anno scorso");
    return tr_args("%lld anni fa", {d / 365});
}

std::string relative_time_text(StyleMoment moment) {
    return relative_time_text_at(moment, std::chrono::system_clock::now(), date::current_zone());
}

std::string format_local_short_datetime_in(StyleMoment moment, const date::time_zone* zone) {
    const auto local = date::floor<std::chrono::minutes>(zone->to_local(moment));
    return date::format("%d/%m/%y, %H:%M", local);
}

std::string format_local_short_datetime(StyleMoment moment) {
    return format_local_short_datetime_in(moment, date::current_zone());
}

}  // namespace quillery
