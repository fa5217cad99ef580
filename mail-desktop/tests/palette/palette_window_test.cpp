/*
 * Drives the palette with key presses and clicks in a test window and checks both the app's state
 * and the text on screen. A key changes the state, a draw turns that state into rows, and enter
 * acts on the selected row and closes the palette if there is one. Element bounds come from the
 * last draw, so tests that measure rows draw after a key press. The placement of the top search
 * field is checked separately, by calling its function with plain widths.
 */
#include "palette/palette.h"

#include "accounts/account_form.h"
#include "i18n/date_labels.h"
#include "i18n/translator.h"
#include "mailbox/mailbox_state.h"
#include "palette/palette_search.h"
#include "palette/palette_state.h"
#include "palette/top_search.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

struct PaletteWindow : SidebarWindow {
    using SidebarWindow::SidebarWindow;
    // The shortcut is a toggle, so this must be called with the palette closed; on an open one it
    // would close it.
    void open() {
        window.press("ctrl-k");
        window.draw();
    }
    void type(const std::string& text) {
        window.render();  // the input takes text once it has been painted
        window.type(QString::fromStdString(text));
        window.draw();
    }
};

TEST(PaletteWindow, KeysOpenTypeMoveAndClose) {
    PaletteWindow w;
    w.open();
    ASSERT_TRUE(w.app().palette.open);
    ASSERT_TRUE(w.window.find("palette"));
    EXPECT_EQ(w.text_of("palette-item-0"), "Nuovo messaggio|CTRL+N");
    EXPECT_NE(w.text_of("palette").find("Scrivi per cercare in tutte le caselle"), std::string::npos);
    w.keep_png("palette-defaults-light");
    w.window.press("up");
    EXPECT_EQ(w.app().palette.selected, 9u);  // wraps to the last row
    w.window.press("down");
    EXPECT_EQ(w.app().palette.selected, 0u);
    // Moves off the first row, so that the return to row 0 after typing can be told from a
    // selection that had not moved.
    w.window.press("down");
    w.type("clienti");
    EXPECT_EQ(w.app().palette.selected, 0u);  // typing selects the first row again
    EXPECT_EQ(w.text_of("palette-item-1"), "Clienti|Etichetta");
    EXPECT_NE(w.text_of("palette-results").find("Messaggi|Mostra tutti i risultati per «clienti»|Vai a"), std::string::npos);
    w.window.press("escape");
    EXPECT_FALSE(w.app().palette.open);
    // Closing drops the cached messages, and the next opening starts from an empty text.
    EXPECT_FALSE(w.app().palette.message_cache);
    w.open();
    EXPECT_EQ(w.app().palette_input->text(), "");
    w.window.press("ctrl-k");
    EXPECT_FALSE(w.app().palette.open);
}

TEST(PaletteWindow, EnterOpensEachKindOfRow) {
    PaletteWindow w;
    // Acts on the row with index downs, as typing puts the selection on row 0. The palette must be
    // closed at entry, which the check after enter confirms for the next call.
    auto enter_on = [&](const std::string& text, int downs) {
        w.open();
        w.type(text);
        for (int i = 0; i < downs; ++i) w.window.press("down");
        w.window.press("enter");
        EXPECT_FALSE(w.app().palette.open) << text;
        w.window.draw();
    };
    enter_on("preventivo 1000", 0);  // the newest matching message
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Folder, "a1|INBOX"));
    // The message is selected once its folder is listed; until then it waits to be revealed.
    const MailboxState& mailbox = w.app().mailbox;
    EXPECT_TRUE(mailbox.reveal_message_id == std::optional<std::string>("a1|INBOX|1000") ||
                mailbox.selection.selected_ids.contains("a1|INBOX|1000"));
    enter_on("preventivo 1000", 1);  // show all results
    EXPECT_EQ(w.app().section, Section::inbox());
    EXPECT_EQ(w.app().search_input->text(), "preventivo 1000");
    // Cleared so that this search does not carry over into the sections opened by the next steps.
    w.app().search_input->set_input_text("");
    // One step down, because row 0 is the show-all row when no message matches.
    enter_on("contrass", 1);
    EXPECT_EQ(w.app().section, Section::mailbox(MailboxScope::flagged()));
    enter_on("nuovo mess", 1);
    EXPECT_EQ(w.harness.composers.size(), 1u);
    enter_on("fatture", 1);
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Label, "l2"));
    w.app().shell.navigate(Section::settings(SettingsPage::General));
    w.open();
    EXPECT_TRUE(w.app().palette.settings_mode);
    EXPECT_NE(w.text_of("palette").find("Scrivi per cercare tra le impostazioni"), std::string::npos);
    w.type("segna");
    EXPECT_EQ(w.text_of("palette-results"), "Opzioni|Segna come letto|Lettura");
    // Settings mode has no show-all row, so the option is row 0 and enter opens its page without a
    // step down.
    w.window.press("enter");
    EXPECT_EQ(w.app().section, Section::settings(SettingsPage::Reading));
    w.open();
    w.type("xyzzy");
    EXPECT_EQ(w.text_of("palette-results"), "Nessuna impostazione per «xyzzy»");
    // The line keeps 20 px from the card's edge: the list's 8 and its own 12.
    const qui::Element* line = w.window.find("palette-no-results");
    ASSERT_TRUE(line && !line->child_elements().empty());
    const QRectF glyphs = line->child_elements().front()->bounds();
    EXPECT_NEAR(glyphs.left() - w.window.bounds("palette")->left(), 20, 1.5);
    EXPECT_NEAR(glyphs.top() - w.window.bounds("palette-results")->top(), 20, 0.5);
    w.window.press("enter");
    EXPECT_TRUE(w.app().palette.open);  // nothing to open
}

