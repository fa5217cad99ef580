/*
 * Scans JSON text strictly and words the errors for reads from text and from parsed values. A
 * TextSource moves one cursor, `index_`, over a view it does not own: readers peek at a byte, take
 * it with eat(), then call the step that parses the rest of the token. Containers need a fixed
 * order: take the bracket, enter(), step with next_element or next_key, leave(), then end_array or
 * end_object for the closing bracket. Positions are computed from the cursor when an error is
 * made, so how far a step has advanced decides the line and column reported.
 */
#include "models/json_reader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include <fmt/format.h>

#include "core/utf8.h"

namespace quillery::json_form {

// Lines count from 1, which leaves 0 free to mean that no position is known.
Error ReadError::to_error() const {
    if (line == 0) return Error(text);
    return Error(fmt::format("{} at line {} column {}", text, line, column));
}

std::string invalid_type(std::string_view found, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", found, expected);
}

std::string invalid_value(std::string_view found, std::string_view expected) {
    return fmt::format("invalid value: {}, expected {}", found, expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field(std::string_view key) { return fmt::format("missing field `{}`", key); }

std::string duplicate_field(std::string_view key) { return fmt::format("duplicate field `{}`", key); }

std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
    std::string listed;
    for (std::string_view candidate : names) {
        if (!listed.empty()) listed += ", ";
        listed += fmt::format("`{}`", candidate);
    }
    if (names.empty()) return fmt::format("unknown variant `{}`, there are no variants", name);
    return fmt::format("unknown variant `{}`, expected one of {}", name, listed);
}

std::string struct_with(std::string_view name, std::size_t count) {
    return fmt::format("struct {} with {} elements", name, count);
}

// Quotes and escapes the way a debug view of a text does.
std::string describe_string(std::string_view text) {
    std::string out = "string \"";
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        at += c.size;
        switch (c.value) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case 0: out += "\\0"; break;
            default:
                if (c.value < 0x20 || c.value == 0x7F) out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(c.value));
                else append_utf8(out, c.value);
        }
    }
    out += '"';
    return out;
}

// Splits the scientific form into digits and exponent, then places the decimal point by hand. For
// 1234.5 the form is 1.2345e+03: the digits are 12345, the exponent is 3, and the point falls
// after four digits.
std::string float_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Shortest round-trip digits, then laid out without an exponent.
    char buffer[64];
    // Shortest scientific output of a double needs far fewer than 64 characters, so the conversion
    // cannot run out of room.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    (void)ec;
    std::string_view sci(buffer, static_cast<std::size_t>(end - buffer));
    const bool negative = sci.front() == '-';
    if (negative) sci.remove_prefix(1);
    const std::size_t e_at = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e_at))
        if (c != '.') digits += c;
    // stoi accepts the sign, so `+03` gives 3 and `-04` gives -4.
    int exponent = std::stoi(std::string(sci.substr(e_at + 1)));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string out = negative ? "-" : "";
    const int point = exponent + 1;  // digits before the decimal point
    // The number is below 1. For 0.00012, or 1.2e-04, `point` is -3, so three zeros go between
    // `0.` and the digits 12.
    if (point <= 0) {
        out += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        // A whole number: 1e21 has the single digit 1 and `point` 22, so 21 zeros follow it. The
        // `.0` keeps it distinguishable from an integer in error texts; zero also lands here, as
        // 0.0.
        out += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

std::string describe(const Number& number) {
    if (const auto* f = std::get_if<double>(&number)) return fmt::format("floating point `{}`", float_text(*f));
    if (const auto* i = std::get_if<std::int64_t>(&number)) return fmt::format("integer `{}`", *i);
    return fmt::format("integer `{}`", std::get<std::uint64_t>(number));
}

std::optional<Number> number_of(const Json& value) {
    // Must be tested first: is_number_integer() is also true for unsigned values, and one above
    // the signed range would not survive the int64 read below.
    if (value.is_number_unsigned()) return Number(value.get<std::uint64_t>());
    if (value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        // Non-negative values move to the unsigned alternative, so a signed one is negative.
        // number_as relies on this when it refuses the signed alternative for unsigned fields.
        if (n >= 0) return Number(static_cast<std::uint64_t>(n));
        return Number(n);
    }
    if (value.is_number_float()) return Number(value.get<double>());
    return std::nullopt;
}

std::string describe(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::string: return describe_string(value.get_ref<const std::string&>());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        // number_of has a value for each of these three types, so the dereference holds.
        case Json::value_t::number_float: return describe(*number_of(value));
        default: return "map";
    }
}

