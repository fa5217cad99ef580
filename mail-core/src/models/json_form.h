// The one JSON form of every record, and its strict reader.
//
// API, the same for every record type T of the models headers:
//   Json to_json(const T&)                       compact object form, keys in field order
//   std::string to_json_text(const T&)           the same as compact text
//   Result<T> from_json<T>(const Json&)          object form or array form
//   Result<T> from_json_text<T>(std::string_view) exactly one JSON value in the text
// and for lists of records (message recipients, attachments, saved filters):
//   list_to_json, list_to_json_text, list_from_json<T>, list_from_json_text<T>.
//
// Reading is strict: keys are exact, unknown keys are skipped, a key given
// twice fails, missing keys take only the defaults the record declares.
// Error texts are fixed, for example "missing field `email`",
// "invalid type: null, expected a string", "invalid length 16, expected
// struct Account with 17 elements", "unknown variant `Gmail`, expected one
// of `aruba`, ...". Errors read from text end in " at line L column C".
// The numeric types are named "i64", "u16", "u64" and "f64" in expectations.
//
// Enumerations: std::string_view to_string(E) and
// std::optional<E> parse_<snake_name>(std::string_view) beside each enum.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace quillery {

// Explicitly specialised in the records' sources for every record type.
template <class T>
Result<T> from_json(const Json& value);
template <class T>
Result<T> from_json_text(std::string_view text);

// Compact text of a JSON value (no blank or line break between tokens).
// Ill-formed UTF-8 in a string is written as U+FFFD instead of failing.
std::string compact_json_text(const Json& value);

template <class T>
std::string to_json_text(const T& record) {
    return compact_json_text(to_json(record));
}

// Lists of records: a JSON array whose every element reads as T; one element
// that fails fails the whole list. Defined for every record type.
template <class T>
Result<std::vector<T>> list_from_json(const Json& value);
template <class T>
Result<std::vector<T>> list_from_json_text(std::string_view text);

template <class T>
Json list_to_json(const std::vector<T>& records) {
    Json array = Json::array();
    for (const T& record : records) array.push_back(to_json(record));
    return array;
}
template <class T>
std::string list_to_json_text(const std::vector<T>& records) {
    return compact_json_text(list_to_json(records));
}

}  // namespace quillery
