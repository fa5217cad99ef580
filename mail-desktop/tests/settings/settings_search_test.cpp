// Finding a settings page by name in the command palette, in every language
// the program ships.
#include "italian_sources.h"
#include "settings_fixture.h"

#include "app/mail_app_options.h"
#include "app/snapshot.h"
#include "assets/embedded_file.h"
#include "i18n/translator.h"
#include "palette/palette_search.h"
#include "palette/palette_state.h"
#include "qui/text.h"
#include "settings/settings_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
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
        for (const SettingsOption& option : settings_options()) {
            SCOPED_TRACE(code + " " + option.label);
            EXPECT_TRUE(entries.contains(option.label));
            EXPECT_TRUE(settings_option_matches(option, search_fold(tr(option.label))));
            for (const char* keyword : option.keywords) {
                EXPECT_TRUE(entries.contains(keyword)) << keyword;
                EXPECT_TRUE(settings_option_matches(option, search_fold(tr(keyword)))) << keyword;
            }
        }
    }
}

// What a page draws by name, in drawing order: row titles, and the captions
// of groups and of cards.
struct ShownName {
    std::string text;
    std::string id;
};

std::vector<ShownName> shown_names(test::SettingsWindow& w) {
    std::vector<ShownName> names;
    std::function<void(qui::Element&)> walk = [&](qui::Element& e) {
        if (auto* text = dynamic_cast<qui::Text*>(&e);
            text && (e.element_id() == kSettingsRowTitleId || e.element_id() == kSettingsCaptionId ||
                     e.element_id() == kSettingsCardCaptionId))
            names.push_back({text->content().toStdString(), e.element_id()});
        for (auto& child : e.child_elements())
            if (child) walk(*child);
    };
    w.window.draw();
    if (qui::Element* content = w.window.find("settings-content")) walk(*content);
    return names;
}


// Both ways, on every page of a window with two mailboxes and two labels:
// every option the search offers is drawn there, and every row title the page
// draws is an option of it, or stands in a group whose caption is one. A card
// is a row of its own. A title that is not a source text (a mailbox's or a
// label's name) is data, not a setting.
TEST_F(SettingsSearch, OffersExactlyTheRowsThePagesShow) {
    const std::set<std::string>& sources = testing::italian_source_texts();
    test::SettingsWindow w(SettingsPage::General);
    for (std::size_t i = 0; i < kSettingsPageCount; ++i) {
        const auto page = static_cast<SettingsPage>(i);
        w.show(page);
        SCOPED_TRACE(std::string(settings_page_name(page)));
        std::set<std::string> options;
        for (const SettingsOption& option : settings_options())
            if (option.page == page) options.insert(option.label);
        const std::vector<ShownName> names = shown_names(w);
        std::string listing;
        for (const ShownName& name : names) listing += "\n  " + name.id + ": " + name.text;
        SCOPED_TRACE("drawn:" + listing);
        std::set<std::string> shown;
        std::string caption;
        for (const ShownName& name : names) {
            shown.insert(name.text);
            if (name.id == kSettingsCardCaptionId) {
                EXPECT_TRUE(options.contains(name.text)) << "card " << name.text;
            }
            if (name.id != kSettingsRowTitleId) {
                caption = name.text;
                continue;
            }
            if (sources.contains(name.text)) {
                EXPECT_TRUE(options.contains(name.text) || options.contains(caption)) << "row " << name.text;
            }
        }
        for (const std::string& option : options) EXPECT_TRUE(shown.contains(option)) << "option " << option;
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

// Typed into the palette over the English settings, as a person looks for a
// row: the first row offered is the option, and Enter opens its page; rows no
// page shows are never offered.
TEST_F(SettingsSearch, TypedWordsOfARowTitleFindItsPage) {
    struct Case {
        const char* typed;
        const char* offered;  // an English row title
        std::optional<SettingsPage> page;
    };
    const std::vector<Case> cases{
        {"undo", "Undo send", SettingsPage::Composing},
        {"last check", "Last check", SettingsPage::Updates},
        {"theme", "Theme", SettingsPage::Appearance},
        {"accent", "Main colour", SettingsPage::Appearance},
        {"launch", "Open Quillery at login", SettingsPage::General},
        {"login", "Open Quillery at login", SettingsPage::General},
        {"unread", "Unread count on the icon", std::nullopt},
        {"menu bar", "Menu bar icon", std::nullopt},
    };
    test::SettingsWindow w(SettingsPage::General, true, false, [](MailAppOptions& o) { o.preferences.language = "en"; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        w.show(SettingsPage::Support);
        w.window.press("ctrl-k");
        w.window.render();  // the input takes text once it has been painted
        w.window.type(QString::fromUtf8(c.typed));
        w.window.draw();
        const std::string offered = w.text_of("palette-results");
        EXPECT_EQ(offered.find(c.offered) != std::string::npos, c.page.has_value()) << offered;
        if (!c.page) {
            w.window.press("escape");
            continue;
        }
        EXPECT_EQ(w.text_of("palette-item-0").find(c.offered), 0u) << offered;
        w.window.press("enter");
        EXPECT_FALSE(w.app().palette.open);
        EXPECT_EQ(w.app().section, Section::settings(*c.page));
    }
}

}  // namespace
}  // namespace quillery
