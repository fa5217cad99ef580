/*
 * Converts the settings record to and from JSON text, driven by one table that ties each key to a
 * member of the record. Reading parses the text, starts from the defaults and overwrites the
 * members whose values are given, by key for an object or by position for an array. Writing walks
 * the same table in order. In both directions the member's type picks the overload that handles
 * the value, so a new setting of a known type needs only its field and its table entry. Failures
 * while reading come back as error results, and no partly filled record is returned.
 */
#include "store/preferences.h"

#include "core/json.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <variant>

namespace quillery {

namespace {

// The texts of an enumeration, indexed by the enumerator's numeric value. Reading casts the index
// found to the enumerator and writing uses the enumerator as the index, so both lists must keep
// the same order: "dark" is at index 2 and Appearance::dark is 2. Swapping two entries on one side
// alone would silently change what stored files mean.
template <class E>
struct EnumTexts;
template <>
struct EnumTexts<Appearance> {
    static constexpr std::array<std::string_view, 3> texts{"system", "light", "dark"};
};
template <>
struct EnumTexts<AccentColor> {
    static constexpr std::array<std::string_view, 6> texts{"blue", "indigo", "violet", "teal", "orange", "graphite"};
};
template <>
struct EnumTexts<StartScreen> {
    static constexpr std::array<std::string_view, 3> texts{"home", "inbox", "tasks"};
};
template <>
struct EnumTexts<RemoteImages> {
    static constexpr std::array<std::string_view, 2> texts{"ask", "always"};
};
template <>
struct EnumTexts<AiLength> {
    // The file says "short"; the enumerator carries an underscore because short is a C++ keyword.
    static constexpr std::array<std::string_view, 3> texts{"short", "balanced", "detailed"};
};
template <>
struct EnumTexts<AiCreativity> {
    static constexpr std::array<std::string_view, 3> texts{"precise", "balanced", "creative"};
};
template <>
struct EnumTexts<UpdatesChannel> {
    static constexpr std::array<std::string_view, 2> texts{"stable", "beta"};
};

using P = Preferences;
using Field = std::variant<bool P::*, std::uint32_t P::*, std::int32_t P::*, std::uint8_t P::*, float P::*,
                           std::string P::*, std::vector<std::string> P::*, std::optional<std::string> P::*,
                           Appearance P::*, AccentColor P::*, StartScreen P::*, RemoteImages P::*, AiLength P::*,
                           AiCreativity P::*, UpdatesChannel P::*>;

// The variant holds a pointer to member, so one table can cover fields of different types and
// std::visit recovers the exact type.
struct Key {
    std::string_view name;
    Field field;
};

// The order here is part of the format: it sets the order of the written keys and the meaning of
// each position in the array form. An entry inserted in the middle shifts every later array value
// by one. The size must be raised with each addition; if it exceeded the entries, the surplus ones
// would have an empty name and a null member pointer.
const std::array<Key, 42> kKeys{{
    {"appearance", &P::appearance},
    {"accent", &P::accent},
    {"language", &P::language},
    {"notificationsEnabled", &P::notifications_enabled},
    {"remoteImagesEnabled", &P::remote_images_enabled},
    {"launchAtLogin", &P::launch_at_login},
    {"startScreen", &P::start_screen},
    {"syncMinutes", &P::sync_minutes},
    {"dockBadge", &P::dock_badge},
    {"menuBarIcon", &P::menu_bar_icon},
    {"notifySound", &P::notify_sound},
    {"notifyPreview", &P::notify_preview},
    {"notifyMutedAccounts", &P::notify_muted_accounts},
    {"accessBanner", &P::access_banner},
    {"markReadDelay", &P::mark_read_delay},
    {"remoteImages", &P::remote_images},
    {"messageZoom", &P::message_zoom},
    {"previewLines", &P::preview_lines},
    {"showSenderIcons", &P::show_sender_icons},
    {"awaitingReplyDays", &P::awaiting_reply_days},
    {"sidebarWidth", &P::sidebar_width},
    {"listWidth", &P::list_width},
    {"defaultAccount", &P::default_account},
    {"checkAttachments", &P::check_attachments},
    {"checkSubject", &P::check_subject},
    {"quoteOriginal", &P::quote_original},
    {"undoSendSeconds", &P::undo_send_seconds},
    {"aiEnabled", &P::ai_enabled},
    {"aiSummaries", &P::ai_summaries},
    {"aiWriting", &P::ai_writing},
    {"aiAsk", &P::ai_ask},
    {"aiUseStyle", &P::ai_use_style},
    {"aiLength", &P::ai_length},
    {"aiLanguage", &P::ai_language},
    {"aiCreativity", &P::ai_creativity},
    {"aiCustomInstructions", &P::ai_custom_instructions},
    {"tasksAutoExtract", &P::tasks_auto_extract},
    {"labelsAutoCatalogue", &P::labels_auto_catalogue},
    {"mcpEndpoint", &P::mcp_endpoint},
    {"updatesChannel", &P::updates_channel},
    {"updatesAutomatic", &P::updates_automatic},
    {"dismissedNotices", &P::dismissed_notices},
}};

// ---- reading -------------------------------------------------------------

Error type_error(std::string_view key, std::string_view expected, const Json& value) {
    // Names the type of the value found, not its content.
    return Error(fmt::format("invalid type: {}, expected {} for key `{}`", value.type_name(), expected, key));
}

// Converting a double outside the range of float is undefined in C++, so the limits are tested
// first: 1e39 becomes the largest float, about 3.4e38. NaN compares false with both limits and
// needs its own test; it becomes 0.
float clamp_to_float(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (std::isnan(value)) return 0.0f;
    if (value > kMax) return std::numeric_limits<float>::max();
    if (value < -kMax) return std::numeric_limits<float>::lowest();
    return static_cast<float>(value);
}

template <class Int>
Result<void> read_integer(std::string_view key, const Json& value, Int& out) {
    // Tested first because the reader's is_number_integer is also true for unsigned numbers. Here
    // 300 for an std::uint8_t exceeds 255 and falls through to the range error.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            out = static_cast<Int>(number);
            return {};
        }
    } else if (value.is_number_integer()) {
        // Negative numbers from the text arrive here: -1 for an std::uint32_t is below the minimum
        // of 0 and is refused rather than wrapped. The casts of the limits hold for types up to 32
        // bits; the maximum of an unsigned 64-bit type would not fit in std::int64_t.
        const auto number = value.get<std::int64_t>();
        if (number >= static_cast<std::int64_t>(std::numeric_limits<Int>::min()) &&
            number <= static_cast<std::int64_t>(std::numeric_limits<Int>::max())) {
            out = static_cast<Int>(number);
            return {};
        }
    } else {
        // A number with a fraction part also ends here, even 5.0, since the reader stores it as a
        // real.
        return fail(type_error(key, "an integer", value));
    }
    return fail(fmt::format("invalid value: {}, out of range for key `{}`", value.dump(), key));
}