TEST(PaletteWindow, AStaleSelectionIsClampedToTheLastRowOnEnterAndArrows) {
    PaletteWindow w;
    w.open();
    w.type("fatture");  // show-all, then the label
    w.app().palette.selected = 7;  // as left by rows that have since gone
    // There are two rows, so 7 counts as row 1 and up leads to 0. Plain subtraction would have
    // given 6, which is no row at all.
    w.window.press("up");
    EXPECT_EQ(w.app().palette.selected, 0u);  // from the highlighted last row
    w.app().palette.selected = 7;
    w.window.press("enter");
    EXPECT_EQ(w.app().section, Section::with_id(Section::Kind::Label, "l2"));
}

TEST(PaletteWindow, EscapeOverASheetClosesOnlyThePaletteAndTheProviderSearchKeepsCtrlK) {
    PaletteWindow w;
    w.app().shell.open_sheet(SheetKind::new_label());
    w.window.draw();
    w.open();
    ASSERT_TRUE(w.app().palette.open);
    w.window.press("escape");
    EXPECT_FALSE(w.app().palette.open);
    // The palette lies over the sheet, so one escape must be used up by the palette and not reach
    // the sheet as well.
    EXPECT_TRUE(w.app().sheet);
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
    w.window.draw();
    // Focus is moved to the app first, so that finding it in the provider field afterwards proves
    // the shortcut put it there.
    w.window.window().focus(w.app().focus);
    w.window.press("ctrl-k");
    EXPECT_FALSE(w.app().palette.open);
    EXPECT_EQ(w.window.window().focused(), std::optional(w.app().account_form.provider_search_input->focus_handle));
}

TEST(PaletteWindow, ABackdropClickClosesAndTheTopSearchFieldOpensInTheSectionsMode) {
    PaletteWindow w;
    w.window.click("top-search");
    ASSERT_TRUE(w.app().palette.open);
    EXPECT_FALSE(w.app().palette.settings_mode);
    // A point near the left edge, away from the palette's card, so the click lands on the
    // backdrop.
    w.window.click_at({5, 790});
    EXPECT_FALSE(w.app().palette.open);
    w.app().shell.navigate(Section::settings(SettingsPage::General));
    w.window.draw();
    EXPECT_EQ(w.text_of("top-search"), "Cerca impostazioni|CTRL+K");
    w.window.click("top-search");
    EXPECT_TRUE(w.app().palette.settings_mode);
    w.keep_png("palette-settings-light");
}