// ---- TextSource ----

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Inside a string: ASCII that needs neither an escape nor a check.
bool is_plain_ascii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x20 && byte < 0x80 && c != '"' && c != '\\';
}

// Roughly the power of ten of a number literal: positive when it overflows
// rather than underflows a double.
long decimal_magnitude(std::string_view literal) {
    long magnitude = 0;
    bool leading = true;
    bool after_point = false;
    std::size_t at = 0;
    for (; at < literal.size() && literal[at] != 'e' && literal[at] != 'E'; ++at) {
        const char c = literal[at];
        if (c == '.') {
            after_point = true;
        } else if (is_digit(c)) {
            // Leading zeros before the point count for nothing, and each one after it lowers the
            // result: 123 gives 3, while 0.001 gives -2.
            if (leading && c == '0') {
                if (after_point) --magnitude;
                continue;
            }
            leading = false;
            if (!after_point) ++magnitude;
        }
    }
    if (at < literal.size()) {
        // Any exponent past this is as far out of a double's range as can be;
        // clamping it keeps the sum from overflowing.
        constexpr long kFarOut = 1'000'000;
        // from_chars does not accept a leading plus, so it is stepped over. Reading `at + 1`
        // relies on parse_number having required a digit after the exponent mark.
        const char* first = literal.data() + at + 1 + (literal[at + 1] == '+');
        long exponent = 0;
        // On overflow from_chars leaves `exponent` at 0, so the far-out value has to be set here,
        // with the sign taken from the text.
        if (std::from_chars(first, literal.data() + literal.size(), exponent).ec == std::errc::result_out_of_range)
            exponent = *first == '-' ? -kFarOut : kFarOut;
        magnitude += std::clamp(exponent, -kFarOut, kFarOut);
    }
    return magnitude;
}

}  // namespace

// Moves the cursor past the blanks but not past the byte returned. An empty result means the end
// of the text, which callers report as an EOF error of their own.
std::optional<char> TextSource::peek_after_space() {
    while (index_ < text_.size() && is_space(text_[index_])) ++index_;
    if (index_ >= text_.size()) return std::nullopt;
    return text_[index_];
}

TextSource::Position TextSource::position_of(std::size_t index) const {
    const std::string_view before = text_.substr(0, index);
    const std::size_t last_newline = before.rfind('\n');
    const std::size_t start_of_line = last_newline == std::string_view::npos ? 0 : last_newline + 1;
    std::size_t line = 1;
    for (std::size_t i = 0; i < start_of_line; ++i)
        if (text_[i] == '\n') ++line;
    return {line, index - start_of_line};
}

ReadError TextSource::error_here(std::string text) const {
    const Position at = position_of(index_);
    return ReadError{std::move(text), at.line, at.column};
}

ReadError TextSource::error_at_next(std::string text) const {
    // The limit keeps an error at the end of the text on its last byte instead of one past it.
    const Position at = position_of(std::min(text_.size(), index_ + 1));
    return ReadError{std::move(text), at.line, at.column};
}

// An existing position wins, so an error passed up through nested records keeps the innermost
// place where it was found.
ReadError TextSource::located(ReadError error) const {
    if (error.line != 0) return error;
    return error_here(std::move(error.text));
}

// Limits nesting, and with it the recursion of the readers and skip_value. The counter starts at
// 128 and fails on reaching 0, so 127 open containers pass and the 128th is refused. Each
// successful call must be paired with leave(), or later siblings would count as deeper nesting.
Read<void> TextSource::enter() {
    if (--depth_left_ == 0) return read_fail(error_here("recursion limit exceeded"));
    return {};
}

Read<void> TextSource::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        if (index_ >= text_.size()) return read_fail(error_here("EOF while parsing a value"));
        // The byte is taken before it is compared, so the error points at the wrong letter itself.
        // What follows the whole word is left to the caller's next step.
        const char c = text_[index_++];
        if (c != expected) return read_fail(error_here("expected ident"));
    }
    return {};
}

