// Finding a settings page by name in the command palette, in every language
// the program ships.
#include "assets/embedded_file.h"
#include "core/json.h"
#include "i18n/translator.h"
#include "palette/palette_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillery {
namespace {

class SettingsSearch : public ::testing::Test {
protected:
    void TearDown() override { install_catalog({}); }
};

std::vector<std::string> catalogue_codes() {
    std::vector<std::string> codes;
    for (const EmbeddedFile& file : embedded_catalog_files()) {
        const std::string_view name = std::string_view(file.path).substr(std::string_view("locales/").size());
        codes.emplace_back(name.substr(0, name.size() - std::string_view(".json").size()));
    }
    return codes;
}

// Each page's keywords are catalogue texts, and what the catalogue turns them
// (and the page's own title) into finds the page.
TEST_F(SettingsSearch, EveryPageIsFoundByItsTranslatedWordsInEveryLanguage) {
    const std::vector<std::string> codes = catalogue_codes();
    ASSERT_EQ(codes.size(), 9u);
    for (const std::string& code : codes) {
        install_catalog(load_catalog(code));
        const auto& entries = installed_catalog()->entries;
        for (std::size_t i = 0; i < kSettingsPageCount; ++i) {
            const auto page = static_cast<SettingsPage>(i);
            SCOPED_TRACE(code + " " + settings_page_title(page));
            EXPECT_TRUE(settings_page_matches(page, tr(settings_page_title(page))));
            for (const char* keyword : settings_page_keywords(page)) {
                EXPECT_TRUE(entries.contains(keyword)) << keyword;
                EXPECT_TRUE(settings_page_matches(page, tr(keyword))) << keyword;
            }
        }
        for (const SettingsOption& option : settings_options()) EXPECT_TRUE(entries.contains(option.label)) << code << ": " << option.label;
    }
}

// What a person types in their own language, and what it must not find.
TEST_F(SettingsSearch, WordsOfTheInterfaceLanguageFindTheirPage) {
    struct Case {
        const char* language;
        const char* typed;
        SettingsPage page;
        bool found;
    };
    const std::vector<Case> cases = {
        {"en", "theme", SettingsPage::Appearance, true},     {"en", "Dark", SettingsPage::Appearance, true},
        {"en", "tema", SettingsPage::Appearance, false},     {"en", "shortcuts", SettingsPage::General, true},
        {"en", "attachment", SettingsPage::Composing, true}, {"en", "diagnostics", SettingsPage::Support, true},
        {"de", "dunkel", SettingsPage::Appearance, true},    {"de", "Tastenkürzel", SettingsPage::General, true},
        {"de", "Anhang", SettingsPage::Composing, true},     {"de", "theme", SettingsPage::Appearance, false},
        {"fr", "thème", SettingsPage::Appearance, true},     {"es", "adjunto", SettingsPage::Composing, true},
        {"pt-BR", "assinatura", SettingsPage::Signatures, true}, {"nl", "handtekening", SettingsPage::Signatures, true},
        {"ja", "テーマ", SettingsPage::Appearance, true},     {"zh-Hans", "主题", SettingsPage::Appearance, true},
        {"it", "scuro", SettingsPage::Appearance, true},     {"it", "dark", SettingsPage::Appearance, true},
    };
    for (const Case& c : cases) {
        install_catalog(load_catalog(c.language));
        EXPECT_EQ(settings_page_matches(c.page, c.typed), c.found) << c.language << ": " << c.typed;
    }
}

}  // namespace
}  // namespace quillery
