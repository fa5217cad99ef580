/*
 * Writes runs as a JSON array of [length, format] pairs and reads them back strictly.
 * marks_from_json takes one TextSource through read_marks, read_run and read_format, which consume
 * it in order, so each helper must leave it just behind what it read. A refusal at any level is
 * passed up and ends as no result. Only the form is checked here, not whether the lengths fit a
 * text or the links are normalised.
 */
#include "rich/rich_text_json.h"

#include <array>
#include <set>
#include <variant>

#include "core/json.h"
#include "models/json_reader.h"

namespace quillery {

namespace {

using json_form::Read;
using json_form::TextSource;

// Only flags that are on and a present link are written: a bold run of 5 gives [5,{"b":true}], a
// plain one [5,{}]. read_format starts from a default SpanFormat, so a missing key leaves the
// default.
Json format_object(const SpanFormat& format) {
    Json object = Json::object();
    if (format.bold) object["b"] = true;
    if (format.italic) object["i"] = true;
    if (format.underline) object["u"] = true;
    if (format.strike) object["s"] = true;
    if (format.link) object["a"] = *format.link;
    return object;
}

// Any refusal makes the whole text unreadable, so the reasons stay unnamed.
std::unexpected<json_form::ReadError> unreadable() { return json_form::read_fail("unreadable marks"); }

// The bracket is eaten only once it is known to be the wanted one. The enter() made here is paired
// with the leave() its callers make after the last element.
Read<void> open(TextSource& source, char bracket) {
    if (source.peek_after_space() != bracket) return unreadable();
    source.eat();
    return source.enter();
}

Read<bool> read_bool(TextSource& source) {
    const auto next = source.peek_after_space();
    if (next != 't' && next != 'f') return unreadable();
    source.eat();
    // The first letter is already eaten, so only the rest of the word is matched.
    if (auto ident = source.parse_ident(*next == 't' ? "rue" : "alse"); !ident) return unreadable();
    return *next == 't';
}

// The outer Read tells whether reading worked, the inner optional whether there is a link, so null
// is a successful read that gives no link.
Read<std::optional<std::string>> read_link(TextSource& source) {
    const auto next = source.peek_after_space();
    if (next == 'n') {
        source.eat();
        if (auto null = source.parse_ident("ull"); !null) return unreadable();
        return std::optional<std::string>();
    }
    if (next != '"') return unreadable();
    source.eat();
    auto text = source.parse_string();
    if (!text) return unreadable();
    return std::optional<std::string>(std::move(*text));
}

Read<std::uint64_t> read_length(TextSource& source) {
    const auto next = source.peek_after_space();
    // Asking for a digit first refuses a minus sign or a quoted number before parse_number is
    // reached.
    if (!next || *next < '0' || *next > '9') return unreadable();
    auto number = source.parse_number();
    if (!number) return unreadable();
    // Only a number held as an unsigned 64-bit integer is a length; one that comes back as another
    // type is refused.
    const auto* length = std::get_if<std::uint64_t>(&*number);
    if (!length) return unreadable();
    return *length;
}

// The order matters: read_format_entry casts the position of a flag's key to MarkKind, so the
// first four must stay in step with that enum's values. "a" is handled before the cast.
constexpr std::array<std::string_view, 5> format_keys = {"b", "i", "u", "s", "a"};

Read<void> read_format_entry(TextSource& source, std::size_t key, SpanFormat& format) {
    if (format_keys[key] == "a") {
        auto link = read_link(source);
        if (!link) return unreadable();
        format.link = std::move(*link);
        return {};
    }
    auto value = read_bool(source);
    if (!value) return unreadable();
    format.set_flag(static_cast<MarkKind>(key), *value);
    return {};
}

Read<SpanFormat> read_format(TextSource& source) {
    if (auto opened = open(source, '{'); !opened) return unreadable();
    SpanFormat format;
    // Unknown keys may not repeat either.
    std::set<std::string> seen;
    bool first = true;
    for (;;) {
        auto key = source.next_key(first);
        if (!key) return unreadable();
        if (!*key) break;
        // A repeated key refuses everything, so {"b":true,"b":false} is not settled in favour of
        // either value.
        if (!seen.insert(**key).second) return unreadable();
        if (auto colon = source.parse_colon(); !colon) return unreadable();
        std::size_t index = 0;
        while (index < format_keys.size() && format_keys[index] != **key) ++index;
        // An index of 5 means the key is unknown. Its value is skipped, so a format with
        // additional keys can still be read.
        const auto entry = index == format_keys.size() ? source.skip_value()
                                                       : read_format_entry(source, index, format);
        if (!entry) return unreadable();
    }
    source.leave();
    if (auto closed = source.end_object(); !closed) return unreadable();
    return format;
}

// Used where a pair must go on: an array that ends early is refused just like a failed read.
// `first` belongs to the caller, so all steps through one pair share it.
Read<bool> expect_element(TextSource& source, bool& first) {
    auto more = source.next_element(first);
    if (!more || !*more) return unreadable();
    return true;
}

// One [length, format] pair.
Read<RichSpan> read_run(TextSource& source) {
    if (auto opened = open(source, '['); !opened) return unreadable();
    bool first = true;
    if (auto more = expect_element(source, first); !more) return unreadable();
    auto length = read_length(source);
    if (!length) return unreadable();
    if (auto more = expect_element(source, first); !more) return unreadable();
    auto format = read_format(source);
    if (!format) return unreadable();
    // Here the end of the array is the wanted answer, so a third element is refused.
    auto more = source.next_element(first);
    if (!more || *more) return unreadable();
    source.leave();
    if (auto closed = source.end_array(); !closed) return unreadable();
    return RichSpan{*length, std::move(*format)};
}

Read<RichText> read_marks(TextSource& source) {
    if (auto opened = open(source, '['); !opened) return unreadable();
    RichText marks;
    bool first = true;
    for (;;) {
        auto more = source.next_element(first);
        if (!more) return unreadable();
        if (!*more) break;
        auto run = read_run(source);
        if (!run) return unreadable();
        // Runs are kept as read, including empty ones and equal neighbours; nothing here
        // normalises them.
        marks.runs.push_back(std::move(*run));
    }
    source.leave();
    if (auto closed = source.end_array(); !closed) return unreadable();
    if (auto finished = source.finish(); !finished) return unreadable();
    return marks;
}

}  // namespace

std::string marks_to_json(const RichText& marks) {
    Json array = Json::array();
    for (const RichSpan& run : marks.runs) array.push_back(Json::array({run.length, format_object(run.format)}));
    // Bytes in a link that are not valid UTF-8 are written as the replacement character, where the
    // library's default handler would throw.
    return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<RichText> marks_from_json(std::string_view text) {
    TextSource source(text);
    auto marks = read_marks(source);
    if (!marks) return std::nullopt;
    return std::move(*marks);
}

}  // namespace quillery
