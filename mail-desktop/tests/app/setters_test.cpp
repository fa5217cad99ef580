/*
 * Checks the setters that change preferences, and the notification texts and update messages that
 * the user sees. A setter changes the app's copy in memory and writes the preferences file in the
 * same call, so the tests read either the file or app->preferences right after it. The
 * notification tests mostly call new_mail_notification directly, which needs no app, and go
 * through the app for what demo mode suppresses.
 */
#include "app/desktop_services.h"
#include "i18n/translator.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(Setters, EveryChangeIsSavedAtOnce) {
    ShellHarness h;
    h.app->set_sync_minutes(15);
    h.app->set_remote_images(1);
    auto stored = load_preferences(h.app->paths.preferences_path);
    ASSERT_TRUE(stored) << stored.error().full();
    EXPECT_EQ(stored->sync_minutes, 15u);
    EXPECT_EQ(stored->remote_images, RemoteImages::always);
    // The older yes/no value follows the choice: 1 stores "always" and true, 0 stores "ask" and
    // false.
    EXPECT_TRUE(stored->remote_images_enabled);
    h.app->set_remote_images(0);
    EXPECT_EQ(h.app->preferences.remote_images, RemoteImages::ask);
    EXPECT_FALSE(h.app->preferences.remote_images_enabled);
}

TEST(Setters, ListSettersKeepOneEntryPerId) {
    ShellHarness h;
    h.app->set_account_notifications("a", false);
    h.app->set_account_notifications("a", false);
    // Muting the same account twice must leave one entry, or unmuting it once could leave it
    // muted.
    EXPECT_EQ(h.app->preferences.notify_muted_accounts, std::vector<std::string>{"a"});
    h.app->set_account_notifications("a", true);
    EXPECT_TRUE(h.app->preferences.notify_muted_accounts.empty());
    h.app->dismiss_home_ai_banner();
    h.app->dismiss_home_ai_banner();
    EXPECT_EQ(h.app->preferences.dismissed_notices, std::vector<std::string>{"home.hideAIBanner"});
    h.app->set_default_account("a");
    h.app->set_default_account("");
    // An empty id clears the default account instead of storing an empty string.
    EXPECT_FALSE(h.app->preferences.default_account);
    h.app->set_message_zoom(2);
    // The argument is not the factor itself: 2 is stored as 1.15.
    EXPECT_FLOAT_EQ(h.app->preferences.message_zoom, 1.15f);
}

TEST(Setters, AFailedSaveKeepsTheChangeAndShowsTheErrorToast) {
    ShellHarness h;
    // A directory at the file's path makes the write fail, whatever rights the test runs with.
    std::filesystem::create_directories(h.app->paths.preferences_path);  // a folder where the file should be
    h.app->set_notify_sound(false);
    EXPECT_FALSE(h.app->preferences.notify_sound);
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->kind, ToastKind::Error);
    const std::string& text = h.app->toast->text;
    const std::string lead = "Impossibile salvare le preferenze: ";
    EXPECT_EQ(text.rfind(lead, 0), 0u) << text;
    // The search starts at 1, past the lead found at 0, so a message wrapped twice would be caught
    // here.
    EXPECT_EQ(text.find(lead, 1), std::string::npos) << "the lead text once: " << text;
    EXPECT_GT(text.size(), lead.size()) << "and why";
}

TEST(Setters, OnlyALanguageChangeRetranslatesPlaceholdersAndMenus) {
    ShellHarness h;
    int menus = 0;
    h.app->on_language_change = [&] { ++menus; };
    h.app->search_input->set_input_text("già scritto");
    h.app->set_notify_preview(false);
    // A setter other than the language must not rebuild the menus.
    EXPECT_EQ(menus, 0);
    h.app->set_language("en");
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(h.app->search_input->placeholder, tr("Cerca nella posta"));
    EXPECT_EQ(h.app->search_input->text(), "già scritto");
    // Setting the language already in use is no change, so the count stays at 1.
    h.app->set_language("en");
    EXPECT_EQ(menus, 1);
    // tr() takes no app, so the language outlives this harness; other tests compare Italian texts.
    h.app->set_language("it");
}

Preferences notify_prefs(bool preview) {
    Preferences p = default_preferences();
    p.notify_preview = preview;
    return p;
}