TEST(TopSearch, ItSitsOverTheReadingPaneBesideAListAndCentredOtherwise) {
    ViewHarness h(true);
    AppParts& app = *h.app;
    app.shell.navigate(Section::home());
    // The numbers passed are the widths of sidebar, list and window. The field is 300 px wide and
    // centred in what the sidebar leaves: 1280 - 260 - 300 = 720, half of it is 360, so it starts
    // at 620.
    EXPECT_DOUBLE_EQ(top_search_left(app, 260, 380, 1280), 260 + (1280 - 260 - 300) * 0.5);
    EXPECT_DOUBLE_EQ(top_search_left(app, 260, 380, 560), 260 + 16);      // narrow: 16 px from the sidebar
    // A sidebar of 100 counts as its minimum of 220, so the field starts at 600.
    EXPECT_DOUBLE_EQ(top_search_left(app, 100, 380, 1280), 220 + (1280 - 220 - 300) * 0.5);
    app.shell.navigate(Section::with_id(Section::Kind::Folder, "x"));
    EXPECT_DOUBLE_EQ(top_search_left(app, 260, 380, 1280), 260 + 380 + 16);
    // The reading pane keeps 420 px: 1280 - 260 - 420 leaves 600 for the list, less than the 900
    // asked for. In the next case the sidebar counts as 360 and 1220 px would be free, so the 640
    // px cap decides.
    EXPECT_DOUBLE_EQ(top_search_left(app, 260, 900, 1280), 260 + 600 + 16);  // list at W - S - 420
    EXPECT_DOUBLE_EQ(top_search_left(app, 400, 900, 2000), 360 + 640 + 16);  // list at its 640 px cap
    app.shell.navigate(Section::home());
    app.search_input->set_input_text("fattura");
    // A search text on the home section brings up a list, so the field moves beside it as it does
    // in a folder.
    EXPECT_DOUBLE_EQ(top_search_left(app, 260, 380, 1280), 260 + 380 + 16);
}

TEST(PaletteWindow, LooksRightInDarkWithFoundMessages) {
    PaletteWindow w(true, true);
    w.open();
    w.type("preventivo");
    w.keep_png("palette-messages-dark");
    // Messages stop at seven, rows 0 to 6, so row 7 shows that the list goes on after them.
    EXPECT_TRUE(w.window.find("palette-item-7"));
}

TEST(PaletteWindow, TheArrowKeysKeepTheSelectedRowOfALongListInView) {
    PaletteWindow w;
    w.app().shell.navigate(Section::settings(SettingsPage::General));  // the twelve pages
    w.open();
    // Measured once, since the list's frame stays in place while its rows scroll inside it. A row
    // without bounds counts as out of view, and half a pixel is allowed for rounding.
    const auto results = w.window.bounds("palette-results");
    ASSERT_TRUE(results);
    const auto in_view = [&](std::size_t row) {
        const auto bounds = w.window.bounds("palette-item-" + std::to_string(row));
        return bounds && bounds->top() >= results->top() - 0.5 && bounds->bottom() <= results->bottom() + 0.5;
    };
    const std::size_t last = palette_results(w.app().palette, w.app(), w.app().palette_input).size() - 1;
    // If the twelve rows fitted without scrolling, the checks below would pass without proving
    // anything.
    ASSERT_FALSE(in_view(last)) << "the list is longer than it shows";
    w.window.press("up");
    w.window.draw();
    EXPECT_EQ(w.app().palette.selected, last);
    EXPECT_TRUE(in_view(last));
    w.window.press("down");
    w.window.draw();
    EXPECT_TRUE(in_view(0));
    // Row 0 could be in view with the caption above it cut off, so the list must be back at its
    // very top.
    EXPECT_EQ(w.app().palette.results_scroll.offset().y(), 0) << "the first row shows with its caption";
    // Goes down one row at a time, so that a row skipped by the scrolling is noticed and not just
    // a wrong end position.
    for (std::size_t i = 0; i < last; ++i) {
        w.window.press("down");
        w.window.draw();
        EXPECT_TRUE(in_view(w.app().palette.selected)) << w.app().palette.selected;
    }
}

TEST(PaletteWindow, MessageRowsDateTheirMailAsTheListDoes) {
    PaletteWindow w;
    std::optional<MailMessage> older = sample_message(sample_folder("a1", "INBOX", FolderRole::inbox), 5000, "Rinnovo dominio");
    // Forty days back, so the label has to be a date of an earlier day and not a time of today.
    // The message is stored before the palette opens, when no cached result can hide it.
    older->date = utc_now() - std::chrono::hours(24 * 40);
    ASSERT_TRUE(w.harness.store->upsert_messages({*older}));
    install_catalog(load_catalog("en"));  // where the two forms differ in word order
    w.open();
    w.type("rinnovo");
    EXPECT_NE(w.text_of("palette-item-0").find("|" + list_date_label(older->date) + "|Rinnovo dominio"), std::string::npos)
        << w.text_of("palette-item-0");
    // Puts the shared catalogue back for the tests that run after this one and expect Italian
    // text.
    install_catalog(load_catalog("it"));
}

}  // namespace
}  // namespace quillery::test
