#include "i18n/translator.h"
#include "updates/changelog.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

const std::string kEntry = R"({"version":"1.0","date":"2026-10-10","items":{"it":["Prima"]}})";

TEST(Changelog, ShippedAssetListsBothReleasesInEveryLanguage) {
    const auto entries = embedded_changelog();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].version, "1.0.1");
    EXPECT_EQ(entries[0].date, "2026-10-13");
    EXPECT_EQ(entries[1].version, "1.0");
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.items.size(), 9u) << entry.version;
        for (const char* code : {"it", "en", "de", "es", "fr", "nl", "pt-BR", "ja", "zh-Hans"})
            EXPECT_FALSE(changelog_items(entry, code).empty()) << entry.version << " " << code;
    }
}

TEST(Changelog, ReaderIsStrictAboutWhatItKnows) {
    struct Case {
        std::string text;
        bool usable;
    };
    const std::vector<Case> cases = {
        {"[" + kEntry + "]", true},
        {" \n[" + kEntry + "," + kEntry + "]\n ", true},
        {"[]", true},
        {R"([{"title":{"x":[1,2]},"version":"1","date":"d","items":{}}])", true},  // extra keys are skipped
        {R"([{"version":"1","date":"d"}])", false},                              // items missing
        {"[" + kEntry + R"(,{"version":"2","date":"d"}])", false},                // one bad entry spoils all
        {R"([{"version":"1","version":"2","date":"d","items":{}}])", false},
        {R"([{"version":"1","date":"d","items":{"en":["a"],"en":["b"]}}])", false},
        {R"([{"version":1,"date":"d","items":{}}])", false},
        {R"([{"version":"1","date":"d","items":{"en":"a"}}])", false},
        {R"([{"version":"1","date":"d","items":{"en":[1]}}])", false},
        {R"({"version":"1","date":"d","items":{}})", false},
        {"[" + kEntry + "] x", false},
        {"[" + kEntry, false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(read_changelog(c.text).has_value(), c.usable) << c.text;
}

TEST(Changelog, ItemsFallBackToEnglishThenItalian) {
    ChangelogEntry entry{"1", "d", {{"it", {"Italiano"}}, {"en", {"English"}}}};
    EXPECT_EQ(changelog_items(entry, "nl"), std::vector<std::string>{"English"});
    EXPECT_EQ(changelog_items(entry, ""), std::vector<std::string>{"English"});
    EXPECT_EQ(changelog_items(entry, "it"), std::vector<std::string>{"Italiano"});
    entry.items = {{"it", {"Italiano"}}, {"de", {}}};
    EXPECT_EQ(changelog_items(entry, "fr"), std::vector<std::string>{"Italiano"});
    EXPECT_TRUE(changelog_items(entry, "de").empty());  // present but empty: no fall-back
    entry.items = {{"ja", {"x"}}};
    EXPECT_TRUE(changelog_items(entry, "nl").empty());
}

TEST(Changelog, InstalledMarkIsAPrefixOfTheProgramVersion) {
    EXPECT_TRUE(is_installed_release("1.0.1", "1.0.1"));
    EXPECT_TRUE(is_installed_release("1.0", "1.0.1"));
    EXPECT_TRUE(is_installed_release("", "1.0.1"));
    EXPECT_FALSE(is_installed_release("1.0.2", "1.0.1"));
    EXPECT_FALSE(is_installed_release("1.0.10", "1.0.1"));
}

TEST(Changelog, DatesReadAsCalendarDatesOrStayAsWritten) {
    EXPECT_EQ(changelog_date_label("2026-10-13", "it"), "Martedì 13 ottobre 2026");
    EXPECT_EQ(changelog_date_label("2026-10-13", "en"), "Tuesday, October 13 2026");
    EXPECT_EQ(changelog_date_label("2026-10-13", "de"), "Dienstag, 13. Oktober 2026");
    EXPECT_EQ(changelog_date_label("2026-10-13", "ja"), "10月13日 火曜日 2026");
    for (const char* text : {"2026-13-01", "2026-02-30", "13 ottobre", "2026-10", "2026-10-13x", "", "-10-13"})
        EXPECT_EQ(changelog_date_label(text, "it"), text);
}

TEST(Changelog, OfferNotesBecomeBulletLines) {
    EXPECT_EQ(update_note_lines("- Nuova vista\r\n\n  \u2022 Correzioni  \n*"),
              (std::vector<std::string>{"Nuova vista", "Correzioni"}));
    EXPECT_EQ(update_note_lines("-*\u2022-Uno\nDue"), (std::vector<std::string>{"Uno", "Due"}));
    EXPECT_TRUE(update_note_lines("").empty());
    EXPECT_TRUE(update_note_lines(" \n - \n").empty());
}

}  // namespace
}  // namespace quillery