Read<void> TextSource::parse_colon() {
    auto next = peek_after_space();
    if (!next) return read_fail(error_at_next("EOF while parsing an object"));
    if (*next != ':') return read_fail(error_at_next("expected `:`"));
    eat();
    return {};
}

Read<std::uint32_t> TextSource::parse_hex4() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        if (index_ >= text_.size()) return read_fail(error_here("EOF while parsing a string"));
        const char c = text_[index_++];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else return read_fail(error_here("invalid escape"));
        // Shifts the earlier digits up by one hexadecimal place: 00e9 runs through 0, 0, 14 and
        // ends at 233.
        value = value * 16 + digit;
    }
    return value;
}

// Returns the decoded content and leaves the cursor after the closing quote. Failures take the
// offending byte first, so that error_here points at it.
Read<std::string> TextSource::parse_string() {
    std::string out;
    for (;;) {
        if (index_ >= text_.size()) return read_fail(error_here("EOF while parsing a string"));
        const char c = text_[index_];
        if (c == '"') {
            ++index_;
            return out;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            ++index_;
            return read_fail(error_here("control character (\\u0000-\\u001F) found while parsing a string"));
        }
        if (c != '\\') {
            // A run of plain ASCII is taken whole; anything else one character at a time.
            std::size_t end = index_;
            while (end < text_.size() && is_plain_ascii(text_[end])) ++end;
            // Quotes, control characters and backslashes were dealt with above, so an empty run
            // means a byte of 0x80 or higher.
            if (end > index_) {
                out.append(text_.substr(index_, end - index_));
                index_ = end;
                continue;
            }
            const Utf8Char ch = utf8_char_at(text_, index_);
            // The value U+FFFD can stand for a decoding failure or for that very character in the
            // text. Only the character's own three bytes are accepted; with other bytes it counts
            // as malformed.
            const bool malformed = ch.value == 0xFFFD && text_.substr(index_, ch.size) != "\xEF\xBF\xBD";
            index_ += ch.size;
            if (malformed) return read_fail(error_here("invalid unicode code point"));
            // Copies the source bytes of the character just checked, without encoding it again.
            out.append(text_.substr(index_ - ch.size, ch.size));
            continue;
        }
        ++index_;
        if (index_ >= text_.size()) return read_fail(error_here("EOF while parsing a string"));
        const char escape = text_[index_++];
        switch (escape) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                auto unit = parse_hex4();
                if (!unit) return read_fail(unit.error());
                char32_t code = *unit;
                // A trailing surrogate is valid only after a leading one, which the next branch
                // consumes together with its partner.
                if (code >= 0xDC00 && code <= 0xDFFF) return read_fail(error_here("invalid unicode code point"));
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (text_.substr(index_, 2) != "\\u")
                        return read_fail(error_here("lone leading surrogate in hex escape"));
                    index_ += 2;
                    auto low = parse_hex4();
                    if (!low) return read_fail(low.error());
                    if (*low < 0xDC00 || *low > 0xDFFF)
                        return read_fail(error_here("lone leading surrogate in hex escape"));
                    // Joins the ten payload bits of each half above 0x10000: for D83D DE00 that is
                    // 0x10000 + 0xF400 + 0x200, or U+1F600.
                    code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
                }
                append_utf8(out, code);
                break;
            }
            default: return read_fail(error_here("invalid escape"));
        }
    }
}

