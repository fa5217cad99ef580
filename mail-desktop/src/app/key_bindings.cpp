/*
 * Binds the program's shortcuts and builds its menus, both of which name actions by string.
 * install_app_menus ties the parts together: it fills an emptied keymap, registers two rules for
 * open layers and hands over the menus. Names are checked against the registered actions on both
 * paths, with different results: a shortcut with an unknown action is not bound, while a menu item
 * with one is reported but stays in its menu.
 */
#include "app/key_bindings.h"

#include "app/actions.h"
#include "i18n/translator.h"
#include "input/text_input_actions.h"
#include "qui/app.h"
#include "qui/keymap.h"

#include <cstdio>

namespace quillery {

// The table is built on the first call and lives until the program ends, so the reference stays
// valid. A row's context limits where it applies: plain keys such as j, e and backspace carry
// !TextInput, so that typing in a field does not move the selection, archive or delete mail. The
// tab rows appear twice because Composer and Sheet are separate contexts.
const std::vector<KeyBindingRow>& app_key_table() {
    using namespace actions;
    static const std::vector<KeyBindingRow> table{
        {"mod-q", Quit, ""},
        {"mod-n", ComposeMail, ""},
        {"mod-k", SearchMail, "MailApp"},
        {"mod-f", SearchMail, "MailApp"},
        {"mod-shift-r", SyncNow, "MailApp"},
        {"mod-0", ShowHome, "MailApp"},
        {"mod-1", ShowInbox, "MailApp"},
        {"mod-2", ShowAwaiting, "MailApp"},
        {"mod-3", ShowSent, "MailApp"},
        {"mod-4", ShowTasks, "MailApp"},
        {"mod-,", OpenSettings, "MailApp"},
        {"mod-r", ReplyMessage, "MailApp"},
        {"mod-alt-r", ReplyAllMessage, "MailApp"},
        {"mod-shift-f", ForwardMessage, "MailApp"},
        {"mod-shift-l", ToggleFlagSelection, "MailApp"},
        {"mod-shift-u", ToggleReadSelection, "MailApp"},
        {"escape", CloseOverlay, "MailApp"},
        {"down", NextMessage, "MailApp && !TextInput"},
        {"up", PreviousMessage, "MailApp && !TextInput"},
        {"j", NextMessage, "MailApp && !TextInput"},
        {"k", PreviousMessage, "MailApp && !TextInput"},
        {"shift-down", ExtendNext, "MailApp && !TextInput"},
        {"shift-up", ExtendPrevious, "MailApp && !TextInput"},
        {"mod-a", SelectAllMessages, "MailApp && !TextInput"},
        {"backspace", DeleteSelection, "MailApp && !TextInput"},
        {"delete", DeleteSelection, "MailApp && !TextInput"},
        {"e", ArchiveSelection, "MailApp && !TextInput"},
        {"mod-enter", SendMail, "Composer"},
        {"mod-s", SaveDraft, "Composer"},
        {"mod-w", CloseWindow, ""},
        {"tab", NextField, "Composer"},
        {"shift-tab", PreviousField, "Composer"},
        {"tab", NextField, "Sheet"},
        {"shift-tab", PreviousField, "Sheet"},
    };
    return table;
}

std::string bound_keystroke(std::string_view keystroke) {
    std::string out(keystroke);
    // The search resumes 4 characters on, the length of the inserted "ctrl". "mod-shift-r" becomes
    // "ctrl-shift-r", and a keystroke without "mod" comes back unchanged.
    for (std::size_t at = out.find("mod"); at != std::string::npos; at = out.find("mod", at + 4)) out.replace(at, 3, "ctrl");
    return out;
}

std::vector<std::string> bind_key_rows(qui::Keymap& keymap, const std::vector<KeyBindingRow>& rows) {
    std::vector<std::string> refused;
    for (const KeyBindingRow& row : rows) {
        if (!is_registered_action(row.action)) {
            refused.emplace_back(row.action);
            // A string_view need not end in a null byte, so its length is passed along with the
            // pointer.
            std::fprintf(stderr, "Keymap: no action named %.*s\n", static_cast<int>(row.action.size()), row.action.data());
            continue;
        }
        auto bound = keymap.bind(bound_keystroke(row.keystroke), std::string(row.action), std::string(row.context));
        // A keystroke the keymap rejects is printed but not added to the returned list, which
        // holds unregistered actions alone. An empty list therefore does not prove that each row
        // was bound.
        if (!bound) std::fprintf(stderr, "Keymap: %s\n", bound.error().c_str());
    }
    return refused;
}

void bind_app_keys(qui::Keymap& keymap) { bind_key_rows(keymap, app_key_table()); }

// Separators are left out of the check, since they stand for no action. The names come back in
// menu order, and a name used by two items appears twice.
std::vector<std::string> unknown_menu_actions(const std::vector<qui::Menu>& menus) {
    std::vector<std::string> unknown;
    for (const qui::Menu& menu : menus)
        for (const qui::MenuItem& item : menu.items)
            if (!item.separator && !is_registered_action(item.action)) unknown.push_back(item.action);
    return unknown;
}

std::vector<qui::Menu> app_menus(UpdateCheckAvailable can_check) {
    using namespace actions;
    // Labels are translated at the moment the menu is built, so a change of language shows only
    // after the menus are built and installed again.
    auto item = [](std::string_view label, std::string_view action, qui::MenuRole role = qui::MenuRole::None) {
        return qui::menu_item(QString::fromStdString(tr(label)), std::string(action), role);
    };
    qui::MenuItem check_updates = item("Controlla aggiornamenti…", CheckForUpdates);
    // An unset can_check leaves the item without a condition. The test is needed because calling
    // an empty std::function throws. The lambda keeps its own copy, since the menus outlive this
    // call.
    if (can_check) check_updates = qui::enabled_when(std::move(check_updates), [can_check](const qui::Window&) { return can_check(); });
    // Undo, not the Cancel of the buttons that share its Italian word.
    qui::MenuItem undo = qui::menu_item(QString::fromStdString(tr_in("Modifica", "Annulla")), std::string(text_input::Undo),
                                        qui::MenuRole::Undo);
    auto title = [](std::string_view label) { return QString::fromStdString(tr(label)); };
    const qui::MenuItem separator = qui::menu_separator();
    return {
        {QStringLiteral("Quillery"),
         {item("Informazioni su Quillery", ShowSupport), check_updates, separator,
          item("Impostazioni…", OpenSettings), separator, qui::mac_only(item("Nascondi Quillery", HideApp)),
          qui::mac_only(item("Nascondi altre", HideOthers)), qui::mac_only(item("Mostra tutte", ShowAll)), separator,
          item("Esci da Quillery", Quit)}},
        {title("File"), {item("Nuovo messaggio", ComposeMail), qui::needs_handler(item("Salva bozza", SaveDraft)), separator,
                         item("Chiudi finestra", CloseWindow)}},
        {title("Modifica"),
         {undo, item("Ripeti", text_input::Redo, qui::MenuRole::Redo),
          separator, item("Taglia", text_input::Cut, qui::MenuRole::Cut), item("Copia", text_input::Copy, qui::MenuRole::Copy),
          item("Incolla", text_input::Paste, qui::MenuRole::Paste),
          item("Seleziona tutto", text_input::SelectAll, qui::MenuRole::SelectAll), separator,
          item("Cerca nella posta", SearchMail)}},
        {title("Posta"),
         {item("Sincronizza ora", SyncNow), separator, item("Home", ShowHome),
          item("In arrivo (tutti gli account)", ShowInbox), item("Da rispondere", ShowAwaiting),
          item("Inviata", ShowSent), item("To-do", ShowTasks), separator, item("Rispondi", ReplyMessage),
          item("Rispondi a tutti", ReplyAllMessage), item("Inoltra", ForwardMessage), separator,
          item("Archivia", ArchiveSelection), item("Sposta nel Cestino", DeleteSelection),
          item("Contrassegna", ToggleFlagSelection), item("Segna come letto/non letto", ToggleReadSelection)}},
        {title("Finestra"), {item("Riduci", Minimize), item("Ridimensiona", Zoom)}},
        {title("Aiuto"), {item("Supporto Quillery", ShowSupport)}},
    };
}

void install_app_menus(qui::Keymap& keymap, UpdateCheckAvailable can_check) {
    // Clearing first lets this function run again without leaving the earlier bindings behind.
    keymap.clear();
    bind_text_input_keys(keymap);
    // These two rows are already written with ctrl, which bound_keystroke passes through
    // unchanged.
    bind_key_rows(keymap, {{"ctrl-c", text_input::Copy, "SelectableText"}, {"ctrl-a", text_input::SelectAll, "SelectableText"}});
    bind_app_keys(keymap);
    // The palette opens over an open sheet or menu, and closes again.
    qui::App::get().set_global(std::make_shared<qui::ActionsPassingLayers>(
        qui::ActionsPassingLayers{{std::string(actions::SearchMail)}}));
    // Under an open sheet or dialog Ctrl+W closes that, as Escape does, not the window.
    qui::App::get().set_global(std::make_shared<qui::ActionsDismissingLayers>(
        qui::ActionsDismissingLayers{{std::string(actions::CloseWindow)}}));
    std::vector<qui::Menu> menus = app_menus(std::move(can_check));
    // Must come before the move below, which takes the menus' contents away. An unknown action
    // only produces a message here; the menus are installed all the same.
    for (const std::string& name : unknown_menu_actions(menus)) std::fprintf(stderr, "Menu: no action named %s\n", name.c_str());
    qui::set_app_menus(std::move(menus));
}

}  // namespace quillery