Result<void> read_value(std::string_view key, const Json& value, bool& out) {
    if (!value.is_boolean()) return fail(type_error(key, "a boolean", value));
    out = value.get<bool>();
    return {};
}
Result<void> read_value(std::string_view key, const Json& value, std::uint32_t& out) {
    return read_integer(key, value, out);
}
Result<void> read_value(std::string_view key, const Json& value, std::int32_t& out) {
    return read_integer(key, value, out);
}
Result<void> read_value(std::string_view key, const Json& value, std::uint8_t& out) {
    return read_integer(key, value, out);
}
Result<void> read_value(std::string_view key, const Json& value, float& out) {
    if (!value.is_number()) return fail(type_error(key, "a number", value));
    // Integers are accepted too, so 260 reads as 260.0.
    out = clamp_to_float(value.get<double>());
    return {};
}
Result<void> read_value(std::string_view key, const Json& value, std::string& out) {
    if (!value.is_string()) return fail(type_error(key, "a string", value));
    out = value.get<std::string>();
    return {};
}
Result<void> read_value(std::string_view key, const Json& value, std::vector<std::string>& out) {
    if (!value.is_array()) return fail(type_error(key, "an array of strings", value));
    // Gathered apart from the target, so a wrong item halfway through leaves the member as it was.
    std::vector<std::string> items;
    for (const Json& item : value) {
        if (!item.is_string()) return fail(type_error(key, "a string", item));
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
    return {};
}
Result<void> read_value(std::string_view key, const Json& value, std::optional<std::string>& out) {
    // An explicit null clears the member.
    if (value.is_null()) {
        out.reset();
        return {};
    }
    if (!value.is_string()) return fail(type_error(key, "a string or null", value));
    out = value.get<std::string>();
    return {};
}
// Taken by the enumerations only, since the plain overloads above win for their own types. A type
// without an EnumTexts specialization does not compile.
template <class E>
Result<void> read_value(std::string_view key, const Json& value, E& out) {
    const Json* text = &value;
    Json name;
    // A variant may also be given as an object whose single key is its name and whose value is
    // null: {"dark":null} reads like "dark". Any other object fails the string test below, and the
    // error then describes the value as given.
    if (value.is_object() && value.size() == 1 && value.begin().value().is_null()) {
        name = value.begin().key();
        text = &name;
    }
    if (!text->is_string()) return fail(type_error(key, "a string", value));
    const auto& texts = EnumTexts<E>::texts;
    const std::string given = text->get<std::string>();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (given == texts[i]) {
            out = static_cast<E>(i);
            return {};
        }
    }
    std::string expected;
    for (std::string_view each : texts) expected += fmt::format("{}`{}`", expected.empty() ? "" : ", ", each);
    return fail(fmt::format("unknown variant `{}`, expected one of {} for key `{}`", given, expected, key));
}

// The record is changed only through the selected member; on failure the caller drops the whole
// record.
Result<void> read_key(const Key& key, const Json& value, Preferences& out) {
    return std::visit([&](auto member) { return read_value(key.name, value, out.*member); }, key.field);
}

// Thrown from inside the parser callback to stop the parse at once. It is not derived from
// Json::exception, so it has a catch clause of its own.
struct DuplicateKey {
    std::string key;
};

