// The strict record reader behind json_form.h, shared by the record sources.
//
// A record is described once as a table of fields (key, presence, member);
// the same table drives reading from a parsed JSON value, reading from JSON
// text, and writing. Reading from text goes through `TextSource`, a pull
// parser that keeps key order, duplicate keys and byte positions, so that
// its errors carry " at line L column C".
#pragma once

#include <cstddef>
#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "models/store_time.h"

namespace quillery::json_form {

// An error text and, once known, its position in the text read (line 0:
// not positioned yet; errors from parsed values are never positioned).
struct ReadError {
    std::string text;
    std::size_t line = 0;
    std::size_t column = 0;

    Error to_error() const;
};

template <class T>
using Read = std::expected<T, ReadError>;

inline std::unexpected<ReadError> read_fail(std::string text) {
    return std::unexpected<ReadError>(ReadError{std::move(text)});
}
inline std::unexpected<ReadError> read_fail(ReadError error) {
    return std::unexpected<ReadError>(std::move(error));
}

// ---- error texts ----

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names);
// How a value found is named: "null", "boolean `true`", "integer `5`",
// "floating point `5.0`", "string \"x\"", "sequence", "map".
std::string describe(const Json& value);
std::string describe_string(std::string_view text);
// A float the way the error texts show it: shortest digits, no exponent,
// ".0" added to a whole number.
std::string float_text(double value);

// A JSON number as read: a non-negative integer, a negative integer, or a
// float (a fraction, an exponent, or an integer past the 64-bit ranges).
using Number = std::variant<std::uint64_t, std::int64_t, double>;
std::string describe(const Number& number);
std::optional<Number> number_of(const Json& value);

// The name of a numeric field's type in expectations.
template <class V>
constexpr std::string_view numeric_name() {
    if constexpr (std::is_same_v<V, std::int64_t>) return "i64";
    else if constexpr (std::is_same_v<V, std::uint16_t>) return "u16";
    else if constexpr (std::is_same_v<V, std::uint64_t>) return "u64";
    else {
        static_assert(std::is_same_v<V, double>, "no JSON form for this numeric type");
        return "f64";
    }
}

// The value of a number for a numeric field, or the error text: a float
// where an integer is wanted is an invalid type, an integer out of range an
// invalid value.
template <class V>
std::expected<V, std::string> number_as(const Number& number) {
    if constexpr (std::is_same_v<V, double>) {
        return std::visit([](auto n) { return static_cast<double>(n); }, number);
    } else {
        constexpr auto name = numeric_name<V>();
        if (std::holds_alternative<double>(number)) return std::unexpected(invalid_type(describe(number), name));
        if (const auto* negative = std::get_if<std::int64_t>(&number)) {
            if constexpr (std::is_signed_v<V>) return static_cast<V>(*negative);
            else return std::unexpected(invalid_value(describe(number), name));
        }
        const std::uint64_t n = std::get<std::uint64_t>(number);
        if constexpr (!std::is_same_v<V, std::uint64_t>) {
            if (n > static_cast<std::uint64_t>(std::numeric_limits<V>::max()))
                return std::unexpected(invalid_value(describe(number), name));
        }
        return static_cast<V>(n);
    }
}

inline constexpr std::string_view time_expectation = "an RFC 3339 formatted date and time string";

// ---- the text source ----

class TextSource {
public:
    explicit TextSource(std::string_view text) : text_(text) {}

    // Skips blanks, tabs, carriage returns and line feeds; the next byte.
    std::optional<char> peek_after_space();
    void eat() { ++index_; }

    // The error positioned at the last byte taken, or at the next byte.
    ReadError error_here(std::string text) const;
    ReadError error_at_next(std::string text) const;
    // Gives an error without a position the position of the last byte taken.
    ReadError located(ReadError error) const;

    // After the opening quote has been taken.
    Read<std::string> parse_string();
    // At "-" or a digit.
    Read<Number> parse_number();
    // The rest of "null", "true" or "false" after its first letter.
    Read<void> parse_ident(std::string_view rest);
    Read<void> parse_colon();
    // Validates and skips one value of any shape.
    Read<void> skip_value();
    // The invalid-type error for the value ahead; takes the value when it is
    // a scalar, as a reader that refuses it would.
    ReadError invalid_type_ahead(std::string_view expected);
    // Only blanks may follow the value.
    Read<void> finish();

