/*
 * Builds dates, weekday labels and how-long-ago phrases by picking words from constant tables and
 * joining them in the order each language uses. A language code first becomes a row number through
 * locale_index, and that number selects the same language in each table, so the nine rows must
 * stay in one order throughout. The functions that take a zone do the work on moments;
 * relative_time and date_time_label only supply the installed language and the computer's zone.
 * Nothing is remembered between calls.
 */
#include "i18n/dates.h"

#include "core/ascii.h"
#include "i18n/translator.h"

#include <fmt/format.h>

#include <algorithm>

namespace quillery {

namespace {

// Both values must match the places of "ja" and "zh" in locale_index, counted from 0. Moving a
// language there without changing these would send Japanese or Chinese to the empty month rows.
constexpr std::size_t kJapaneseColumn = 5;
constexpr std::size_t kChineseColumn = 8;

// The month functions test this before they read a month table, because rows 5 and 8 hold only
// empty texts and the month would silently disappear.
bool is_cjk(std::size_t index) { return index == kJapaneseColumn || index == kChineseColumn; }

// Columns it, en, de, es, fr, ja, nl, pt, zh; Japanese and Chinese use
// month numbers instead of names.
constexpr std::array<std::array<std::string_view, 12>, 9> kMonthNames{{
    {"gennaio", "febbraio", "marzo", "aprile", "maggio", "giugno", "luglio", "agosto", "settembre",
     "ottobre", "novembre", "dicembre"},
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October",
     "November", "December"},
    {"Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September", "Oktober",
     "November", "Dezember"},
    {"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio", "agosto", "septiembre", "octubre",
     "noviembre", "diciembre"},
    {"janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre", "octobre",
     "novembre", "décembre"},
    {},
    {"januari", "februari", "maart", "april", "mei", "juni", "juli", "augustus", "september", "oktober",
     "november", "december"},
    {"janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho", "agosto", "setembro", "outubro",
     "novembro", "dezembro"},
    {},
}};

// date_label prints these unchanged, so a dot is part of the entry: German has "Jan." but "Mai",
// French "janv." but "mars".
constexpr std::array<std::array<std::string_view, 12>, 9> kMonthAbbreviations{{
    {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"Jan.", "Feb.", "März", "Apr.", "Mai", "Juni", "Juli", "Aug.", "Sept.", "Okt.", "Nov.", "Dez."},
    {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sept", "oct", "nov", "dic"},
    {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.", "déc."},
    {},
    {"jan", "feb", "mrt", "apr", "mei", "jun", "jul", "aug", "sep", "okt", "nov", "dec"},
    {"jan.", "fev.", "mar.", "abr.", "mai.", "jun.", "jul.", "ago.", "set.", "out.", "nov.", "dez."},
    {},
}};

// Monday comes first in each row. short_weekday_name cuts these down further, so a calendar header
// shows "L" for "lun" and "MO" for "Mon".
constexpr std::array<std::array<std::string_view, 7>, 9> kWeekdays{{
    {"lun", "mar", "mer", "gio", "ven", "sab", "dom"},
    {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"},
    {"Mo.", "Di.", "Mi.", "Do.", "Fr.", "Sa.", "So."},
    {"lun", "mar", "mié", "jue", "vie", "sáb", "dom"},
    {"lun.", "mar.", "mer.", "jeu.", "ven.", "sam.", "dim."},
    {"月", "火", "水", "木", "金", "土", "日"},
    {"ma", "di", "wo", "do", "vr", "za", "zo"},
    {"seg.", "ter.", "qua.", "qui.", "sex.", "sáb.", "dom."},
    {"周一", "周二", "周三", "周四", "周五", "周六", "周日"},
}};

// Within a language the pairs follow the order of UnitRow. The singular is written out in full,
// while "%d" in the second text is replaced by relative_unit_text.
constexpr std::array<RelativeUnits, 9> kUnits{{
    {{{"1 minuto fa", "%d minuti fa"}, {"1 ora fa", "%d ore fa"}, {"1 giorno fa", "%d giorni fa"},
      {"1 settimana fa", "%d settimane fa"}, {"1 mese fa", "%d mesi fa"}, {"1 anno fa", "%d anni fa"}}},
    {{{"1 minute ago", "%d minutes ago"}, {"1 hour ago", "%d hours ago"}, {"1 day ago", "%d days ago"},
      {"1 week ago", "%d weeks ago"}, {"1 month ago", "%d months ago"}, {"1 year ago", "%d years ago"}}},
    {{{"vor 1 Minute", "vor %d Minuten"}, {"vor 1 Stunde", "vor %d Stunden"}, {"vor 1 Tag", "vor %d Tagen"},
      {"vor 1 Woche", "vor %d Wochen"}, {"vor 1 Monat", "vor %d Monaten"}, {"vor 1 Jahr", "vor %d Jahren"}}},
    {{{"hace 1 minuto", "hace %d minutos"}, {"hace 1 hora", "hace %d horas"}, {"hace 1 día", "hace %d días"},
      {"hace 1 semana", "hace %d semanas"}, {"hace 1 mes", "hace %d meses"}, {"hace 1 año", "hace %d años"}}},
    {{{"il y a 1 minute", "il y a %d minutes"}, {"il y a 1 heure", "il y a %d heures"},
      {"il y a 1 jour", "il y a %d jours"}, {"il y a 1 semaine", "il y a %d semaines"},
      {"il y a 1 mois", "il y a %d mois"}, {"il y a 1 an", "il y a %d ans"}}},
    {{{"1 分前", "%d 分前"}, {"1 時間前", "%d 時間前"}, {"1 日前", "%d 日前"}, {"1 週間前", "%d 週間前"},
      {"1 か月前", "%d か月前"}, {"1 年前", "%d 年前"}}},
    {{{"1 minuut geleden", "%d minuten geleden"}, {"1 uur geleden", "%d uur geleden"},
      {"1 dag geleden", "%d dagen geleden"}, {"1 week geleden", "%d weken geleden"},
      {"1 maand geleden", "%d maanden geleden"}, {"1 jaar geleden", "%d jaar geleden"}}},
    {{{"há 1 minuto", "há %d minutos"}, {"há 1 hora", "há %d horas"}, {"há 1 dia", "há %d dias"},
      {"há 1 semana", "há %d semanas"}, {"há 1 mês", "há %d meses"}, {"há 1 ano", "há %d anos"}}},
    {{{"1分钟前", "%d分钟前"}, {"1小时前", "%d小时前"}, {"1天前", "%d天前"}, {"1周前", "%d周前"},
      {"1个月前", "%d个月前"}, {"1年前", "%d年前"}}},
}};

// The rows of kWords fill these fields by position, so a reordered field needs every row reordered
// with it.
struct RelativeWords {
    std::string_view last_week, last_month, last_year, now, yesterday;
};

constexpr std::array<RelativeWords, 9> kWords{{
    {"la settimana scorsa", "il mese scorso", "l'anno scorso", "adesso", "ieri"},
    {"last week", "last month", "last year", "now", "yesterday"},
    {"letzte Woche", "letzten Monat", "letztes Jahr", "jetzt", "gestern"},
    {"la semana pasada", "el mes pasado", "el año pasado", "ahora", "ayer"},
    {"la semaine dernière", "le mois dernier", "l\u2019année dernière", "maintenant", "hier"},
    {"先週", "先月", "昨年", "今", "昨日"},
    {"vorige week", "vorige maand", "vorig jaar", "nu", "gisteren"},
    {"semana passada", "mês passado", "ano passado", "agora", "ontem"},
    {"上周", "上个月", "去年", "现在", "昨天"},
}};

// Positions inside a RelativeUnits row; the order has to stay that of the pairs in kUnits.
enum UnitRow : std::size_t { kMinutes, kHours, kDays, kWeeks, kMonths, kYears };

// The first n characters of UTF-8 text.
std::string_view first_chars(std::string_view text, std::size_t n) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; pos < text.size() && taken < n; ++taken) {
        // One step takes the lead byte, then the loop below skips the continuation bytes
        // (10xxxxxx), so a character such as "é" is never split.
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return text.substr(0, pos);
}

// Flooring after the conversion to local time gives the calendar day in that zone, so subtracting
// two results counts the local midnights between them and not blocks of 24 hours.
date::local_days local_day_of(Moment moment, const date::time_zone* zone) {
    return date::floor<date::days>(zone->to_local(moment));
}

// The long weekday names, columns as the date tables: it, en, de, es, fr, ja, nl, pt, zh.
constexpr std::array<std::array<std::string_view, 7>, 9> kWeekdayNames{{
    {"lunedì", "martedì", "mercoledì", "giovedì", "venerdì", "sabato", "domenica"},
    {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"},
    {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"},
    {"lunes", "martes", "miércoles", "jueves", "viernes", "sábado", "domingo"},
    {"lundi", "mardi", "mercredi", "jeudi", "vendredi", "samedi", "dimanche"},
    {"月曜日", "火曜日", "水曜日", "木曜日", "金曜日", "土曜日", "日曜日"},
    {"maandag", "dinsdag", "woensdag", "donderdag", "vrijdag", "zaterdag", "zondag"},
    {"segunda-feira", "terça-feira", "quarta-feira", "quinta-feira", "sexta-feira", "sábado", "domingo"},
    {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"},
}};

// Changes only a to z, which is enough here because the weekday names that reach it begin with a
// plain ASCII letter.
std::string upper_first(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

}  // namespace

// The comparison is exact and case-sensitive on two bytes: "pt-BR" gives 7, while "PT", "x" and an
// empty code give 0.
std::size_t locale_index(std::string_view code) {
    static constexpr std::array<std::string_view, 9> kPrefixes{"it", "en", "de", "es", "fr",
                                                               "ja", "nl", "pt", "zh"};
    if (code.size() < 2) return 0;
    const auto* match = std::find(kPrefixes.begin(), kPrefixes.end(), code.substr(0, 2));
    return match == kPrefixes.end() ? 0 : static_cast<std::size_t>(match - kPrefixes.begin());
}

// Japanese and Chinese get the number with 月 attached, so 10 becomes "10月" and callers must not
// add the character again.
std::string month_name(std::string_view code, unsigned month) {
    const std::size_t index = locale_index(code);
    if (is_cjk(index)) return fmt::format("{}月", month);
    // The clamp keeps the index inside the table: month 0 reads as January and 13 as December.
    return std::string(kMonthNames[index][std::clamp(month, 1u, 12u) - 1]);
}

// Month 3, day 5 gives "Mar 5" in English, "5. März" in German, "5 de mar." in Portuguese and "5
// mar" in Italian. The year of the given day is not shown.
std::string date_label(std::string_view code, date::year_month_day day) {
    const std::size_t index = locale_index(code);
    const unsigned month = static_cast<unsigned>(day.month());
    const unsigned d = static_cast<unsigned>(day.day());
    if (is_cjk(index)) return fmt::format("{}月{}日", month, d);
    const std::string_view abbreviation = kMonthAbbreviations[index][std::clamp(month, 1u, 12u) - 1];
    // The case numbers are rows from locale_index: 1 English, 2 German, 7 Portuguese.
    switch (index) {
        case 1: return fmt::format("{} {}", abbreviation, d);
        case 2: return fmt::format("{}. {}", d, abbreviation);
        case 7: return fmt::format("{} de {}", d, abbreviation);
        default: return fmt::format("{} {}", d, abbreviation);
    }
}

// Takes a row number, not a code, and limits both arguments, so a weekday above 6 reads as Sunday
// and a row above 8 as Chinese.
std::string short_weekday_name(std::size_t language_index, unsigned weekday) {
    const std::size_t index = std::min<std::size_t>(language_index, 8);
    const std::string_view name = kWeekdays[index][std::min(weekday, 6u)];
    if (index == kJapaneseColumn) return std::string(name);
    // Drops the shared first character by its byte length, leaving "一" of "周一".
    if (index == kChineseColumn) return std::string(name.substr(std::string_view("周").size()));
    // English keeps two letters, which tells Tuesday (TU) from Thursday (TH); the remaining
    // languages keep one, so labels can repeat, as Italian "M" for both martedì and mercoledì.
    return ascii::to_upper(first_chars(name, index == 1 ? 2 : 1));
}

std::array<std::string, 7> short_weekday_names(std::string_view code) {
    std::array<std::string, 7> names;
    for (unsigned day = 0; day < 7; ++day) names[day] = short_weekday_name(locale_index(code), day);
    return names;
}

const RelativeUnits& relative_units(std::size_t language_index) {
    return kUnits[std::min<std::size_t>(language_index, 8)];
}

// A row above 5 is read as years. Only a count of exactly 1 takes the singular text, so 0 uses the
// template.
std::string relative_unit_text(const RelativeUnits& units, std::size_t row, std::int64_t count) {
    const RelativeUnit& unit = units[std::min<std::size_t>(row, 5)];
    if (count == 1) return std::string(unit.one);
    std::string text(unit.several);
    const std::string digits = std::to_string(count);
    // The search resumes behind the digits just written, so inserted text is not scanned again.
    for (std::size_t pos = text.find("%d"); pos != std::string::npos; pos = text.find("%d", pos + digits.size())) {
        text.replace(pos, 2, digits);
    }
    return text;
}

// Under a day the phrase follows elapsed seconds; from a day on it follows local calendar days, so
// that "yesterday" agrees with the calendar. The order of the tests matters, as each one relies on
// the smaller spans having returned already.
std::string relative_time_at(Moment moment, Moment now, std::string_view code, const date::time_zone* zone) {
    const std::size_t index = locale_index(code);
    const RelativeUnits& units = relative_units(index);
    const RelativeWords& words = kWords[index];
    const std::int64_t elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - moment).count();
    // A moment in the future gives a negative span and also reads as "now".
    if (elapsed < 60) return std::string(words.now);
    // Whole units are cut, not rounded: 119 seconds is still 1 minute.
    if (elapsed < 3600) return relative_unit_text(units, kMinutes, elapsed / 60);
    if (elapsed < 86400) return relative_unit_text(units, kHours, elapsed / 3600);
    // Monday 23:00 to Wednesday 00:30 is 25.5 hours but two midnights, so it reads "2 days ago",
    // not "yesterday".
    const std::int64_t days = (local_day_of(now, zone) - local_day_of(moment, zone)).count();
    if (days == 1) return std::string(words.yesterday);
    // A full 24 hours can pass within one local date when clocks go back: 00:10 to 23:50 on a
    // 25-hour day is 24 hours 40 minutes, shown as "24 hours ago".
    if (days == 0) return relative_unit_text(units, kHours, elapsed / 3600);
    if (days < 7) return relative_unit_text(units, kDays, days);
    if (days < 14) return std::string(words.last_week);
    // Days 14 to 29 give 2 to 4 weeks. The single week, month and year are covered by the "last"
    // phrases, so the counts in these branches start at 2.
    if (days < 30) return relative_unit_text(units, kWeeks, days / 7);
    if (days < 60) return std::string(words.last_month);
    // A month counts as 30 days, so 60 days give 2 months and 364 give 12.
    if (days < 365) return relative_unit_text(units, kMonths, days / 30);
    if (days < 730) return std::string(words.last_year);
    // A year counts as 365 days without leap days; 730 days give 2 years.
    return relative_unit_text(units, kYears, days / 365);
}

// The string from current_language lives until the whole call has returned, so passing it on as a
// view is sound.
std::string relative_time(Moment moment) {
    return relative_time_at(moment, std::chrono::system_clock::now(), current_language(), date::current_zone());
}

std::string date_time_label_in(Moment moment, std::string_view code, const date::time_zone* zone) {
    // Seconds are dropped by rounding down, so 14:30:59 shows as 14:30. Flooring, unlike a plain
    // cast, also rounds down for times before 1970.
    const auto local = date::floor<std::chrono::minutes>(zone->to_local(moment));
    const auto day = date::floor<date::days>(local);
    const date::year_month_day ymd(day);
    // What remains after taking off local midnight is the time of day, from 00:00 to 23:59.
    const date::hh_mm_ss<std::chrono::minutes> time(local - day);
    const int year = static_cast<int>(ymd.year());
    const std::string date_text = date_label(code, ymd);
    // The year goes in front in Japanese and Chinese ("2025年3月5日") and behind the short date
    // elsewhere ("5 mar 2025").
    const std::string dated = is_cjk(locale_index(code)) ? fmt::format("{}年{}", year, date_text)
                                                         : fmt::format("{} {}", date_text, year);
    return fmt::format("{}, {:02}:{:02}", dated, time.hours().count(), time.minutes().count());
}

std::string date_time_label(Moment moment) {
    return date_time_label_in(moment, current_language(), date::current_zone());
}

std::string long_date_label(std::string_view code, date::year_month_day day) {
    const std::size_t index = locale_index(code);
    // iso_encoding runs from 1 for Monday to 7 for Sunday; the tables start at 0.
    const unsigned weekday = date::weekday(date::sys_days(day)).iso_encoding() - 1;
    const std::string_view name = kWeekdayNames[index][weekday];
    const unsigned d = static_cast<unsigned>(day.day());
    const std::string month = month_name(code, static_cast<unsigned>(day.month()));
    // For Tuesday 13 October, row 2 gives "Dienstag, 13. Oktober", row 3 "Martes, 13 de octubre"
    // and the default "Martedì 13 ottobre".
    switch (index) {
        case 1: return fmt::format("{}, {} {}", name, month, d);
        case 2: return fmt::format("{}, {}. {}", name, d, month);
        case 3:
        case 7: return upper_first(fmt::format("{}, {} de {}", name, d, month));
        case 5:
        // The month text already ends in 月, so only the day's 日 is added: "10月13日 火曜日".
        case 8: return fmt::format("{}{}日 {}", month, d, name);
        default: return upper_first(fmt::format("{} {} {}", name, d, month));
    }
}

}  // namespace quillery
