/*
 * Fixes the JSON text of the preferences and the rules for reading it back, without touching a
 * file. The defaults are compared byte for byte and chosen values by fragments of the text.
 * Reading accepts an object, where missing keys take their defaults, or an array whose entries go
 * by position. One bad value rejects the whole text, and values at the edges must survive writing
 * and reading again.
 */
#include "store/preferences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace quillery {
namespace {

// The layout is part of the contract: two spaces of indent, an empty list on one line, whole reals
// with ".0", an absent account as null and no line break at the end.
constexpr const char* kDefaultsText = R"({
  "appearance": "system",
  "accent": "blue",
  "language": "it",
  "notificationsEnabled": true,
  "remoteImagesEnabled": false,
  "launchAtLogin": false,
  "startScreen": "home",
  "syncMinutes": 5,
  "dockBadge": true,
  "menuBarIcon": true,
  "notifySound": true,
  "notifyPreview": true,
  "notifyMutedAccounts": [],
  "accessBanner": true,
  "markReadDelay": 0,
  "remoteImages": "ask",
  "messageZoom": 1.0,
  "previewLines": 2,
  "showSenderIcons": true,
  "awaitingReplyDays": 7,
  "sidebarWidth": 260.0,
  "listWidth": 380.0,
  "defaultAccount": null,
  "checkAttachments": true,
  "checkSubject": true,
  "quoteOriginal": true,
  "undoSendSeconds": 5,
  "aiEnabled": true,
  "aiSummaries": true,
  "aiWriting": true,
  "aiAsk": true,
  "aiUseStyle": true,
  "aiLength": "balanced",
  "aiLanguage": "",
  "aiCreativity": "balanced",
  "aiCustomInstructions": "",
  "tasksAutoExtract": true,
  "labelsAutoCatalogue": false,
  "mcpEndpoint": "",
  "updatesChannel": "stable",
  "updatesAutomatic": true,
  "dismissedNotices": []
})";

TEST(PreferencesJson, DefaultsAreWrittenByteForByte) {
    const std::string text = preferences_to_json(default_preferences());
    EXPECT_EQ(text, kDefaultsText);
    // 42 keys plus the two brace lines make 44 lines, hence 43 line breaks between them. A new key
    // changes this number and the text above.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 43);
}

TEST(PreferencesJson, ListsRealsAndTextsAreWrittenInTheirLayout) {
    Preferences p;
    // The float nearest to 1.15 is about 1.14999998. The writer must print the shortest text that
    // gives the same float, not the digits of the widened double.
    p.message_zoom = 1.15f;
    p.mark_read_delay = -1;
    p.default_account = "acc-1";
    p.dismissed_notices = {"home.hideAIBanner", "b"};
    // Quote, backslash, line break and tab are escaped, while the accented letter stays as plain
    // UTF-8.
    p.ai_custom_instructions = "say \"ciao\"\\\n\tè";
    p.accent = AccentColor::graphite;
    p.ai_length = AiLength::short_;
    const std::string text = preferences_to_json(p);
    EXPECT_NE(text.find("\n  \"messageZoom\": 1.15,\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \"markReadDelay\": -1,\n"), std::string::npos);
    EXPECT_NE(text.find("\n  \"defaultAccount\": \"acc-1\",\n"), std::string::npos);
    // The fragment ends with the closing brace, so it also shows that the last key has no comma.
    EXPECT_NE(text.find("\n  \"dismissedNotices\": [\n    \"home.hideAIBanner\",\n    \"b\"\n  ]\n}"),
              std::string::npos);
    EXPECT_NE(text.find(R"("aiCustomInstructions": "say \"ciao\"\\\n\tè",)"), std::string::npos);
    EXPECT_NE(text.find("\"aiLength\": \"short\""), std::string::npos);
    auto back = preferences_from_json(text);
    ASSERT_TRUE(back) << back.error().full();
    EXPECT_EQ(*back, p);
}

// Unknown keys are skipped along with whatever is nested in them, and an empty array is as good as
// an empty object.
TEST(PreferencesJson, ObjectsWithoutKnownKeysReadAsDefaults) {
    for (const char* text : {"{}", " \r\n\t{ }  \n", R"({"unknown": {"nested": [1, {"a": null}]}, "x": 3})", "[]"}) {
        auto read = preferences_from_json(text);
        ASSERT_TRUE(read) << text << ": " << read.error().full();
        EXPECT_EQ(*read, default_preferences()) << text;
    }
}

// A whole number is accepted for a real, and a choice may be given as an object with its name as
// key and null as value. Zero sync minutes stays zero and is not replaced by the default of 5.
TEST(PreferencesJson, ValuesAreReadByTheirKeysRules) {
    auto read = preferences_from_json(
        R"({"syncMinutes": 0, "previewLines": 3, "messageZoom": 2, "markReadDelay": -1,
            "accent": {"teal": null}, "defaultAccount": null, "notifyMutedAccounts": ["a", "b"]})");
    ASSERT_TRUE(read) << read.error().full();
    EXPECT_EQ(read->sync_minutes, 0u);
    EXPECT_EQ(read->preview_lines, 3);
    EXPECT_EQ(read->message_zoom, 2.0f);
    EXPECT_EQ(read->mark_read_delay, -1);
    EXPECT_EQ(read->accent, AccentColor::teal);
    EXPECT_FALSE(read->default_account);
    EXPECT_EQ(read->notify_muted_accounts, (std::vector<std::string>{"a", "b"}));
}