// The JSON reader's own message without its exception tag.
std::string reader_message(const std::exception& error) {
    std::string_view text = error.what();
    // For example "[json.exception.parse_error.101] parse error" becomes "parse error". A message
    // without the tag or its closing bracket is kept whole.
    if (text.starts_with("[json.exception.")) {
        if (const auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
    }
    return std::string(text);
}

// ---- writing -------------------------------------------------------------

std::string json_string(std::string_view text) {
    // Written on one line with non-ASCII characters left as they are. Invalid UTF-8 is replaced by
    // U+FFFD; the default handler would throw instead.
    return Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string write_value(bool value) { return value ? "true" : "false"; }
std::string write_value(std::uint32_t value) { return fmt::format("{}", value); }
std::string write_value(std::int32_t value) { return fmt::format("{}", value); }
std::string write_value(std::uint8_t value) { return fmt::format("{}", static_cast<unsigned>(value)); }
// Clamping first keeps infinities and NaN out of the text, as JSON has no form for them.
std::string write_value(float value) {
    // Shortest text that reads back as the same single-precision value.
    std::string text = fmt::format("{}", clamp_to_float(static_cast<double>(value)));
    // A whole number formats without a point, so 260 becomes "260.0" and stays a real in the file.
    // Text with an exponent is already a real.
    if (text.find_first_of(".eE") == std::string::npos) text += ".0";
    return text;
}
std::string write_value(const std::string& value) { return json_string(value); }
std::string write_value(const std::optional<std::string>& value) { return value ? json_string(*value) : "null"; }
std::string write_value(const std::vector<std::string>& values) {
    // Items stand one per line at four blanks and the closing bracket at two, to line up under a
    // key of the outer object.
    if (values.empty()) return "[]";
    std::string text = "[\n";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += "    " + json_string(values[i]) + (i + 1 < values.size() ? ",\n" : "\n");
    return text + "  ]";
}
template <class E>
std::string write_value(E value) {
    // A value outside the table makes at() throw std::out_of_range rather than read past the end.
    return json_string(EnumTexts<E>::texts.at(static_cast<std::size_t>(value)));
}

}  // namespace

Preferences default_preferences() { return Preferences{}; }

Result<Preferences> preferences_from_json(std::string_view text) {
    // Only the four blanks JSON allows are skipped. Empty text and text of blanks alone both give
    // npos and fail here.
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return fail("EOF while parsing a value at line 1 column 0");
    const char opening = text[start];
    if (opening != '{' && opening != '[')
        return fail(fmt::format("expected an object or an array at offset {}", start));

    std::set<std::string, std::less<>> seen;
    Json parsed;
    try {
        const Json::parser_callback_t refuse_repeats = [&](int depth, Json::parse_event_t event, Json& value) {
            // Depth 1 is the outer object, so only its keys are checked. Without this the parser
            // would quietly keep one of the repeated values. Unknown keys count as well:
            // {"x":1,"x":2} is refused.
            if (opening == '{' && depth == 1 && event == Json::parse_event_t::key &&
                !seen.insert(value.get<std::string>()).second)
                throw DuplicateKey{value.get<std::string>()};
            return true;
        };
        // Positions in the reader's messages count from the first character that is not blank,
        // because the leading blanks are cut off.
        parsed = Json::parse(text.substr(start), refuse_repeats);
    } catch (const DuplicateKey& repeated) {
        return fail(fmt::format("duplicate field `{}`", repeated.key));
    } catch (const Json::exception& error) {
        return fail(reader_message(error));
    }

    // Keys or positions the text lacks keep these values.
    Preferences preferences = default_preferences();
    if (parsed.is_array()) {
        // A shorter array is accepted: ["dark"] sets the appearance and leaves the other 41 fields
        // at their defaults. With 43 elements the index would run past the table, hence the
        // refusal.
        if (parsed.size() > kKeys.size())
            return fail(fmt::format("invalid length {}, expected at most {} elements", parsed.size(), kKeys.size()));
        for (std::size_t i = 0; i < parsed.size(); ++i)
            if (auto read = read_key(kKeys[i], parsed[i], preferences); !read) return fail(read.error());
        return preferences;
    }
    for (const auto& [name, value] : parsed.items()) {
        // A name that matches no entry is passed over without an error. The record has no place
        // for it, so it is gone once the record is written back.
        for (const Key& key : kKeys) {
            if (key.name != name) continue;
            if (auto read = read_key(key, value, preferences); !read) return fail(read.error());
            break;
        }
    }
    return preferences;
}

// Defaults are written out like any other value, so the text holds all 42 keys. The comma is left
// off the last entry, as JSON allows none before the closing brace.
std::string preferences_to_json(const Preferences& preferences) {
    std::string text = "{\n";
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        const Key& key = kKeys[i];
        const std::string value =
            std::visit([&](auto member) { return write_value(preferences.*member); }, key.field);
        text += fmt::format("  \"{}\": {}{}\n", key.name, value, i + 1 < kKeys.size() ? "," : "");
    }
    return text + "}";
}

}  // namespace quillery
