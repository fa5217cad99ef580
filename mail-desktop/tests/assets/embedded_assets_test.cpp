/*
 * Checks the files built into the program: their listing by prefix, their exact lookup and the
 * contents of icons, changelog, fonts and brand image. The expected icons come from the name table
 * read at run time, so the table and the embedded files must change together.
 */
#include "assets/embedded_assets.h"

#include "core/json.h"

#include <gtest/gtest.h>

#include <QSvgRenderer>

#include <fstream>
#include <sstream>
#include <string>

using namespace quillery;

namespace {

std::vector<std::string_view> listed(std::string_view prefix) {
    // The EmbeddedAssets object is gone after this line, so the returned views must point at
    // storage that outlives it.
    auto paths = EmbeddedAssets{}.list_assets(prefix);
    EXPECT_TRUE(paths.has_value());
    return paths.value_or(std::vector<std::string_view>{});
}

std::string icon_names_file() {
    // The build supplies this path. A file that cannot be opened gives empty text, which then
    // fails the icon count.
    std::ifstream in(QUILLERY_ICON_TABLE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

TEST(EmbeddedAssets, TableFollowsTheFolderOrder) {
    // The italic instances and the variable font are not in the font package.
    const std::vector<std::string_view> head{
        "brand/app-icon-512.png", "brand/quillery.svg", "brand/mark.svg", "changelog.json",
        "fonts/GoogleSansFlex-Bold.ttf", "fonts/GoogleSansFlex-Medium.ttf",
        "fonts/GoogleSansFlex-OFL.txt", "fonts/GoogleSansFlex-Regular.ttf",
        "fonts/GoogleSansFlex-SemiBold.ttf", "locales/de.json", "locales/en.json",
        "locales/es.json", "locales/fr.json", "locales/it.json", "locales/ja.json",
        "locales/nl.json", "locales/pt-BR.json", "locales/zh-Hans.json",
        "samples/newsletter.html", "sf/archivebox.svg"};
    const auto all = listed("");
    // The last entry of head is already the first of the 144 icons, hence the minus one: 19 + 144
    // = 163. The check is fatal because the next line reads head.size() entries.
    ASSERT_EQ(all.size(), head.size() - 1 + 144);
    EXPECT_EQ(std::vector(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(head.size())), head);
    EXPECT_EQ(all.back(), "sf/xmark.svg");
}

TEST(EmbeddedAssets, ListsByBytePrefix) {
    EXPECT_EQ(listed("sf/").size(), 144u);
    // The prefix is compared as text and needs no closing slash; it finds four fonts and their
    // licence.
    EXPECT_EQ(listed("fonts").size(), 5u);
    EXPECT_EQ(listed("locales/it"), std::vector<std::string_view>{"locales/it.json"});
    EXPECT_EQ(listed("sf/logo.").size(), 11u);
    EXPECT_TRUE(listed("xyz").empty());
}

TEST(EmbeddedAssets, LookupIsExact) {
    EmbeddedAssets assets;
    for (std::string_view path : {"SF/tray.svg", "/sf/tray.svg", "sf/tray", "sf/", ""}) {
        auto found = assets.load_asset(path);
        ASSERT_TRUE(found.has_value()) << path;
        // Two levels: the call itself succeeds, and the optional inside is empty when no path
        // matches exactly.
        EXPECT_FALSE(found->has_value()) << path;
    }
    ASSERT_TRUE(embedded_asset("sf/tray.svg"));
    // Compares contents: both names carry the same picture.
    EXPECT_EQ(*embedded_asset("sf/tray.svg"), *embedded_asset("sf/tray.2.svg"));
    EXPECT_EQ(*embedded_asset("sf/wand.and.stars.svg"), *embedded_asset("sf/wand.and.sparkles.svg"));
    // A lookup hands out the stored bytes themselves.
    EXPECT_EQ(embedded_asset("changelog.json")->data(), assets.load_asset("changelog.json")->value().data());
}

TEST(EmbeddedAssets, IconsFollowTheNameTableAndRender) {
    const std::string table = icon_names_file();
    std::istringstream lines(table);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        // The name is the text before the first space, or the whole line if there is none; blank
        // lines and those starting with # are skipped.
        if (!line.empty() && line[0] != '#') names.push_back(line.substr(0, line.find(' ')));
    }
    const auto icons = listed("sf/");
    ASSERT_EQ(icons.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // The table's order counts too, as entries are compared by position.
        EXPECT_EQ(icons[i], "sf/" + names[i] + ".svg");
        const std::string_view svg = *embedded_asset(icons[i]);
        QSvgRenderer renderer(QByteArray(svg.data(), qsizetype(svg.size())));
        EXPECT_TRUE(renderer.isValid()) << icons[i];
        // Logos are exempt from the common 24-unit grid and from taking the text colour.
        if (!names[i].starts_with("logo.")) {
            EXPECT_NE(svg.find("viewBox=\"0 0 24 24\""), std::string_view::npos) << icons[i];
            EXPECT_NE(svg.find("currentColor"), std::string_view::npos) << icons[i];
        }
    }
    EXPECT_NE(embedded_asset("sf/bell.svg")->find("stroke-width=\"1.75\""), std::string_view::npos);
    EXPECT_NE(embedded_asset("sf/flag.fill.svg")->find("fill=\"currentColor\""), std::string_view::npos);
}

TEST(EmbeddedAssets, ChangelogAndFontsAreUsable) {
    const Json changelog = Json::parse(*embedded_asset("changelog.json"));
    ASSERT_TRUE(changelog.is_array());
    ASSERT_EQ(changelog.size(), 2u);
    EXPECT_EQ(changelog[0]["version"], "1.0.1");
    for (const Json& entry : changelog) EXPECT_EQ(entry["items"].size(), 9u);
    const std::string_view regular = *embedded_asset("fonts/GoogleSansFlex-Regular.ttf");
    // The explicit length is needed because the text starts with a zero byte, which would
    // otherwise end it.
    EXPECT_EQ(regular.substr(0, 4), std::string_view("\0\1\0\0", 4));
    const std::string_view icon = *embedded_asset("brand/app-icon-512.png");
    EXPECT_TRUE(icon.starts_with("\x89PNG"));
    // In a PNG the width and height follow 16 bytes of signature and chunk header, four bytes each
    // with the highest first: 2 * 256 = 512.
    EXPECT_EQ(icon.substr(16, 8), std::string_view("\0\0\2\0\0\0\2\0", 8));  // 512 x 512
    EXPECT_TRUE(embedded_asset("fonts/GoogleSansFlex-OFL.txt")->starts_with(
        "This Font Software is licensed under the SIL Open Font License"));
}
