/*
 * Converts moments in UTC to and from text in two forms: the store's, with a space and
 * milliseconds, and the JSON one, with "T" and "Z". Writing splits the moment into a calendar day
 * and a time of day and formats both. Reading runs a Scanner over the text to fill Fields, then
 * checks that nothing is left over and computes nanoseconds since 1970. The Scanner remembers its
 * first failure and its reading steps do nothing after it, so a parser can chain them and check
 * once at the end. Only the fields' values, not their meaning as a date, are checked while
 * scanning.
 */
#include "models/store_time.h"

#include <cstdint>
#include <optional>

#include <date/date.h>
#include <fmt/format.h>

namespace quillery {

// The tick of system_clock differs between standard libraries; the cast settles on nanoseconds.
UtcTime utc_now() { return std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()); }

namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

struct Civil {
    date::year_month_day day;
    date::hh_mm_ss<nanoseconds> time;
};

Civil civil_of(UtcTime moment) {
    // Rounds down instead of towards zero, which matters before 1970. One second before the epoch
    // gives day -1 and a remainder of 86399 s, that is 1969-12-31 23:59:59; truncation would give
    // day 0 and a negative time.
    const auto day = std::chrono::floor<date::days>(moment);
    return {date::year_month_day(day), date::hh_mm_ss<nanoseconds>(moment - day)};
}

std::string date_and_clock(const Civil& c, char separator) {
    return fmt::format("{:04}-{:02}-{:02}{}{:02}:{:02}:{:02}", static_cast<int>(c.day.year()),
                       static_cast<unsigned>(c.day.month()), static_cast<unsigned>(c.day.day()), separator,
                       c.time.hours().count(), c.time.minutes().count(), c.time.seconds().count());
}

// ---- parsing: the date parser's failure kinds and their texts ----

enum class Failure { out_of_range, impossible, not_enough, invalid, too_short, too_long, bad_format };

std::string failure_text(Failure failure) {
    switch (failure) {
        case Failure::out_of_range: return "input is out of range";
        case Failure::impossible: return "no possible date and time matching input";
        case Failure::not_enough: return "input is not enough for unique date and time";
        case Failure::invalid: return "input contains invalid characters";
        case Failure::too_short: return "premature end of input";
        case Failure::too_long: return "trailing input";
        case Failure::bad_format: return "bad or unsupported format string";
    }
    return "input contains invalid characters";
}

// Numbers as read. offset_seconds is local time minus UTC, so "+02:00" is 7200; it stays 0 for the
// store form, which carries no offset and is read as UTC.
struct Fields {
    std::int64_t year = 0;
    std::int64_t month = 0;
    std::int64_t day = 0;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t nanosecond = 0;
    std::int64_t offset_seconds = 0;
};

// Plain comparisons, independent of the locale and valid for negative char values.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Walks a text field by field; the first failure sticks.
class Scanner {
public:
    // Only a view is kept, so the text must outlive the scanner.
    explicit Scanner(std::string_view text) : rest_(text) {}

    std::optional<Failure> failure() const { return failure_; }
    bool ok() const { return !failure_; }
    bool at_end() const { return rest_.empty(); }
    char peek() const { return rest_.empty() ? '\0' : rest_.front(); }
    void fail(Failure failure) {
        if (!failure_) failure_ = failure;
    }

    // Between `min` and `max` digits, checked against a range.
    std::int64_t number(std::size_t min, std::size_t max, std::int64_t low, std::int64_t high) {
        if (!ok()) return 0;
        std::size_t count = 0;
        std::int64_t value = 0;
        // Stops at `max` digits and leaves the rest for the next step: with a width of four,
        // "20245-" yields 2024, and the "-" expected next then fails on the "5". Callers ask for
        // at most four digits, so the value cannot overflow.
        while (count < max && count < rest_.size() && is_digit(rest_[count])) {
            value = value * 10 + (rest_[count] - '0');
            ++count;
        }
        if (count < min) {
            // Tells a wrong character from a text that ends early: for two digits, "1x" is invalid
            // and "1" is too short.
            fail(count < rest_.size() ? Failure::invalid : Failure::too_short);
            return 0;
        }
        rest_.remove_prefix(count);
        if (value < low || value > high) fail(Failure::out_of_range);
        return value;
    }

    void literal(char expected) {
        if (!ok()) return;
        if (rest_.empty()) return fail(Failure::too_short);
        if (rest_.front() != expected) return fail(Failure::invalid);
        rest_.remove_prefix(1);
    }

    void date_time_separator() {
        if (!ok()) return;
        if (rest_.empty()) return fail(Failure::too_short);
        const char c = rest_.front();
        if (c != 'T' && c != 't' && c != ' ') return fail(Failure::invalid);
        rest_.remove_prefix(1);
    }