// Checks the JSON grammar by hand first, since from_chars alone would let through forms such as 01
// or `1.`. The literal then picks the type: 5 is unsigned, -5 signed, and 5.0 or 5e0 a float even
// though the value is whole. Bytes after the number stay unread for the caller to judge.
Read<Number> TextSource::parse_number() {
    const std::size_t start = index_;
    const bool negative = text_[index_] == '-';
    if (negative) ++index_;
    if (index_ >= text_.size()) return read_fail(error_here("EOF while parsing a value"));
    const char lead = text_[index_++];
    if (!is_digit(lead)) return read_fail(error_here("invalid number"));
    if (lead == '0') {
        // A zero may not be followed by another digit, so 01 fails at the 1 instead of being read
        // as 0 with something trailing.
        if (index_ < text_.size() && is_digit(text_[index_])) return read_fail(error_at_next("invalid number"));
    } else {
        while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
    }
    bool is_float = false;
    if (index_ < text_.size() && text_[index_] == '.') {
        is_float = true;
        ++index_;
        if (index_ >= text_.size()) return read_fail(error_at_next("EOF while parsing a value"));
        if (!is_digit(text_[index_])) return read_fail(error_at_next("invalid number"));
        while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
    }
    if (index_ < text_.size() && (text_[index_] == 'e' || text_[index_] == 'E')) {
        is_float = true;
        ++index_;
        if (index_ < text_.size() && (text_[index_] == '+' || text_[index_] == '-')) ++index_;
        if (index_ >= text_.size()) return read_fail(error_at_next("EOF while parsing a value"));
        if (!is_digit(text_[index_])) return read_fail(error_at_next("invalid number"));
        while (index_ < text_.size() && is_digit(text_[index_])) ++index_;
    }
    const std::string_view literal = text_.substr(start, index_ - start);
    if (!is_float) {
        if (negative) {
            std::int64_t n = 0;
            auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), n);
            (void)ptr;
            // -0 and integers below the signed range are read as floats.
            if (ec == std::errc() && n != 0) return Number(n);
        } else {
            std::uint64_t n = 0;
            auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), n);
            (void)ptr;
            // An integer above the unsigned 64-bit range falls through and is read as a float,
            // losing precision but not failing here. An integer field then refuses it as an
            // invalid type.
            if (ec == std::errc()) return Number(n);
        }
    }
    double value = 0;
    auto [ptr, ec] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    (void)ptr;
    // from_chars reports overflow and underflow with the same code and leaves `value` unset, so
    // the literal's magnitude tells them apart: 1e400 gives 401 and fails, 1e-400 gives -399 and
    // becomes zero with its sign kept.
    if (ec == std::errc::result_out_of_range) {
        if (decimal_magnitude(literal) > 0) return read_fail(error_here("number out of range"));
        value = negative ? -0.0 : 0.0;
    }
    return Number(value);
}

Read<void> TextSource::skip_string() {
    // Decodes the string in full and drops the result, so a bad escape or malformed UTF-8 fails
    // even under an unknown key.
    auto text = parse_string();
    if (!text) return read_fail(text.error());
    return {};
}

// Applies the same syntax checks as a real read, calling itself for nested values. Duplicate keys
// are not looked for here, as no record describes the object.
Read<void> TextSource::skip_value() {
    auto next = peek_after_space();
    if (!next) return read_fail(error_at_next("EOF while parsing a value"));
    switch (*next) {
        case 'n': eat(); return parse_ident("ull");
        case 't': eat(); return parse_ident("rue");
        case 'f': eat(); return parse_ident("alse");
        case '"': eat(); return skip_string();
        case '[':
        case '{': {
            const bool array = *next == '[';
            eat();
            // A refused enter() returns at once, without the matching leave().
            if (auto entered = enter(); !entered) return entered;
            bool first = true;
            // The loop runs in a lambda so that its early returns, on success or failure, still
            // reach the leave() below.
            Read<void> inner = [&]() -> Read<void> {
                for (;;) {
                    if (array) {
                        auto more = next_element(first);
                        if (!more) return read_fail(more.error());
                        if (!*more) return {};
                    } else {
                        auto key = next_key(first);
                        if (!key) return read_fail(key.error());
                        if (!*key) return {};
                        if (auto colon = parse_colon(); !colon) return colon;
                    }
                    if (auto skipped = skip_value(); !skipped) return skipped;
                }
            }();
            leave();
            if (!inner) return inner;
            // The step functions stop in front of the closing bracket without taking it; this call
            // does.
            return array ? end_array() : end_object();
        }
        default:
            if (*next == '-' || is_digit(*next)) {
                auto number = parse_number();
                if (!number) return read_fail(number.error());
                return {};
            }
            return read_fail(error_at_next("expected value"));
    }
}

