// The account sheets worked by keyboard alone, through the window's own key
// events: Tab walks the sheet's inputs first, in their order, then every
// other control (the provider tiles, the colours, the header's and the
// footer's buttons), and Space or Enter presses the one it reached.
#include "account_window.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillery::test {
namespace {

// Holds the account sheets to one Tab order and checks that the control reached really acts on a
// key press. The expected orders are lists of element ids, put together from these tiles, a row of
// colours and the ids particular to a sheet. One test records a full round of Tab and compares it
// with such a list; the next reaches single controls and looks at what their key changed in the
// form, the app or the transport. The last does the same for a field that starts out of view. The
// tiles stand here in the order Tab meets them.
const std::vector<std::string> kTiles{
    "provider-Gmail",       "provider-iCloud Mail", "provider-Yahoo Mail", "provider-AOL Mail", "provider-Fastmail",
    "provider-GMX",         "provider-WEB.DE",      "provider-Orange",     "provider-Libero Mail",
    "provider-Virgilio Mail", "provider-Tiscali Mail", "provider-Aruba",   "provider-Aruba PEC",
    "provider-Hostinger",   "provider-OVHcloud",    "provider-Altro IMAP"};

// The row is part of the id: the add sheet's colours are row 0 and the edit sheet's row 1, so
// swatches(1) starts with "swatch-1-#34A181".
std::vector<std::string> swatches(int row) {
    std::vector<std::string> ids;
    for (const char* colour : {"#34A181", "#4C6FFF", "#F2994A", "#B15CF0", "#E5484D", "#0EA5B7"})
        ids.push_back("swatch-" + std::to_string(row) + "-" + colour);
    return ids;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Chooses a provider the way a keyboard user does: Tab from the search to its tile, Enter.
void choose(AccountWindow& w, const std::string& tile) {
    // The walk needs a known start, so the search is focused here and not left to whatever held
    // the focus before.
    w.form().provider_search_input->focus_handle.focus(w.window.window());
    w.reach(tile);
    w.input().key("enter");
}

TEST(AccountSheetKeyboard, TabWalksTheInputsFirstThenEveryOtherControl) {
    struct Case {
        const char* sheet;
        bool demo;
        std::function<void(AccountWindow&)> open;
        std::vector<std::string> round;
    };
    // A round begins with the stop after the focused one and ends on the focused one itself. That
    // is why "provider-search", "add-account-email-input" and "edit-display-name-input" come last
    // although they are the inputs their sheets start from. The provider's form is walked with its
    // fields blank, and "save-account" is not among its stops.
    const Case cases[] = {
        {"the provider list", false,
         [](AccountWindow& w) {
             w.open(SheetKind::of(SheetKind::Kind::AddAccount));
             w.form().provider_search_input->focus_handle.focus(w.window.window());
         },
         joined({kTiles, {"add-account-close", "provider-search"}})},
        {"a provider's form", false,
         [](AccountWindow& w) {
             w.open(SheetKind::of(SheetKind::Kind::AddAccount));
             choose(w, "provider-Gmail");
         },
         joined({{"add-account-password-input", "add-account-sender-name-input", "add-account-display-name-input", "add-account-icon-site-input",
                  "add-account-back", "add-account-close"},
                 swatches(0),
                 {"add-account-advanced", "add-account-cancel", "add-account-email-input"}})},
        {"the edit sheet", false, [](AccountWindow& w) { w.open(SheetKind::with_id(SheetKind::Kind::EditAccount, "a1")); },
         joined({{"edit-sender-name-input", "edit-icon-domain-input", "edit-password-input", "edit-reload-icon"},
                 swatches(1),
                 {"edit-signature", "edit-cancel", "edit-save", "edit-display-name-input"}})},
        {"the demo's edit sheet, its password skipped", true,
         [](AccountWindow& w) { w.open(SheetKind::with_id(SheetKind::Kind::EditAccount, "a1")); },
         joined({{"edit-sender-name-input", "edit-icon-domain-input", "edit-reload-icon"},
                 swatches(1),
                 {"edit-signature", "edit-cancel", "edit-save", "edit-display-name-input"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        // A new window for each case, since a round depends on which sheet is open, where the
        // focus starts and whether this is the demo.
        AccountWindow w(c.demo);
        c.open(w);
        auto input = w.input();
        EXPECT_EQ(focus_round(input, w.window.window(), "tab"), c.round);
    }
}

TEST(AccountSheetKeyboard, SpaceAndEnterPressTheControlTabReached) {
    struct Case {
        const char* control;
        const char* key;
        std::function<bool(AccountWindow&)> pressed;
    };
    // Each check reads the effect and not the control: back drops the provider, close and cancel
    // remove the sheet, and saving shows as one entry in the transport's tested list. The red
    // swatch differs from the #F2994A a new form starts with here, so finding it chosen proves the
    // press.
    const Case cases[] = {
        {"add-account-back", "enter", [](AccountWindow& w) { return !w.form().chosen_provider; }},
        {"add-account-close", "space", [](AccountWindow& w) { return !w.app().sheet; }},
        {"swatch-0-#E5484D", "space", [](AccountWindow& w) { return w.form().add_color == "#E5484D"; }},
        {"add-account-advanced", "enter", [](AccountWindow& w) { return w.form().server_settings_shown; }},
        {"add-account-cancel", "space", [](AccountWindow& w) { return !w.app().sheet; }},
        {"save-account", "enter", [](AccountWindow& w) { return w.transport->tested.size() == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        AccountWindow w;
        w.open(SheetKind::of(SheetKind::Kind::AddAccount));
        choose(w, "provider-Gmail");
        // Stops the case early: without a provider there is no form, and the typing and Tab steps
        // below would have nothing to land on.
        ASSERT_EQ(w.form().chosen_provider, MailProvider::gmail) << "Enter on the tile chose it";
        auto input = w.input();
        w.window.render();  // the focused input takes typing once painted
        input.type("anna@gmail.com");
        // The password is the stop right after the address, so one Tab is enough. Both fields are
        // filled before the walk because "save-account" is missing from the round of a blank form.
        input.key("tab");
        w.window.render();
        input.type("segreta");
        w.reach(c.control);
        input.key(c.key);
        EXPECT_TRUE(c.pressed(w));
    }
}

// In a window too short for the edit sheet, Tab reaches "Nuova password"
// below the sheet's view: the field scrolls into view and takes the typing.
TEST(AccountSheetKeyboard, AFieldTabReachesBelowTheViewComesIntoViewAndTakesTheTyping) {
    AccountWindow w;
    // The height of 470 is what cuts the sheet short. The assertion below confirms it, because
    // with the password already in view the test would pass without any scrolling.
    w.window.window().resize(QSize(1080, 470));
    w.open(SheetKind::with_id(SheetKind::Kind::EditAccount, "a1"));
    const QRectF sheet = *w.window.bounds("sheet");
    ASSERT_GT(w.window.bounds("edit-password")->top(), sheet.bottom()) << "the password lies below the sheet's view";
    // Nothing here scrolls by hand; moving the focus to the field has to bring it into view.
    w.reach("edit-password-input");
    w.window.render();  // the focused input takes typing once painted
    w.input().type("nuova-segreta");
    EXPECT_EQ(w.form().edit_password_input->text(), "nuova-segreta");
    const qui::Element* field = w.window.window().find_element("edit-password-input");
    ASSERT_TRUE(field);
    // The sheet is measured again after the typing, and the field must lie wholly between its top
    // and bottom edges, not just overlap them.
    const QRectF view = *w.window.bounds("sheet");
    EXPECT_GE(field->bounds().top(), view.top());
    EXPECT_LE(field->bounds().bottom(), view.bottom()) << "what is typed shows";
}

}  // namespace
}  // namespace quillery::test