    // "." and digits; only the first nine count.
    std::int64_t optional_fraction() {
        if (!ok() || peek() != '.') return 0;
        rest_.remove_prefix(1);
        std::size_t count = 0;
        std::int64_t value = 0;
        while (count < rest_.size() && is_digit(rest_[count])) {
            // Digits past the ninth are consumed but dropped, not rounded, which also keeps the
            // value within 64 bits.
            if (count < 9) value = value * 10 + (rest_[count] - '0');
            ++count;
        }
        if (count == 0) {
            fail(rest_.empty() ? Failure::too_short : Failure::invalid);
            return 0;
        }
        rest_.remove_prefix(count);
        // Scales to nanoseconds: ".5" reads as 5 and is multiplied by ten eight times, giving
        // 500000000.
        for (std::size_t i = count; i < 9; ++i) value *= 10;
        return value;
    }

    void skip_blanks() {
        while (!rest_.empty() && is_blank(rest_.front())) rest_.remove_prefix(1);
    }

    // Only the text is folded to upper case, so `word` must already be upper case. On a mismatch
    // nothing is consumed, which lets the caller try another reading at the same place.
    bool take_prefix_ignoring_case(std::string_view word) {
        if (rest_.size() < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i) {
            char c = rest_[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != word[i]) return false;
        }
        rest_.remove_prefix(word.size());
        return true;
    }

    // "Z", "z", or a sign, two-digit hours, an optional colon (and, when
    // relaxed, blanks), two-digit minutes.
    std::int64_t offset(bool relaxed) {
        if (!ok()) return 0;
        if (rest_.empty()) {
            fail(Failure::too_short);
            return 0;
        }
        if (rest_.front() == 'Z' || rest_.front() == 'z') {
            rest_.remove_prefix(1);
            return 0;
        }
        int sign = 0;
        if (rest_.front() == '+') sign = 1;
        else if (rest_.front() == '-') sign = -1;
        else if (relaxed && rest_.starts_with("\u2212")) sign = -1;
        if (sign == 0) {
            fail(Failure::invalid);
            return 0;
        }
        // The ASCII signs take one byte, while the minus sign U+2212 takes three in UTF-8.
        rest_.remove_prefix(rest_.front() == '+' || rest_.front() == '-' ? 1 : 3);
        // Up to 99 hours pass here; parse_json_time applies its own limit of a day afterwards.
        const std::int64_t hours = two_digits(99);
        if (relaxed) {
            while (!rest_.empty() && (rest_.front() == ':' || is_blank(rest_.front()))) rest_.remove_prefix(1);
        } else if (peek() == ':') {
            rest_.remove_prefix(1);
        }
        const std::int64_t minutes = two_digits(59);
        // "-05:30" gives -(5 * 3600 + 30 * 60) = -19800.
        return sign * (hours * 3600 + minutes * 60);
    }

private:
    std::int64_t two_digits(std::int64_t high) {
        if (!ok()) return 0;
        // The length is tested before the characters, so a single leftover character is reported
        // as too short, whatever it is.
        if (rest_.size() < 2) {
            fail(Failure::too_short);
            return 0;
        }
        if (!is_digit(rest_[0]) || !is_digit(rest_[1])) {
            fail(Failure::invalid);
            return 0;
        }
        const std::int64_t value = (rest_[0] - '0') * 10 + (rest_[1] - '0');
        rest_.remove_prefix(2);
        if (value > high) fail(Failure::out_of_range);
        return value;
    }

    std::string_view rest_;
    std::optional<Failure> failure_;
};

// Year, month, day, hour, minute, second; fixed widths when strict.
void scan_date_and_clock(Scanner& s, Fields& f, bool strict, bool store_pattern) {
    // A short year is taken literally: "24" means the year 24, not 2024.
    f.year = strict ? s.number(4, 4, 0, 9999) : s.number(1, 4, 0, 9999);
    s.literal('-');
    f.month = strict ? s.number(2, 2, 1, 12) : s.number(1, 2, 1, 12);
    s.literal('-');
    f.day = strict ? s.number(2, 2, 1, 31) : s.number(1, 2, 1, 31);
    if (store_pattern) {
        // The blank is required, since skip_blanks accepts none at all. Without this test
        // "2024-01-0510:00:00" would be read as day 05, hour 10.
        if (s.ok() && !s.at_end() && !is_blank(s.peek())) s.fail(Failure::invalid);
        s.skip_blanks();
    } else {
        s.date_time_separator();
    }
    f.hour = strict ? s.number(2, 2, 0, 23) : s.number(1, 2, 0, 23);
    s.literal(':');
    f.minute = strict ? s.number(2, 2, 0, 59) : s.number(1, 2, 0, 59);
    s.literal(':');
    // Second 60 is accepted for leap seconds. The sum in to_moment carries it over, so 23:59:60
    // becomes 00:00:00 of the next day.
    f.second = strict ? s.number(2, 2, 0, 60) : s.number(1, 2, 0, 60);
    f.nanosecond = s.optional_fraction();
}