    Read<void> enter();
    void leave() { ++depth_left_; }

    // Step to the next element of an array or key of an object; `first` is
    // true before the first one.
    Read<bool> next_element(bool& first);
    Read<std::optional<std::string>> next_key(bool& first);
    // The array's or object's closing bracket.
    Read<void> end_array();
    Read<void> end_object();

private:
    struct Position {
        std::size_t line;
        std::size_t column;
    };
    Position position_of(std::size_t index) const;
    Read<void> skip_string();
    Read<std::optional<char>> step_into_entry(bool& first, char closing, std::string_view eof,
                                              std::string_view comma_or_end);
    Read<std::uint32_t> parse_hex4();

    std::string_view text_;
    std::size_t index_ = 0;
    int depth_left_ = 128;
};

// ---- record and enumeration descriptions ----

enum class Presence { required, optional, defaulted };

template <class T>
struct Field {
    std::string_view key;
    Presence presence;
    Read<void> (*from_tree)(const Json&, T&);
    Read<void> (*from_text)(TextSource&, T&);
    Json (*write)(const T&);
};

// Specialised for each record with `name` and `fields()`, and for each
// enumeration with `names` (declaration order).
template <class T>
struct RecordForm;
template <class E>
struct EnumForm;

template <class T>
concept Record = requires { RecordForm<T>::name; };
template <class E>
concept Enumeration = std::is_enum_v<E> && requires { EnumForm<E>::names; };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};
template <class T>
struct is_vector : std::false_type {};
template <class T>
struct is_vector<std::vector<T>> : std::true_type {};

template <Enumeration E>
std::string_view enum_name(E value) {
    return EnumForm<E>::names[static_cast<std::size_t>(value)];
}
template <Enumeration E>
std::optional<E> enum_from_name(std::string_view name) {
    const auto& names = EnumForm<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}
template <Enumeration E>
Read<E> enum_named(std::string_view name) {
    if (auto value = enum_from_name<E>(name)) return *value;
    return read_fail(unknown_variant(name, EnumForm<E>::names));
}

template <class V>
Read<void> read_tree(const Json& value, V& out);
template <class V>
Read<void> read_text(TextSource& source, V& out);
template <class V>
Json write_value(const V& value);

template <class T>
struct MemberOf;
template <class C, class V>
struct MemberOf<V C::*> {
    using record = C;
    using value = V;
};

// One field of a record, bound to its member.
template <auto Member>
constexpr Field<typename MemberOf<decltype(Member)>::record> field(std::string_view key,
                                                                    Presence presence = Presence::required) {
    using C = typename MemberOf<decltype(Member)>::record;
    return Field<C>{
        key,
        presence,
        [](const Json& value, C& record) { return read_tree(value, record.*Member); },
        [](TextSource& source, C& record) { return read_text(source, record.*Member); },
        [](const C& record) { return write_value(record.*Member); },
    };
}

// ---- reading a record: what both sources share ----

// "struct Account with 17 elements"
std::string struct_with(std::string_view name, std::size_t count);

template <class T>
std::string struct_expectation() {
    return "struct " + std::string(RecordForm<T>::name);
}

template <class T>
std::optional<std::size_t> field_index(std::string_view key) {
    const auto fields = RecordForm<T>::fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].key == key) return i;
    return std::nullopt;
}

// After the last key: absent optionals stay absent, defaults stay, and the
// first required key not met fails.
template <class T>
Read<void> settle_missing(const std::vector<bool>& seen) {
    const auto fields = RecordForm<T>::fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (!seen[i] && fields[i].presence == Presence::required) return read_fail(missing_field(fields[i].key));
    return {};
}