MailMessage incoming(std::string account, std::string from_name, std::string subject, std::string snippet = "") {
    MailMessage m = sample_message(sample_folder(account, "INBOX", FolderRole::inbox), 1, std::move(subject));
    m.fromName = std::move(from_name);
    m.fromAddress = "chi@esempio.it";
    m.snippet = std::move(snippet);
    return m;
}

TEST(NewMailNotification, TextsFollowCountPreviewAndMutedAccounts) {
    Preferences muted = notify_prefs(true);
    muted.notify_muted_accounts = {"m"};
    // Two of the three messages belong to the muted account, so the text is that for a single
    // message. The space after "Giulia" is trimmed, and with one account its name is not shown.
    auto one = new_mail_notification({incoming("m", "A", "x"), incoming("a", "Giulia ", "Preventivo", "Ciao"),
                                      incoming("m", "B", "y")},
                                     muted, {sample_account("a")});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title, "Giulia");
    EXPECT_EQ(one->body, "Preventivo\nCiao");

    // A name of spaces gives way to the address, and a subject of spaces to the "no subject" text.
    // With two accounts the body also names the mailbox.
    auto blank = new_mail_notification({incoming("a", "   ", "  ")}, notify_prefs(true),
                                       {sample_account("a"), sample_account("b")});
    EXPECT_EQ(blank->title, "chi@esempio.it");
    EXPECT_EQ(blank->body, "Casella a · (nessun oggetto)") << "no preview line while the text is unknown";
    // A snippet of nothing but white space adds no second line.
    auto spaces = new_mail_notification({incoming("a", "G", "S", "  \n ")}, notify_prefs(true), {});
    EXPECT_EQ(spaces->body, "S");

    auto plain = new_mail_notification({incoming("a", "G", "S")}, notify_prefs(false), {});
    EXPECT_EQ(plain->title, "Nuovo messaggio");
    EXPECT_EQ(plain->body, "");

    std::vector<MailMessage> five;
    for (int i = 0; i < 5; ++i) five.push_back(incoming("a", "N" + std::to_string(i), "S" + std::to_string(i)));
    // The title counts all five messages, while the body stops after three.
    auto many = new_mail_notification(five, notify_prefs(true), {});
    EXPECT_EQ(many->title, "5 nuovi messaggi");
    EXPECT_EQ(many->body, "N0: S0\nN1: S1\nN2: S2");

    Preferences off = default_preferences();
    off.notifications_enabled = false;
    EXPECT_FALSE(new_mail_notification(five, off, {}));
}

TEST(NewMailNotification, PreviewIsCutAtACharacterBoundary) {
    std::string snippet;
    // The letter takes two bytes in UTF-8, so the snippet has 150 characters in 300 bytes. The
    // limit of 140 counts characters and gives 280 bytes; a cut by bytes could split a letter.
    for (int i = 0; i < 150; ++i) snippet += "è";
    auto note = new_mail_notification({incoming("a", "G", "S", snippet)}, notify_prefs(true), {});
    EXPECT_EQ(note->body, "S\n" + first_characters(snippet, 140));
    EXPECT_EQ(first_characters(snippet, 140).size(), 280u);
}

TEST(NewMailNotification, DemoModePostsNothing) {
    ShellHarness h(true);
    h.app->notify_new_mail({incoming("a", "G", "S")});
    EXPECT_TRUE(h.notifications.empty());
    // Demo mode holds back new mail only; the test notification that the user asks for is still
    // posted.
    h.app->send_test_notification();
    ASSERT_EQ(h.notifications.size(), 1u);
    EXPECT_EQ(h.notifications[0].title, "Quillery");
}

TEST(UpdateCheck, ThisBuildHasNoFeedAndSaysSoOnlyWhenAsked) {
    ShellHarness h;
    h.app->check_for_updates(false);
    EXPECT_FALSE(h.app->update_check_running);
    // A check that the user did not ask for leaves no status text; the one asked for explains why
    // nothing happened.
    EXPECT_FALSE(h.app->update_status);
    h.app->check_for_updates(true);
    EXPECT_EQ(h.app->update_status, "Il server degli aggiornamenti non è ancora configurato in questa versione.");
    EXPECT_FALSE(h.app->update_checked_at);  // nothing was checked
}

}  // namespace
}  // namespace quillery::test
