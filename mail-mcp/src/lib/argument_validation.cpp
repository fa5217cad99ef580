/*
 * Walks the arguments of a tool call against the tool's schema and stops at the first mismatch.
 * Missing required names are looked for first; then each argument must be a known property and
 * pass the check for its type. Arrays send their elements back through the same type check, so
 * nested arrays are covered too. A schema without a known type rejects the value, whereas an
 * unusable length or item bound is ignored.
 */
#include "lib/argument_validation.h"

#include <cstdint>
#include <optional>
#include <string>

#include "core/unicode.h"
#include "core/utf8.h"
#include "lib/unicode_text.h"

namespace quillery::mcp {
namespace {

// A bound that applies only when it holds a non-negative integer.
std::optional<std::uint64_t> count_bound(const Json& schema, const char* key) {
    auto it = schema.find(key);
    if (it == schema.end() || !it->is_number_integer()) return std::nullopt;
    // Unsigned values are read first, because those above INT64_MAX would turn negative in the
    // signed read below. A bound of -1 or 2.5 counts as no bound.
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    auto value = it->get<std::int64_t>();
    if (value < 0) return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

std::optional<std::int64_t> int64_value(const Json& value) {
    // is_number_integer is also true for unsigned values, so the range test has to come first. A
    // number written as 5.0 is a float and gives no value.
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

bool check_string(const Json& value, const Json& schema) {
    if (!value.is_string()) return false;
    const auto& text = value.get_ref<const std::string&>();
    // The minimum counts trimmed text and the maximum the text as sent. Four characters made of
    // one letter and three outer spaces fail a minLength of 2, and also a maxLength of 3.
    if (auto min = count_bound(schema, "minLength"); min && utf8_char_count(unicode::trim(text)) < *min) return false;
    if (auto max = count_bound(schema, "maxLength"); max && utf8_char_count(text) > *max) return false;
    // The match is exact, and an empty enum rejects every string.
    if (auto it = schema.find("enum"); it != schema.end() && it->is_array()) {
        for (const auto& allowed : *it) {
            if (allowed.is_string() && allowed.get_ref<const std::string&>() == text) return true;
        }
        return false;
    }
    return true;
}

bool check_integer(const Json& value, const Json& schema) {
    auto number = int64_value(value);
    if (!number) return false;
    // Both bounds are required: a missing one is read as null, gives no value and rejects the
    // number. They are inclusive, so with 1 and 50 the value 50 passes and 51 fails.
    auto minimum = int64_value(schema.value("minimum", Json()));
    auto maximum = int64_value(schema.value("maximum", Json()));
    if (!minimum || !maximum) return false;
    return *number >= *minimum && *number <= *maximum;
}

bool check_array(const Json& value, const Json& schema) {
    if (!value.is_array()) return false;
    if (auto min = count_bound(schema, "minItems"); min && value.size() < *min) return false;
    if (auto max = count_bound(schema, "maxItems"); max && value.size() > *max) return false;
    auto items = schema.find("items");
    // Without an element schema even an empty array is rejected.
    if (items == schema.end()) return false;
    for (const auto& element : value) {
        if (!check_argument(element, *items)) return false;
    }
    return true;
}

}  // namespace

bool check_argument(const Json& value, const Json& schema) {
    if (!schema.is_object()) return false;
    auto type = schema.find("type");
    if (type == schema.end() || !type->is_string()) return false;
    const auto& name = type->get_ref<const std::string&>();
    if (name == "string") return check_string(value, schema);
    if (name == "integer") return check_integer(value, schema);
    if (name == "boolean") return value.is_boolean();
    if (name == "array") return check_array(value, schema);
    return false;
}

Result<void> validate_arguments(const Json& tool, const Json& arguments) {
    // The tool must carry inputSchema, required and properties, since at() throws when a key is
    // missing instead of returning a failure.
    const Json& schema = tool.at("inputSchema");
    for (const auto& name : schema.at("required")) {
        const auto& key = name.get_ref<const std::string&>();
        // Only the name's presence counts here. A required argument set to null gets past this and
        // is refused as invalid below.
        if (!arguments.contains(key)) return fail("Parametro obbligatorio mancante: " + key);
    }
    const Json& props = schema.at("properties");
    for (const auto& [key, value] : arguments.items()) {
        auto property = props.find(key);
        if (property == props.end()) return fail("Parametro sconosciuto: " + key);
        if (!check_argument(value, *property)) return fail("Parametro non valido: " + key);
    }
    return {};
}

}  // namespace quillery::mcp