// An array form that ended at element `index`: the fields from there on must
// all have defaults.
template <class T>
Read<void> settle_short_array(std::size_t index) {
    const auto fields = RecordForm<T>::fields();
    for (std::size_t i = index; i < fields.size(); ++i) {
        if (fields[i].presence != Presence::defaulted)
            return read_fail(
                invalid_length(i, struct_with(RecordForm<T>::name, fields.size())));
    }
    return {};
}

// ---- reading from a parsed value ----

template <class T>
Read<void> read_record_tree(const Json& value, T& out) {
    const auto fields = RecordForm<T>::fields();
    if (value.is_object()) {
        std::vector<bool> seen(fields.size(), false);
        for (auto it = value.begin(); it != value.end(); ++it) {
            auto index = field_index<T>(it.key());
            if (!index) continue;
            if (seen[*index]) return read_fail(duplicate_field(fields[*index].key));
            if (auto read = fields[*index].from_tree(it.value(), out); !read) return read;
            seen[*index] = true;
        }
        return settle_missing<T>(seen);
    }
    if (value.is_array()) {
        const std::size_t count = value.size();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i >= count) return settle_short_array<T>(i);
            if (auto read = fields[i].from_tree(value[i], out); !read) return read;
        }
        if (count > fields.size()) return read_fail(invalid_length(count, "fewer elements in array"));
        return {};
    }
    return read_fail(invalid_type(describe(value), struct_expectation<T>()));
}

template <Enumeration E>
Read<void> read_enum_tree(const Json& value, E& out) {
    if (value.is_string()) {
        auto named = enum_named<E>(value.get_ref<const std::string&>());
        if (!named) return read_fail(named.error());
        out = *named;
        return {};
    }
    if (value.is_object()) {
        if (value.size() != 1) return read_fail(invalid_value("map", "map with a single key"));
        auto entry = value.begin();
        auto named = enum_named<E>(entry.key());
        if (!named) return read_fail(named.error());
        if (!entry.value().is_null()) return read_fail(invalid_type(describe(entry.value()), "unit variant"));
        out = *named;
        return {};
    }
    return read_fail(invalid_type(describe(value), "string or map"));
}

template <class V>
Read<void> read_tree(const Json& value, V& out) {
    if constexpr (is_optional<V>::value) {
        if (value.is_null()) {
            out.reset();
            return {};
        }
        typename V::value_type inner{};
        if (auto read = read_tree(value, inner); !read) return read;
        out = std::move(inner);
        return {};
    } else if constexpr (is_vector<V>::value || std::is_same_v<V, std::set<std::string>>) {
        if (!value.is_array()) return read_fail(invalid_type(describe(value), "a sequence"));
        V list;
        for (const Json& element : value) {
            typename V::value_type item{};
            if (auto read = read_tree(element, item); !read) return read;
            if constexpr (is_vector<V>::value) {
                list.push_back(std::move(item));
            } else {
                list.insert(std::move(item));
            }
        }
        out = std::move(list);
        return {};
    } else if constexpr (std::is_same_v<V, std::string>) {
        if (!value.is_string()) return read_fail(invalid_type(describe(value), "a string"));
        out = value.get_ref<const std::string&>();
        return {};
    } else if constexpr (std::is_same_v<V, bool>) {
        if (!value.is_boolean()) return read_fail(invalid_type(describe(value), "a boolean"));
        out = value.get<bool>();
        return {};
    } else if constexpr (std::is_arithmetic_v<V>) {
        auto number = number_of(value);
        if (!number) return read_fail(invalid_type(describe(value), numeric_name<V>()));
        auto converted = number_as<V>(*number);
        if (!converted) return read_fail(converted.error());
        out = *converted;
        return {};
    } else if constexpr (std::is_same_v<V, UtcTime>) {
        if (!value.is_string()) return read_fail(invalid_type(describe(value), time_expectation));
        auto moment = parse_json_time(value.get_ref<const std::string&>());
        if (!moment) return read_fail(moment.error().message());
        out = *moment;
        return {};
    } else if constexpr (Enumeration<V>) {
        return read_enum_tree(value, out);
    } else {
        static_assert(Record<V>, "no JSON form for this type");
        return read_record_tree(value, out);
    }
}

// ---- reading from text ----

