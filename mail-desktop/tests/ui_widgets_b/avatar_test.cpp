/*
 * Checks how initials are derived from names and how avatars, account badges, account colours and
 * icon tiles are sized and coloured. The initials and account colours are tested as plain function
 * calls. The visual pieces are rendered under a "probe" container and reached by child index, so
 * the order of the child() calls in a view decides which index a check uses.
 */
#include "qui/div.h"
#include "sender_icons/avatar.h"
#include "ui/icon_tile.h"
#include "widget_fixture.h"

namespace quillery {
namespace {

using testing::expect_color;
using testing::WidgetWindow;

TEST(AvatarInitials, TableOfNames) {
    // The first two words count, so "Anna Maria Rossi" gives AM and not AR. An address uses the
    // part before the @, split at the dot. A tab does not separate words, a letter whose capital
    // is written as two gives both, and a name with nothing usable gives "?". Some literals are
    // split in two because a hex escape would otherwise swallow a following letter or digit such
    // as the a of "ara".
    const std::pair<const char*, const char*> cases[] = {
        {"Mario Rossi", "MR"},
        {"mario.rossi@example.com", "MR"},
        {"anna", "A"},
        {"Anna Maria Rossi", "AM"},
        {"\"Mario\" \"Rossi\"", "MR"},
        {"", "?"},
        {"  ", "?"},
        {" .@. ", "?"},
        {"\xc3\x9f" "ara", "SS"},
        {"Mario\tRossi", "M"},
        {"\xf0\x9f\x98\x80 bob", "\xf0\x9f\x98\x80" "B"},
        // Punctuation never stands for a word: a part made of it is skipped.
        {"Gmail \xc2\xb7 Personale", "GP"},
        {"iCloud \xc2\xb7 Famiglia e amici", "IF"},
        {"Studio Lucciola \xe2\x80\x93 Lavoro", "SL"},
        {"(Lavoro) - Ufficio", "LU"},
        {"\xc2\xab" "3M\xc2\xbb Italia", "3I"},
        {"- \xc2\xb7 -", "?"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(avatar_initials(name), QString::fromUtf8(expected)) << name;
}

TEST(InitialsAvatar, SizesAndColoursWithAndWithoutAColour) {
    for (const bool dark : {false, true}) {
        const qui::Hsla red = parse_hex_color("#D03030", {});
        // Child 0 is the avatar without a colour and child 1 the one with it, both 36 wide, so the
        // differences below come from the colour alone.
        WidgetWindow w(dark, [&] {
            return qui::into_element(qui::div()
                                         .id("probe")
                                         .flex_col()
                                         .items_start()
                                         .child(initials_avatar("Mario Rossi", std::nullopt, 36))
                                         .child(initials_avatar("Mario Rossi", red, 36)));
        });
        w.save(dark ? "initials_avatar_dark" : "initials_avatar_light");
        const Theme& theme = current_theme();
        qui::Element& plain = w.child("probe", 0);
        EXPECT_EQ(plain.bounds().size(), QSizeF(36, 36));
        // A radius far above half of 36 makes the avatar a full circle at this size.
        EXPECT_EQ(plain.style().radii.top_left, 9999);
        EXPECT_EQ(plain.style().text.font_size, 14);
        EXPECT_EQ(plain.style().text.font_weight, 480);
        expect_color(*plain.style().background, theme.surface_subtle);
        expect_color(plain.style().border_color, theme.border);
        expect_color(*plain.style().text.color, theme.text_secondary);
        EXPECT_EQ(testing::as_text(*plain.child_elements().at(0)).content(), "MR");

        qui::Element& tinted = w.child("probe", 1);
        // One colour serves twice: at 12% strength as the background and at full strength for the
        // letters. The border of the plain version is dropped.
        expect_color(*tinted.style().background, red.alpha_mul(0.12f));
        expect_color(*tinted.style().text.color, red);
        EXPECT_FALSE(tinted.style().has_border());
    }
}

// Compares a small and a larger avatar, because the badge scales with the avatar only down to a
// minimum size.
TEST(AccountAvatar, BadgeSizesKeepTheirMinimums) {
    Account account;
    account.displayName = "Lavoro";
    account.email = "me@example.com";
    account.colorHex = "#2F6BFF";
    WidgetWindow w(false, [&] {
        return qui::into_element(qui::div()
                                     .id("probe")
                                     .p(20)
                                     .gap(20)
                                     .items_start()
                                     .child(account_avatar(account, 20))
                                     .child(account_avatar(account, 36)));
    });
    w.save("account_avatar");
    // At 36 the dot is 0.32 * 36 = 11.52 and the badge adds 2 * 0.06 * 36 = 4.32, giving 15.84. At
    // 20 the same sums would give 6.4 and 8.8, so the expected 7 and 10 are the minimums at work.
    const double expected_badge[] = {10.0, 0.32 * 36 + 2 * 0.06 * 36};
    const double expected_dot[] = {7.0, 11.52};
    const double sizes[] = {20, 36};
    for (std::size_t i = 0; i < 2; ++i) {
        qui::Element& outer = w.child("probe", i);
        EXPECT_EQ(outer.bounds().width(), sizes[i]);
        // The badge is the second child of the avatar, and the coloured dot is the first child of
        // the badge.
        qui::Element& badge = *outer.child_elements().at(1);
        EXPECT_NEAR(badge.bounds().width(), expected_badge[i], 1e-3);
        // The badge sticks out past the right and bottom edges by a tenth of the avatar: 2 at size
        // 20 and 3.6 at size 36.
        EXPECT_NEAR(badge.bounds().right(), outer.bounds().right() + 0.1 * sizes[i], 1e-3);
        EXPECT_NEAR(badge.bounds().bottom(), outer.bounds().bottom() + 0.1 * sizes[i], 1e-3);
        EXPECT_NEAR(badge.child_elements().at(0)->bounds().width(), expected_dot[i], 1e-3);
        expect_color(*badge.child_elements().at(0)->style().background, parse_hex_color("#2F6BFF", {}));
        expect_color(*badge.style().background, current_theme().surface);
    }
}

TEST(AccountColor, FoundUnparsableAndUnknown) {
    // No window is made here, so the theme that the muted fallback is compared with has to be
    // installed by hand.
    install_theme(build_theme(false, 0));
    std::vector<Account> accounts(2);
    accounts[0].id = "a";
    accounts[0].colorHex = "#FF0000";
    accounts[1].id = "b";
    accounts[1].colorHex = "red";
    // Three outcomes: a valid hex value is used as it is, an account whose value does not parse
    // gets the theme's muted text colour, and an unknown id gets a fixed colour that does not come
    // from the theme.
    expect_color(account_color(accounts, "a"), parse_hex_color("#FF0000", {}));
    expect_color(account_color(accounts, "b"), current_theme().text_muted);
    expect_color(account_color(accounts, "zzz"), parse_hex_color("#8E8E98", {}));
}

TEST(IconTile, GeometryAndColoursInBothThemes) {
    for (const bool dark : {false, true}) {
        // The second tile reads current_theme() inside the callback, so its colour belongs to the
        // theme in force when the view is rendered, not to an earlier one.
        WidgetWindow w(dark, [] {
            return qui::into_element(
                qui::div().id("probe").items_start().gap(8).child(icon_tile("tray", 40)).child(
                    icon_tile("bell", 40, current_theme().text_secondary)));
        });
        w.save(dark ? "icon_tile_dark" : "icon_tile_light");
        const Theme& theme = current_theme();
        qui::Element& tile = w.child("probe", 0);
        EXPECT_EQ(tile.bounds().size(), QSizeF(40, 40));
        EXPECT_NEAR(tile.style().radii.top_left, 12, 1e-9);
        expect_color(tile.style().border_color, dark ? qui::white().alpha_mul(0.16f) : theme.ink.alpha_mul(0.16f));
        ASSERT_EQ(tile.style().shadows.size(), 1u);
        expect_color(tile.style().shadows[0].color, theme.ink.alpha_mul(0.14f));
        qui::Element& glyph = *tile.child_elements().at(0);
        // For a tile of 40 the glyph is 16.8 wide, which is 0.42 * 40. Its centre is compared with
        // that of the tile to show that it sits in the middle.
        EXPECT_NEAR(glyph.bounds().width(), 16.8, 1e-3);
        EXPECT_NEAR(glyph.bounds().center().x(), tile.bounds().center().x(), 1e-3);
        expect_color(*glyph.style().text.color, theme.accent);
        // Passing a colour overrides the glyph's default accent.
        expect_color(*w.child("probe", 1).child_elements().at(0)->style().text.color, theme.text_secondary);
    }
}

}  // namespace
}  // namespace quillery
