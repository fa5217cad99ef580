/*
 * Turns UTC moments into date texts in the UI language. A moment is floored to whole seconds and
 * split into local calendar fields; the list and reader labels compare these with today's fields
 * to choose between a time, a relative word and a date. Names come from the table for the language
 * code, and the word order from branches on the same code. The year label extends the
 * day-and-month label, and the full label extends the year label. Month and weekday fields index
 * the tables unchecked, so they must stay within 1..12 and 0..6.
 */
#include "i18n/date_labels.h"

#include "i18n/translator.h"

#include <ctime>
#include <fmt/format.h>

namespace quillery {

namespace {

// Each table lists short months, long months, short weekdays and long weekdays, in the field order
// of DateNames. Abbreviation dots are part of the names, so the patterns add none after a month.
const DateNames kItalian{{"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
                         {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre",
                          "ottobre", "novembre", "dicembre"},
                         {"lun", "mar", "mer", "gio", "ven", "sab", "dom"},
                         {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"}};
const DateNames kEnglish{{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
                         {"January", "February", "March", "April", "May", "June", "July", "August", "September",
                          "October", "November", "December"},
                         {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
                         {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}};
const DateNames kGerman{{"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
                        {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
                         "November", "Dezember"},
                        {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."},
                        {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"}};
const DateNames kSpanish{{"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
                         {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre",
                          "octubre", "noviembre", "diciembre"},
                         {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"},
                         {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"}};
const DateNames kFrench{{"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
                        {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
                         "octobre", "novembre", "décembre"},
                        {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."},
                        {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"}};
const DateNames kDutch{{"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
                       {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september",
                        "oktober", "november", "december"},
                       {"ma", "di", "wo", "do", "vr", "za", "zo"},
                       {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag", "zondag"}};
const DateNames kPortuguese{{"jan.", "fev.", "mar.", "abr.", "mai.", "jun.", "jul.", "ago.", "set.", "out.", "nov.", "dez."},
                            {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro",
                             "outubro", "novembro", "dezembro"},
                            {"seg.", "ter.", "qua.", "qui.", "sex.", "sáb.", "dom."},
                            {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado",
                             "domingo"}};
// The month sign is already in the name, so the day-and-month pattern appends only the day and its
// sign. Short and long months share this array.
constexpr std::array<std::string_view, 12> kNumberedMonths{"1月", "2月", "3月", "4月",  "5月",  "6月",
                                                           "7月", "8月", "9月", "10月", "11月", "12月"};
const DateNames kJapanese{kNumberedMonths, kNumberedMonths, {"月", "火", "水", "木", "金", "土", "日"},
                          {"月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"}};
const DateNames kChinese{kNumberedMonths, kNumberedMonths, {"周一", "周二", "周三", "周四", "周五", "周六", "周日"},
                         {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"}};

// Compares the whole code, as date_names does: a bare "zh" gets neither this word order nor the
// Chinese names.
bool cjk(std::string_view language) { return language == "ja" || language == "zh-Hans"; }

bool same_day(const LocalTime& a, const LocalTime& b) { return a.year == b.year && a.month == b.month && a.day == b.day; }

std::string time_text(const LocalTime& t) { return fmt::format("{:02}:{:02}", t.hour, t.minute); }

// Floors rather than truncates, so that half a second before the epoch gives -1, the second it
// falls in, and not 0.
std::int64_t whole_seconds(UtcTime moment) {
    return std::chrono::floor<std::chrono::seconds>(moment).time_since_epoch().count();
}

}  // namespace

LocalTime local_time(UtcTime moment) {
    const auto seconds = static_cast<std::time_t>(whole_seconds(moment));
    std::tm parts{};
    // Outside what the system's zone rules cover, UTC stands in.
    if (!localtime_r(&seconds, &parts) && !gmtime_r(&seconds, &parts)) return {};
    // The C fields count years from 1900, months from 0 and weekdays from Sunday. The shift by 6
    // makes Monday the first day: Sunday 0 becomes 6 and Monday 1 becomes 0.
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, (parts.tm_wday + 6) % 7};
}

// The result refers to a table that lives as long as the program, so views of its names stay valid
// after the call.
const DateNames& date_names(std::string_view language) {
    if (language == "en") return kEnglish;
    if (language == "de") return kGerman;
    if (language == "es") return kSpanish;
    if (language == "fr") return kFrench;
    if (language == "nl") return kDutch;
    if (language == "ja") return kJapanese;
    if (language == "pt-BR") return kPortuguese;
    if (language == "zh-Hans") return kChinese;
    return kItalian;
}

// Compares calendar days, not elapsed hours. The day before `now` is found by letting timegm
// normalise day - 1: for 1 March 2024 the day is 0, which becomes 29 February, and 1 January rolls
// back to 31 December of the year before.
bool is_yesterday(const LocalTime& moment, const LocalTime& now) {
    std::tm day{};
    day.tm_year = now.year - 1900;
    day.tm_mon = now.month - 1;
    day.tm_mday = now.day - 1;
    // Both conversions here work in UTC, so no daylight-saving change can move the result to
    // another day.
    day.tm_hour = 12;
    std::tm normal = day;
    const std::time_t noon = timegm(&normal);
    std::tm back{};
    gmtime_r(&noon, &back);
    return moment.year == back.tm_year + 1900 && moment.month == back.tm_mon + 1 && moment.day == back.tm_mday;
}

// For 5 March the long forms are "5 March", "5. März", "5 de marzo" and "3月5日". Spanish takes "de"
// only with long names, giving "5 mar" when short, while Brazilian Portuguese takes it in both.
std::string day_month_label(const LocalTime& moment, std::string_view language, bool long_names) {
    const DateNames& names = date_names(language);
    const std::string_view month = (long_names ? names.long_months : names.short_months)[static_cast<std::size_t>(moment.month - 1)];
    if (cjk(language)) return fmt::format("{}{}日", month, moment.day);
    if (language == "de") return fmt::format("{}. {}", moment.day, month);
    if (language == "pt-BR" || (language == "es" && long_names)) return fmt::format("{} de {}", moment.day, month);
    return fmt::format("{} {}", moment.day, month);
}

// The year leads in Japanese and Chinese, as in "2024年3月5日", and follows elsewhere. A second "de"
// joins it only with long names: "5 de marzo de 2024", but "5 de mar. 2024" for short Brazilian
// Portuguese.
std::string day_month_year_label(const LocalTime& moment, std::string_view language, bool long_names) {
    const std::string dm = day_month_label(moment, language, long_names);
    if (cjk(language)) return fmt::format("{}年{}", moment.year, dm);
    if (long_names && (language == "es" || language == "pt-BR")) return fmt::format("{} de {}", dm, moment.year);
    return fmt::format("{} {}", dm, moment.year);
}

// The calendar tests come before the age test: at 00:10, a message from 23:50 is twenty minutes
// old and still gets the word for yesterday, not a time.
std::string list_date_label(UtcTime moment, UtcTime now) {
    const LocalTime local = local_time(moment), today = local_time(now);
    if (same_day(local, today)) return time_text(local);
    if (is_yesterday(local, today)) return tr("Ieri");
    const std::string language = current_language();
    // The limit is one second short of seven days, so a moment exactly a week old gets its date
    // instead of a weekday. Future moments beyond today skip this branch, and `moment < now` keeps
    // the difference positive.
    if (moment < now && std::chrono::floor<std::chrono::seconds>(now - moment).count() <= 604'799)
        return std::string(date_names(language).short_weekdays[static_cast<std::size_t>(local.weekday)]);
    return day_month_label(local, language, false);
}

std::string list_date_label(UtcTime moment) { return list_date_label(moment, utc_now()); }

// Unlike the list label, this one always carries the time. The Italian texts are the catalogue
// keys, and the time fills their slot.
std::string reader_date_label(UtcTime moment, UtcTime now) {
    const LocalTime local = local_time(moment), today = local_time(now);
    if (same_day(local, today)) return tr_args("Oggi, %@", {time_text(local)});
    if (is_yesterday(local, today)) return tr_args("Ieri, %@", {time_text(local)});
    const std::string language = current_language();
    // The year appears only when it differs from the current local one: in 2024, "5 Mar, 09:07"
    // for this year and "5 Mar 2023, 09:07" for the last.
    const std::string date = local.year == today.year ? day_month_label(local, language, false)
                                                      : day_month_year_label(local, language, false);
    return date + ", " + time_text(local);
}

std::string reader_date_label(UtcTime moment) { return reader_date_label(moment, utc_now()); }

// Always uses long names and the year, and never a relative word, so the text does not depend on
// the current time.
std::string full_date_time_label(UtcTime moment) {
    const LocalTime local = local_time(moment);
    const std::string language = current_language();
    const std::string_view weekday = date_names(language).long_weekdays[static_cast<std::size_t>(local.weekday)];
    const std::string dmy = day_month_year_label(local, language, true);
    // For 5 March 2024 at 09:07 the three patterns give "2024年3月5日 火曜日 09:07", "Tuesday, 5 March
    // 2024, 09:07" and, for Italian and Dutch, the form without a comma after the weekday:
    // "martedì 5 marzo 2024, 09:07".
    if (cjk(language)) return fmt::format("{} {} {}", dmy, weekday, time_text(local));
    if (language == "en" || language == "de" || language == "fr" || language == "es" || language == "pt-BR")
        return fmt::format("{}, {}, {}", weekday, dmy, time_text(local));
    return fmt::format("{} {}, {}", weekday, dmy, time_text(local));
}

}  // namespace quillery
