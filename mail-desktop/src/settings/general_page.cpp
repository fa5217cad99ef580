// The General page: language, start at login, the start view, the sync
// interval with a sync-now button, and the keyboard shortcuts.
#include "i18n/dates.h"
#include "i18n/translator.h"
#include "settings/settings_pages.h"
#include "settings/settings_picker.h"
#include "ui/button.h"
#include "ui/page_blocks.h"

#include <array>

namespace quillery {

namespace {

// Both pointers refer to string literals, so the rows need no clean-up and the table below can be
// constexpr.
struct Shortcut {
    const char* action;  // source text
    const char* keys;    // shown as written
};

// Text for display only: these rows bind no key, so a changed shortcut has to be changed here as
// well. The count is part of the type. A twelfth row without raising 11 doesn't compile, while
// raising it without adding a row leaves null pointers that shortcuts_section would pass on as
// text.
constexpr std::array<Shortcut, 11> kShortcuts{{
    {"Nuovo messaggio", "Ctrl+N"},
    {"Cerca nella posta", "Ctrl+K"},
    {"Sincronizza ora", "Ctrl+Shift+R"},
    {"Home", "Ctrl+0"},
    {"In arrivo (tutte le caselle)", "Ctrl+1"},
    {"Da rispondere", "Ctrl+2"},
    {"Inviata", "Ctrl+3"},
    {"Rispondi al messaggio aperto", "Ctrl+R"},
    {"Messaggio precedente o successivo", "↑ ↓"},
    {"Invia il messaggio", "Ctrl+Enter"},
    {"Impostazioni", "Ctrl+,"},
}};

// Each language is named in itself and left untranslated, so readers find their own even when the
// app is in one they can't read. Only the first entry, which follows the system, goes through
// tr_q. The first value of each pair is the code that set_language receives.
std::vector<PickerOption<std::string>> language_options() {
    std::vector<PickerOption<std::string>> options{{"system", tr_q("Come il sistema")}};
    for (const auto& [code, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"it", "Italiano"}, {"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"},
             {"pt-BR", "Português (Brasil)"}, {"nl", "Nederlands"}, {"ja", "日本語"}, {"zh-Hans", "简体中文"}})
        options.push_back({code, QString::fromUtf8(name)});
    return options;
}

// Only a failed switch leaves a note: it says why the switch kept its state.
std::optional<QString> launch_note(const SettingsState& settings) {
    // The status is shown as the shell stored it; no translation takes place here.
    if (settings.launch_status) return QString::fromStdString(*settings.launch_status);
    return std::nullopt;
}

QString launch_description() {
    // The first sentence is in every build. The second is picked at compile time, so a Windows
    // build doesn't contain it and needs no check at run time.
    QString text = tr_q("L'app parte da sola quando accendi il computer, così la posta è già aggiornata.");
#ifndef _WIN32
    // Where a Linux user finds it afterwards, in the desktop's own words.
    text += QStringLiteral(" ") + tr_q("Su Linux Quillery compare tra le applicazioni di avvio automatico del desktop.");
#endif
    return text;
}

qui::AnyElement language_section(const SettingsContext& context) {
    const Preferences& p = context.shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    // An empty stored language is drawn as the "system" entry, which would otherwise match no
    // option: "" selects "Come il sistema", "de" selects "Deutsch". Choosing that entry passes the
    // word "system" to set_language, not an empty string.
    rows.push_back(picker_row<std::string>(
        context, "pref-language", "Lingua dell'app",
        "Menu, pulsanti e testi dell'AI. Le email restano nella lingua in cui sono scritte.",
        p.language.empty() ? std::string("system") : p.language, language_options(), false,
        [](Shell& shell, const std::string& code, qui::Window&) { shell.set_language(code); }));
    return settings_section(tr_q("Lingua"), std::nullopt, std::move(rows));
}

qui::AnyElement start_section(const SettingsContext& context) {
    const Shell& shell = context.shell;
    std::vector<qui::AnyElement> rows;
    // Built apart from its row because the description comes from launch_description and the
    // control still needs a spoken name.
    qui::AnyElement launch = toggle_control(context, "pref-launch-at-login", shell.user_preferences().launch_at_login, false,
                                            [](Shell& a, bool on, qui::Window&) { a.switch_launch_at_login(on); });
    // Has to be set before the next statement moves the control into the row; after that, launch
    // no longer owns an element.
    launch->interactivity().accessible_name = tr_q("Apri Quillery all'accesso");
    rows.push_back(settings_row(tr_q("Apri Quillery all'accesso"), launch_description(), std::nullopt, std::move(launch)));
    // The label has no description because it reads on into the chosen value: "All'apertura
    // mostra", then "Home".
    rows.push_back(picker_row<StartScreen>(
        context, "pref-start-screen", "All'apertura mostra", nullptr, shell.user_preferences().start_screen,
        {{StartScreen::home, tr_q("Home")}, {StartScreen::inbox, tr_q("In arrivo")}, {StartScreen::tasks, tr_q("To-do")}},
        false, [](Shell& a, const StartScreen& screen, qui::Window&) {
            // The setter takes the enumerator's number, not the option's place in the list above.
            // Reordering the options is therefore harmless, but renumbering StartScreen changes
            // what is passed.
            a.set_start_screen(static_cast<std::size_t>(screen));
        }));
    return settings_section(tr_q("Avvio"), launch_note(context.settings), std::move(rows));
}

// The newest of the program's own last sync and every account's.
std::optional<UtcTime> latest_sync(const Shell& shell) {
    std::optional<UtcTime> latest = shell.last_sync_time();
    // Accounts that have never synced are skipped. With no time from the shell and accounts at
    // 10:00 and 10:05, the first fills latest and the second replaces it. The !latest test must
    // come first, since it guards the dereference after it. If nothing has synced, the result
    // stays empty and sync_section says so.
    for (const Account& account : shell.snapshot().accounts)
        if (account.lastSyncAt && (!latest || *account.lastSyncAt > *latest)) latest = account.lastSyncAt;
    return latest;
}

qui::AnyElement sync_section(const SettingsContext& context) {
    const Shell& shell = context.shell;
    std::vector<qui::AnyElement> rows;
    // The values are minutes, except 0, which means no automatic check and is placed last on
    // purpose, out of numeric order.
    std::vector<PickerOption<std::uint32_t>> minutes{{1, tr_q("Ogni minuto")},     {2, tr_q("Ogni 2 minuti")},
                                                     {5, tr_q("Ogni 5 minuti")},   {15, tr_q("Ogni 15 minuti")},
                                                     {30, tr_q("Ogni 30 minuti")}, {0, tr_q("Solo a mano")}};
    rows.push_back(picker_row<std::uint32_t>(
        context, "pref-sync-minutes", "Controlla nuova posta",
        "Ogni quanto Quillery chiede ai server se ci sono messaggi nuovi.", shell.user_preferences().sync_minutes, minutes,
        false, [](Shell& a, const std::uint32_t& value, qui::Window&) { a.set_sync_minutes(value); }));
    const std::optional<UtcTime> latest = latest_sync(shell);
    // relative_time works on a Moment, so the UTC time is first cast to that clock's duration. The
    // wording is fixed when the section is built and grows old until the page is built again.
    const QString last = latest ? QString::fromStdString(tr_args(
                                      "Ultimo aggiornamento %@",
                                      {relative_time(std::chrono::time_point_cast<Moment::duration>(*latest))}))
                                : tr_q("Mai sincronizzato");
    // Disabled with no account to sync, and also while a sync is running, so that a second click
    // can't ask for another.
    qui::AnyElement button = settings_button(context, "settings-sync-now", tr_q("Sincronizza"), ButtonVariant::Secondary,
                                             ButtonSize::Small, "arrow.clockwise",
                                             shell.snapshot().accounts.empty() || shell.sync_in_progress(),
                                             [](Shell& a) { a.sync_now(); });
    rows.push_back(settings_row(tr_q("Sincronizza adesso"), last, std::nullopt, std::move(button)));
    return settings_section(tr_q("Sincronizzazione"), std::nullopt, std::move(rows));
}

qui::AnyElement shortcuts_section() {
    std::vector<qui::AnyElement> rows;
    // Only the action is translated. The keys go through fromUtf8 because the arrows are not
    // ASCII.
    for (const Shortcut& shortcut : kShortcuts)
        rows.push_back(settings_row(tr_q(shortcut.action), std::nullopt, std::nullopt,
                                    qui::into_element(keycap(QString::fromUtf8(shortcut.keys)))));
    return settings_section(tr_q("Scorciatoie da tastiera"), std::nullopt, std::move(rows));
}

}  // namespace

// The blocks appear in the order they are pushed. A row added to a section also needs an entry in
// option_rows in settings_options.cpp, or the settings search won't find it.
SettingsBlocks render_general_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(language_section(context));
    blocks.push_back(start_section(context));
    blocks.push_back(sync_section(context));
    blocks.push_back(shortcuts_section());
    return blocks;
}

}  // namespace quillery
