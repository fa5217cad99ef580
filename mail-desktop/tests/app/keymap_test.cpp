/*
 * Checks that keys, menus and handlers agree on one set of action names. The bindings go into a
 * Keymap local to each test, and a lookup takes a keystroke and the stack of contexts around the
 * focus. The application menus and the installed catalogue, on the other hand, are shared by the
 * whole process, so the test that changes the language puts both back at the end.
 */
#include "app/actions.h"
#include "app/key_bindings.h"
#include "i18n/translator.h"
#include "qui/keymap.h"
#include "qui/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quillery::test {
namespace {

// Contexts are listed from the outermost to the focused one, as in MailApp then TextInput for a
// field in the main window.
std::vector<qui::KeyContext> stack(std::initializer_list<const char*> contexts) {
    std::vector<qui::KeyContext> out;
    for (const char* c : contexts) out.push_back(qui::KeyContext::parse(c));
    return out;
}

// An empty result means no binding matched, which the table below uses to say that the key is left
// to type its text.
std::string bound(const qui::Keymap& keymap, const std::string& keystroke, const std::vector<qui::KeyContext>& where) {
    const qui::KeyBinding* binding = keymap.match(qui::Keystroke::parse(keystroke).value(), where);
    return binding ? binding->action.name : "";
}

// The same key can mean different things by focus: backspace deletes messages in the list but a
// character in a field, and e archives in the list but is only a letter in a field. Shortcuts such
// as ctrl-q must still work while typing.
TEST(Keymap, KeystrokeAndFocusChooseTheActionOrTheTypedText) {
    qui::Keymap keymap;
    install_app_menus(keymap);
    const auto list = stack({"MailApp"});
    const auto field = stack({"MailApp", "TextInput"});
    const auto composer = stack({"Composer"});
    const auto composer_field = stack({"Composer", "TextInput"});
    const auto sheet = stack({"MailApp", "Sheet"});
    const auto reader_text = stack({"MailApp", "SelectableText"});
    struct Case {
        const char* key;
        // A reference to one of the stacks above, which therefore have to outlive the table.
        const std::vector<qui::KeyContext>& where;
        std::string action;  // empty: nothing bound, the key types its text
    };
    const std::vector<Case> cases{
        {"j", list, "quillery::NextMessage"},         {"j", field, ""},
        {"k", list, "quillery::PreviousMessage"},     {"e", list, "quillery::ArchiveSelection"},
        {"e", field, ""},                             {"backspace", list, "quillery::DeleteSelection"},
        {"backspace", field, "text_input::Backspace"}, {"delete", list, "quillery::DeleteSelection"},
        {"down", list, "quillery::NextMessage"},      {"shift-up", list, "quillery::ExtendPrevious"},
        {"ctrl-a", list, "quillery::SelectAllMessages"}, {"ctrl-a", field, "text_input::SelectAll"},
        {"ctrl-n", composer, "quillery::ComposeMail"}, {"ctrl-q", composer_field, "quillery::Quit"},
        {"ctrl-w", composer, "quillery::CloseWindow"}, {"ctrl-k", list, "quillery::SearchMail"},
        {"ctrl-k", composer, ""},                     {"ctrl-,", field, "quillery::OpenSettings"},
        {"escape", list, "quillery::CloseOverlay"},   {"tab", composer, "quillery::NextField"},
        {"tab", sheet, "quillery::NextField"},        {"shift-tab", sheet, "quillery::PreviousField"},
        {"ctrl-enter", composer_field, "quillery::SendMail"}, {"ctrl-s", composer, "quillery::SaveDraft"},
        {"ctrl-c", reader_text, "text_input::Copy"},
        {"ctrl-shift-r", list, "quillery::SyncNow"},  {"ctrl-4", list, "quillery::ShowTasks"},
    };
    for (const Case& c : cases) EXPECT_EQ(bound(keymap, c.key, c.where), c.action) << c.key;
}

TEST(Keymap, InstallingAgainBindsEachKeyOnce) {
    qui::Keymap keymap;
    install_app_menus(keymap);
    // Compared with itself rather than with a fixed number, since more than one key leads to this
    // action: both j and down do.
    const auto once = keymap.bindings_for("quillery::NextMessage").size();
    install_app_menus(keymap);
    EXPECT_EQ(keymap.bindings_for("quillery::NextMessage").size(), once);
    EXPECT_EQ(app_key_table().size(), 34u);
    // Each mod in a keystroke is replaced, not just the first, and the expected ctrl is what it
    // stands for on platforms other than macOS.
    EXPECT_EQ(bound_keystroke("mod-shift-mod"), "ctrl-shift-ctrl");
}

TEST(Actions, EveryActionIsRegisteredUnderItsFullNameAndDataIsDropped) {
    EXPECT_EQ(registered_action_names().size(), 35u);
    // A set drops repeats, so the same size as the list means no name is registered twice.
    std::set<std::string_view> names(registered_action_names().begin(), registered_action_names().end());
    EXPECT_EQ(names.size(), 35u);
    for (const char* name : {"quillery::ShowAll", "quillery::SyncNow", "quillery::Minimize", "quillery::SendMail",
                             "quillery::ShowHome", "quillery::ShowSent", "quillery::NextField", "quillery::SaveDraft",
                             "quillery::ShowInbox", "quillery::ShowTasks"}) {
        // The value 42 is passed in only to show that it doesn't reach the action.
        auto action = build_action(name, QVariant(42));
        ASSERT_TRUE(action) << name;
        EXPECT_EQ(action->name, name);
        EXPECT_FALSE(action->data.isValid());
    }
    // Names are matched exactly: neither different capitals nor a missing prefix is forgiven.
    EXPECT_FALSE(build_action("quillery::syncnow"));
    EXPECT_FALSE(build_action("SyncNow"));
}

// A misspelt name would otherwise go unnoticed, as a key or menu item that does nothing. The key
// table, the menus and the handlers are each checked against the registered names.
TEST(Actions, EveryBoundOrHandledNameIsARegisteredAction) {
    for (const KeyBindingRow& row : app_key_table()) EXPECT_TRUE(is_registered_action(row.action)) << row.action;
    EXPECT_EQ(unknown_menu_actions(app_menus()), std::vector<std::string>{});
    for (std::string_view name : handled_action_names()) EXPECT_TRUE(is_registered_action(name)) << name;
    EXPECT_TRUE(is_registered_action("text_input::SelectAll"));

    // A misspelt name binds nothing, and is named, where it would be bound.
    qui::Keymap keymap;
    // The first row has swapped letters and the last a lower-case initial. Both are returned in
    // row order, while the good row between them is still bound: one bad row doesn't stop the
    // rest.
    const std::vector<KeyBindingRow> rows{{"mod-x", "quillery::SendMial", ""}, {"mod-y", "quillery::SendMail", "Composer"},
                                          {"mod-z", "text_input::copy", ""}};
    EXPECT_EQ(bind_key_rows(keymap, rows), (std::vector<std::string>{"quillery::SendMial", "text_input::copy"}));
    EXPECT_TRUE(keymap.bindings_for("quillery::SendMial").empty());
    EXPECT_EQ(keymap.bindings_for("quillery::SendMail").size(), 1u);
    // The separator has no action to look up and must not be reported; only the misspelt item is.
    const std::vector<qui::Menu> menus{{QStringLiteral("Posta"),
                                        {qui::menu_item(QStringLiteral("Taglia"), "text_input::Cut"), qui::menu_separator(),
                                         qui::menu_item(QStringLiteral("Sincronizza"), "quillery::Sncnow")}}};
    EXPECT_EQ(unknown_menu_actions(menus), std::vector<std::string>{"quillery::Sncnow"});
}

TEST(Menus, SixMenusWithTheMacOnlyItemsLeftOutElsewhere) {
    auto menus = app_menus();
    ASSERT_EQ(menus.size(), 6u);
    EXPECT_EQ(menus[0].title, "Quillery");
    // The hidden item is left out by shown_items, not by app_menus, so looking at the menu's own
    // items would not show whether it is filtered.
    for (const qui::MenuItem& item : qui::shown_items(menus[0])) EXPECT_NE(item.action, "quillery::HideApp");
    EXPECT_EQ(qui::shown_items(menus[0]).size(), 6u);
    EXPECT_EQ(menus[2].items[0].role, qui::MenuRole::Undo);
    EXPECT_EQ(menus[3].items.size(), 16u);
}

TEST(Menus, ALanguageChangeTranslatesTheMenusAgain) {
    qui::Keymap keymap;
    install_app_menus(keymap);
    // A copy of the translated title, kept to compare with once the language has been switched
    // there and back.
    const QString italian = qui::app_menus()[1].title;
    install_catalog(load_catalog("en"));
    install_app_menus(keymap);
    EXPECT_EQ(qui::app_menus()[0].title, "Quillery");
    EXPECT_EQ(qui::app_menus()[1].title, QString::fromStdString(tr("File")));
    // Going back to Italian tests the second switch and also restores the catalogue for tests run
    // later in the same process. The expectations above don't end the test on failure, so this is
    // reached even then.
    install_catalog(load_catalog("it"));
    install_app_menus(keymap);
    EXPECT_EQ(qui::app_menus()[1].title, italian);
    qui::set_app_menus({});
}

}  // namespace
}  // namespace quillery::test