std::optional<Failure> check_end(Scanner& s) {
    // An earlier failure goes first, because the text left behind it is not trailing input.
    if (s.failure()) return s.failure();
    if (!s.at_end()) return Failure::too_long;
    return std::nullopt;
}

std::expected<UtcTime, Failure> to_moment(const Fields& f) {
    const date::year_month_day day{date::year(static_cast<int>(f.year)), date::month(static_cast<unsigned>(f.month)),
                                   date::day(static_cast<unsigned>(f.day))};
    // The scanner allows days 1 to 31 in any month; here 2023-02-30 is refused and 2024-02-29
    // accepted.
    if (!day.ok()) return std::unexpected(Failure::out_of_range);
    const std::int64_t days = date::sys_days(day).time_since_epoch().count();
    // Subtracting the offset leads to UTC: 1970-01-02 01:00:00 at +02:00 is 86400 + 3600 - 7200 =
    // 82800, or 23:00 on 1 January.
    const std::int64_t total_seconds =
        days * 86400 + f.hour * 3600 + f.minute * 60 + f.second - f.offset_seconds;
    std::int64_t nanos = 0;
    // Nanoseconds in 64 bits reach only from about 1677 to 2262, so a well-formed date such as one
    // in the year 9999 ends here as out of range.
    if (__builtin_mul_overflow(total_seconds, std::int64_t{1'000'000'000}, &nanos) ||
        __builtin_add_overflow(nanos, f.nanosecond, &nanos))
        return std::unexpected(Failure::out_of_range);
    return UtcTime(nanoseconds(nanos));
}

Result<UtcTime> finish(Scanner& s, const Fields& f) {
    if (auto failure = check_end(s)) return fail(failure_text(*failure));
    auto moment = to_moment(f);
    if (!moment) return fail(failure_text(moment.error()));
    return *moment;
}

// Drops the kind of failure, since its caller reports the one from the store form instead.
std::optional<UtcTime> parse_strict_rfc3339(std::string_view text) {
    Scanner s(text);
    Fields f;
    scan_date_and_clock(s, f, true, false);
    f.offset_seconds = s.offset(false);
    if (check_end(s)) return std::nullopt;
    auto moment = to_moment(f);
    if (!moment) return std::nullopt;
    return *moment;
}

}  // namespace

std::string format_store_datetime(UtcTime moment) {
    const Civil c = civil_of(moment);
    // Cuts off everything below a millisecond: 1234567 ns is written as ".001", so reading the
    // text back can give a slightly earlier moment.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(c.time.subseconds()).count();
    return fmt::format("{}.{:03}", date_and_clock(c, ' '), millis);
}

std::string format_json_time(UtcTime moment) {
    const Civil c = civil_of(moment);
    const std::int64_t nanos = c.time.subseconds().count();
    std::string fraction;
    // Picks the shortest of no, three, six or nine digits that loses nothing: 500000000 ns gives
    // ".500", 1500000 gives ".001500", and a whole second gives no fraction.
    if (nanos % 1'000'000 == 0) {
        if (nanos != 0) fraction = fmt::format(".{:03}", nanos / 1'000'000);
    } else if (nanos % 1'000 == 0) {
        fraction = fmt::format(".{:06}", nanos / 1'000);
    } else {
        fraction = fmt::format(".{:09}", nanos);
    }
    return date_and_clock(c, 'T') + fraction + "Z";
}

Result<UtcTime> parse_json_time(std::string_view text) {
    Scanner s(text);
    Fields f;
    scan_date_and_clock(s, f, false, false);
    s.skip_blanks();
    // A zone is mandatory: either "UTC" in any case or an offset, so a text that ends after the
    // seconds fails as too short.
    if (s.ok() && !s.take_prefix_ignoring_case("UTC")) f.offset_seconds = s.offset(true);
    // The offset must be less than a day either way: +23:59 is 86340 and passes, +24:00 is 86400
    // and fails.
    if (s.ok() && (f.offset_seconds <= -86400 || f.offset_seconds >= 86400)) s.fail(Failure::out_of_range);
    s.skip_blanks();
    return finish(s, f);
}

Result<UtcTime> parse_store_datetime(std::string_view text) {
    // The store's own form comes first, as it is what nearly every read
    // finds; no text fits both forms, so the order changes no result.
    Scanner s(text);
    Fields f;
    scan_date_and_clock(s, f, false, true);
    auto stored = finish(s, f);
    if (stored) return stored;
    // Catches values with an offset. "2024-01-05 10:00:00+02:00" fails above on its trailing
    // "+02:00" and is read here as 08:00 UTC.
    if (auto moment = parse_strict_rfc3339(text)) return *moment;
    // When both readings fail, the error describes the store form.
    return stored;
}

}  // namespace quillery