// A malformed scalar yields its own syntax error instead of the type error. For the text 5 where a
// string is wanted, the result is "invalid type: integer `5`, expected a string", placed on the 5.
ReadError TextSource::invalid_type_ahead(std::string_view expected) {
    auto next = peek_after_space();
    if (!next) return error_at_next("EOF while parsing a value");
    std::string found;
    switch (*next) {
        case 'n':
            eat();
            if (auto ident = parse_ident("ull"); !ident) return ident.error();
            found = "null";
            break;
        case 't':
        case 'f':
            eat();
            // `next` holds a copy of the first letter, so it still tells true from false after
            // eat().
            if (auto ident = parse_ident(*next == 't' ? "rue" : "alse"); !ident) return ident.error();
            found = *next == 't' ? "boolean `true`" : "boolean `false`";
            break;
        case '"': {
            eat();
            auto text = parse_string();
            if (!text) return text.error();
            found = describe_string(*text);
            break;
        }
        // Containers are named by their bracket alone and not taken, so the position is that of
        // the byte before the bracket.
        case '[': found = "sequence"; break;
        case '{': found = "map"; break;
        default:
            if (*next == '-' || is_digit(*next)) {
                auto number = parse_number();
                if (!number) return number.error();
                found = describe(*number);
                break;
            }
            return error_at_next("expected value");
    }
    return error_here(invalid_type(found, expected));
}

// Run after a successful read, so a second value or stray text after the first fails the whole
// read.
Read<void> TextSource::finish() {
    if (peek_after_space()) return read_fail(error_at_next("trailing characters"));
    return {};
}

// Steps over the comma before every entry but the first; nothing at the
// closing bracket.
Read<std::optional<char>> TextSource::step_into_entry(bool& first, char closing, std::string_view eof,
                                                      std::string_view comma_or_end) {
    auto next = peek_after_space();
    if (!next) return read_fail(error_at_next(std::string(eof)));
    // The bracket stays in place, for end_array or end_object to take.
    if (*next == closing) return std::optional<char>();
    if (*next == ',' && !first) {
        eat();
        next = peek_after_space();
    } else if (first) {
        // Only the first entry comes without a comma. In `[,1]` the comma is itself returned as
        // the start of the entry, and the value or key reader then rejects it.
        first = false;
    } else {
        return read_fail(error_at_next(std::string(comma_or_end)));
    }
    if (!next) return read_fail(error_at_next("EOF while parsing a value"));
    // A closing bracket here can only follow a comma, as in `[1,]`, because the check at the top
    // has already handled an empty or finished container.
    if (*next == closing) return read_fail(error_at_next("trailing comma"));
    return next;
}

Read<bool> TextSource::next_element(bool& first) {
    auto next = step_into_entry(first, ']', "EOF while parsing a list", "expected `,` or `]`");
    if (!next) return read_fail(next.error());
    // False means that the closing bracket is next; true leaves the cursor at the first byte of
    // the element.
    return next->has_value();
}

Read<std::optional<std::string>> TextSource::next_key(bool& first) {
    auto next = step_into_entry(first, '}', "EOF while parsing an object", "expected `,` or `}`");
    if (!next) return read_fail(next.error());
    // The end of the object is an empty optional, distinct from the valid key "", which comes back
    // as an optional holding an empty string. The colon is left to the caller.
    if (!*next) return std::optional<std::string>();
    if (**next != '"') return read_fail(error_at_next("key must be a string"));
    eat();
    auto key = parse_string();
    if (!key) return read_fail(key.error());
    return std::optional<std::string>(std::move(*key));
}

// Also catches surplus elements: a record's array form stops after its last field, so a Folder
// given ten elements meets a comma here and fails. Record and list readers call this even after a
// failed read. They then keep the earlier error, but one without a position is placed wherever
// this call leaves the cursor.
Read<void> TextSource::end_array() {
    auto next = peek_after_space();
    if (!next) return read_fail(error_at_next("EOF while parsing a list"));
    if (*next == ']') {
        eat();
        return {};
    }
    if (*next == ',') {
        eat();
        // Tells `[1,]` from a real extra element, which gets the general error below.
        if (peek_after_space() == ']') return read_fail(error_at_next("trailing comma"));
    }
    return read_fail(error_at_next("trailing characters"));
}

Read<void> TextSource::end_object() {
    auto next = peek_after_space();
    if (!next) return read_fail(error_at_next("EOF while parsing an object"));
    if (*next == '}') {
        eat();
        return {};
    }
    if (*next == ',') return read_fail(error_at_next("trailing comma"));
    return read_fail(error_at_next("trailing characters"));
}

}  // namespace quillery::json_form