// Entries follow the order in which the keys are written, and positions past the end of the array
// keep their defaults, such as 5 for the sync minutes.
TEST(PreferencesJson, ArrayFormIsReadPositionally) {
    auto read = preferences_from_json(R"(["dark", "violet", "en"])");
    ASSERT_TRUE(read) << read.error().full();
    EXPECT_EQ(read->appearance, Appearance::dark);
    EXPECT_EQ(read->accent, AccentColor::violet);
    EXPECT_EQ(read->language, "en");
    EXPECT_EQ(read->sync_minutes, 5u);
    std::string too_long = "[\"system\"";
    // One text plus 42 nulls make 43 entries, one more than there are keys.
    for (int i = 0; i < 42; ++i) too_long += ", null";
    EXPECT_FALSE(preferences_from_json(too_long + "]"));
}

TEST(PreferencesJson, BadInputRejectsTheWholeFile) {
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"", ""},
        {"\xEF\xBB\xBF{}", ""},
        {"true", ""},
        {R"({"accent": "Blue"})", "`blue`, `indigo`"},
        {R"({"appearance": "auto"})", "unknown variant `auto`"},
        {R"({"previewLines": 256})", "previewLines"},
        {R"({"previewLines": -1})", "previewLines"},
        {R"({"syncMinutes": 5.0})", "syncMinutes"},
        {R"({"markReadDelay": 2147483648})", "markReadDelay"},
        {R"({"language": null})", "language"},
        {R"({"dockBadge": 1})", "dockBadge"},
        {R"({"dismissedNotices": ["a", 1]})", "dismissedNotices"},
        {R"({"syncMinutes": 1, "syncMinutes": 2})", "duplicate field `syncMinutes`"},
        {R"({"syncMinutes": 1,})", "line 1"},
        {R"({"syncMinutes": 1 "dockBadge": true})", "line 1"},
        {"{\n}\nx", "line 3"},
    };
    for (const Case& c : cases) {
        auto read = preferences_from_json(c.text);
        ASSERT_FALSE(read) << c.text;
        EXPECT_NE(read.error().full().find(c.fault), std::string::npos) << c.text << " -> " << read.error().full();
    }
}

// The largest float is about 3.4e38, so 1e39 is held at that limit, while 1e-50 is too small for a
// float and becomes 0. Without the clamp the value would be infinity, which JSON cannot express,
// and the second read could not give an equal result.
TEST(PreferencesJson, RealsBeyondSinglePrecisionAreClampedAndStillReadBack) {
    auto read = preferences_from_json(R"({"messageZoom": 1e39, "sidebarWidth": -1e300, "listWidth": 1e-50})");
    ASSERT_TRUE(read) << read.error().full();
    EXPECT_EQ(read->message_zoom, std::numeric_limits<float>::max());
    EXPECT_EQ(read->sidebar_width, std::numeric_limits<float>::lowest());
    EXPECT_EQ(read->list_width, 0.0f);
    auto again = preferences_from_json(preferences_to_json(*read));
    ASSERT_TRUE(again) << again.error().full();
    EXPECT_EQ(*again, *read);
}

}  // namespace
}  // namespace quillery