// Errors the record itself raises (missing, duplicate, length) take the
// position reached once the closing bracket has been looked for.
template <class T>
Read<void> read_record_text(TextSource& source, T& out) {
    const auto fields = RecordForm<T>::fields();
    auto next = source.peek_after_space();
    if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
    if (*next == '{') {
        source.eat();
        if (auto entered = source.enter(); !entered) return entered;
        Read<void> read = [&]() -> Read<void> {
            std::vector<bool> seen(fields.size(), false);
            bool first = true;
            for (;;) {
                auto key = source.next_key(first);
                if (!key) return read_fail(key.error());
                if (!*key) return settle_missing<T>(seen);
                auto index = field_index<T>(**key);
                if (index && seen[*index]) return read_fail(duplicate_field(fields[*index].key));
                if (auto colon = source.parse_colon(); !colon) return colon;
                if (!index) {
                    if (auto skipped = source.skip_value(); !skipped) return skipped;
                    continue;
                }
                if (auto field_read = fields[*index].from_text(source, out); !field_read) return field_read;
                seen[*index] = true;
            }
        }();
        source.leave();
        auto closed = source.end_object();
        if (!read) return read_fail(source.located(read.error()));
        return closed;
    }
    if (*next == '[') {
        source.eat();
        if (auto entered = source.enter(); !entered) return entered;
        Read<void> read = [&]() -> Read<void> {
            bool first = true;
            for (std::size_t i = 0; i < fields.size(); ++i) {
                auto more = source.next_element(first);
                if (!more) return read_fail(more.error());
                if (!*more) return settle_short_array<T>(i);
                if (auto field_read = fields[i].from_text(source, out); !field_read) return field_read;
            }
            return {};
        }();
        source.leave();
        auto closed = source.end_array();
        if (!read) return read_fail(source.located(read.error()));
        return closed;
    }
    return read_fail(source.invalid_type_ahead(struct_expectation<T>()));
}

// From text an enumeration is a string or an object {"name":null}; any
// other shape is a syntax error.
template <Enumeration E>
Read<void> read_enum_text(TextSource& source, E& out) {
    auto next = source.peek_after_space();
    if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
    auto read_name = [&]() -> Read<E> {
        auto ahead = source.peek_after_space();
        if (!ahead) return read_fail(source.error_at_next("EOF while parsing a value"));
        if (*ahead != '"') return read_fail(source.invalid_type_ahead("variant identifier"));
        source.eat();
        auto name = source.parse_string();
        if (!name) return read_fail(name.error());
        auto named = enum_named<E>(*name);
        if (!named) return read_fail(source.located(named.error()));
        return named;
    };
    if (*next == '"') {
        auto named = read_name();
        if (!named) return read_fail(named.error());
        out = *named;
        return {};
    }
    if (*next != '{') return read_fail(source.error_at_next("expected value"));
    source.eat();
    if (auto entered = source.enter(); !entered) return entered;
    Read<E> named = read_name();
    Read<void> unit = [&]() -> Read<void> {
        if (!named) return read_fail(named.error());
        if (auto colon = source.parse_colon(); !colon) return colon;
        auto ahead = source.peek_after_space();
        if (ahead == 'n') {
            source.eat();
            return source.parse_ident("ull");
        }
        if (!ahead) return read_fail(source.error_at_next("EOF while parsing a value"));
        return read_fail(source.invalid_type_ahead("unit"));
    }();
    source.leave();
    if (!unit) return unit;
    auto closing = source.peek_after_space();
    if (!closing) return read_fail(source.error_here("EOF while parsing an object"));
    if (*closing != '}') return read_fail(source.error_here("expected value"));
    source.eat();
    out = *named;
    return {};
}

