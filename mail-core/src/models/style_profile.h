// The writing style learnt from the user's sent mail, the text of the
// `style.profile` setting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "models/json_form.h"
#include "models/store_time.h"

namespace quillery {

// The form of address: informal "tu", formal "Lei", both, or no sign.
enum class StyleRegister { tu, lei, mixed, unknown };

std::string_view to_string(StyleRegister value);
std::optional<StyleRegister> parse_style_register(std::string_view name);

struct PhraseCount {
    std::string text;
    std::uint64_t count = 0;

    bool operator==(const PhraseCount&) const = default;
};

struct ContactStyle {
    std::string address;  // lower case
    std::optional<std::string> name;
    std::uint64_t messageCount = 0;
    std::optional<std::string> greeting;
    std::optional<std::string> closing;
    StyleRegister register_ = StyleRegister::unknown;  // JSON key "register"
    UtcTime lastSent{};

    bool operator==(const ContactStyle&) const = default;
};

struct WritingStyleProfile {
    std::uint64_t analyzedCount = 0;
    UtcTime analyzedAt{};
    std::string language = "it";
    std::uint64_t averageWords = 0;
    std::uint64_t medianWords = 0;
    double averageSentenceWords = 0.0;
    double exclamationRate = 0.0;
    double questionRate = 0.0;
    double emojiRate = 0.0;
    double leiShare = 0.0;
    StyleRegister overallRegister = StyleRegister::unknown;
    std::vector<PhraseCount> topGreetings;
    std::vector<PhraseCount> topClosings;
    std::optional<std::string> signOffName;
    std::vector<PhraseCount> commonPhrases;
    std::vector<ContactStyle> contacts;
    std::vector<std::string> samples;
    std::optional<std::string> aiSummary;

    bool operator==(const WritingStyleProfile&) const = default;
};

// The setting's text: exactly one JSON value, object or array form.
Result<WritingStyleProfile> parse_writing_style_profile(std::string_view text);
// Compact object text with all 18 keys.
std::string serialize_writing_style_profile(const WritingStyleProfile& profile);

Json to_json(const PhraseCount& phrase);
Json to_json(const ContactStyle& contact);
Json to_json(const WritingStyleProfile& profile);
template <>
Result<PhraseCount> from_json<PhraseCount>(const Json& value);
template <>
Result<PhraseCount> from_json_text<PhraseCount>(std::string_view text);
template <>
Result<ContactStyle> from_json<ContactStyle>(const Json& value);
template <>
Result<ContactStyle> from_json_text<ContactStyle>(std::string_view text);
template <>
Result<WritingStyleProfile> from_json<WritingStyleProfile>(const Json& value);
template <>
Result<WritingStyleProfile> from_json_text<WritingStyleProfile>(std::string_view text);

}  // namespace quillery