template <class V>
Read<void> read_text(TextSource& source, V& out) {
    if constexpr (is_optional<V>::value) {
        if (source.peek_after_space() == 'n') {
            source.eat();
            if (auto null = source.parse_ident("ull"); !null) return null;
            out.reset();
            return {};
        }
        typename V::value_type inner{};
        if (auto read = read_text(source, inner); !read) return read;
        out = std::move(inner);
        return {};
    } else if constexpr (is_vector<V>::value || std::is_same_v<V, std::set<std::string>>) {
        auto next = source.peek_after_space();
        if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
        if (*next != '[') return read_fail(source.invalid_type_ahead("a sequence"));
        source.eat();
        if (auto entered = source.enter(); !entered) return entered;
        V list;
        Read<void> read = [&]() -> Read<void> {
            bool first = true;
            for (;;) {
                auto more = source.next_element(first);
                if (!more) return read_fail(more.error());
                if (!*more) return {};
                typename V::value_type item{};
                if (auto item_read = read_text(source, item); !item_read) return item_read;
                if constexpr (is_vector<V>::value) {
                    list.push_back(std::move(item));
                } else {
                    list.insert(std::move(item));
                }
            }
        }();
        source.leave();
        auto closed = source.end_array();
        if (!read) return read_fail(source.located(read.error()));
        if (!closed) return closed;
        out = std::move(list);
        return {};
    } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, UtcTime>) {
        constexpr std::string_view expected = std::is_same_v<V, std::string> ? "a string" : time_expectation;
        auto next = source.peek_after_space();
        if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
        if (*next != '"') return read_fail(source.invalid_type_ahead(expected));
        source.eat();
        auto text = source.parse_string();
        if (!text) return read_fail(text.error());
        if constexpr (std::is_same_v<V, std::string>) {
            out = std::move(*text);
        } else {
            auto moment = parse_json_time(*text);
            if (!moment) return read_fail(source.located(ReadError{moment.error().message()}));
            out = *moment;
        }
        return {};
    } else if constexpr (std::is_same_v<V, bool>) {
        auto next = source.peek_after_space();
        if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
        if (*next == 't' || *next == 'f') {
            source.eat();
            if (auto ident = source.parse_ident(*next == 't' ? "rue" : "alse"); !ident) return ident;
            out = *next == 't';
            return {};
        }
        return read_fail(source.invalid_type_ahead("a boolean"));
    } else if constexpr (std::is_arithmetic_v<V>) {
        auto next = source.peek_after_space();
        if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
        if (*next != '-' && (*next < '0' || *next > '9'))
            return read_fail(source.invalid_type_ahead(numeric_name<V>()));
        auto number = source.parse_number();
        if (!number) return read_fail(number.error());
        auto converted = number_as<V>(*number);
        if (!converted) return read_fail(source.located(ReadError{converted.error()}));
        out = *converted;
        return {};
    } else if constexpr (Enumeration<V>) {
        return read_enum_text(source, out);
    } else {
        static_assert(Record<V>, "no JSON form for this type");
        return read_record_text(source, out);
    }
}

// ---- writing ----

template <class T>
Json write_record(const T& record) {
    Json object = Json::object();
    for (const auto& f : RecordForm<T>::fields()) object[std::string(f.key)] = f.write(record);
    return object;
}

template <class V>
Json write_value(const V& value) {
    if constexpr (is_optional<V>::value) {
        return value ? write_value(*value) : Json(nullptr);
    } else if constexpr (is_vector<V>::value || std::is_same_v<V, std::set<std::string>>) {
        Json array = Json::array();
        for (const auto& item : value) array.push_back(write_value(item));
        return array;
    } else if constexpr (std::is_same_v<V, double>) {
        return std::isfinite(value) ? Json(value) : Json(nullptr);
    } else if constexpr (std::is_same_v<V, UtcTime>) {
        return Json(format_json_time(value));
    } else if constexpr (Enumeration<V>) {
        return Json(std::string(enum_name(value)));
    } else if constexpr (Record<V>) {
        return write_record(value);
    } else {
        return Json(value);
    }
}

// ---- whole reads ----

template <class V>
Result<V> read_value_tree(const Json& value) {
    V out{};
    if (auto read = read_tree(value, out); !read) return fail(read.error().to_error());
    return out;
}

template <class V>
Result<V> read_value_text(std::string_view text) {
    TextSource source(text);
    V out{};
    auto read = read_text(source, out);
    if (read) read = source.finish();
    if (!read) return fail(read.error().to_error());
    return out;
}

}  // namespace quillery::json_form
