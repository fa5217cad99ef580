/*
 * Checks the Support page: the diagnostics text and its masking, the two ways a request for help
 * is sent, the archive's size, and the rows that copy a value. The diagnostics are the thread
 * through most of it, since the same text goes into the mail request and onto the clipboard.
 * Outside effects are caught by hooks and by the harness, and time moves only when a test advances
 * the harness's clock.
 */
#include "settings_fixture.h"

#include "app/mail_app_options.h"
#include "qui/clipboard.h"
#include "settings/support_diagnostics.h"
#include "settings/value_row.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillery::test {
namespace {

// Splits at each line feed and always adds what follows the last one: "a\nb" gives two lines, a
// text ending in a line feed gives an empty last line, and an empty text gives one empty line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Two accounts whose names and addresses appear in their errors; the
// diagnostics mask each account line with its own account only, and the
// sidebar's errors with every account.
TEST(SupportDiagnostics, TheTextMasksNamesAndAddressesAgainstASeededStore) {
    SettingsWindow w(SettingsPage::Support, false);
    AppParts& app = w.app();
    ASSERT_EQ(app.accounts.size(), 2u);
    app.accounts[0].displayName = "Anna";
    app.accounts[0].senderName = "Al";  // too short to mask
    app.accounts[0].provider = MailProvider::arubaPEC;
    // Only the first account gets a sync time; the second is left without one and must read "mai"
    // below.
    app.accounts[0].lastSyncAt = parse_store_datetime("2024-05-23 13:25:41.000").value();
    app.accounts[1].email = "bruno@esempio.it";
    app.accounts[1].username = "bruno@esempio.it";
    app.accounts[1].lastError = "Login di bruno@esempio.it rifiutato; Anna scrive ad a1@esempio.it";
    app.sync_errors = {"Casella con un nome davvero molto lungo che non entra: bruno@esempio.it e Anna, Al"};
    app.last_sync = parse_store_datetime("2024-05-23 14:00:00.000").value();
    app.preferences.language = "en";

    const std::vector<std::string> lines = lines_of(diagnostics_text(app));
    // An ASSERT, because the lines are indexed up to 10 below.
    ASSERT_EQ(lines.size(), 11u) << diagnostics_text(app);
    EXPECT_EQ(lines[0].rfind("Quillery 1.0.1 (", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Sistema: ", 0), 0u);
    EXPECT_NE(lines[1].find("(linux, "), std::string::npos);
    EXPECT_EQ(lines[2], "Lingua: en (preferenza: en)");
    EXPECT_EQ(lines[3], "Modalità demo: no");
    EXPECT_EQ(lines[4], "Cartella dati: " + app.paths.data_dir.string());
    EXPECT_EQ(lines[5], "Sincronizzazione: ogni 5 min, ultima 2024-05-23 14:00 UTC");
    EXPECT_EQ(lines[6], "Caselle: 2");
    EXPECT_EQ(lines[7], "  1. Aruba PEC · IMAP porta 993 · SMTP porta 465 · 7 cartelle · ultima sincronizzazione "
                        "2024-05-23 13:25 UTC");
    EXPECT_EQ(lines[8], "  2. Altro IMAP · IMAP porta 993 · SMTP porta 465 · 1 cartelle · ultima sincronizzazione mai"
                        " · errore: Login di [casella] rifiutato; Anna scrive ad a1@esempio.it");
    EXPECT_EQ(lines[9], "Errori di sincronizzazione:");
    // Here every account counts: the long name in front, Bruno's address and "Anna" each become
    // "[casella]", and only "Al" is left as it was.
    EXPECT_EQ(lines[10], "  - [casella]: [casella] e [casella], Al");
}

TEST(SupportDiagnostics, WithoutAccountsTheRequestGoesToTheMailProgram) {
    std::vector<std::string> opened;
    // The hook collects the links instead of opening them. The vector is declared before the
    // window, so it outlives the hook that refers to it.
    SettingsWindow w(SettingsPage::Support, true, false,
                     [&opened](MailAppOptions& o) { o.hooks.open_mail_link = [&opened](const std::string& u) { opened.push_back(u); }; });
    // Without a mailbox there is nothing to send from, so the click below must produce a mailto
    // link and no composer.
    w.app().accounts.clear();
    w.refresh();
    EXPECT_EQ(w.text_of("diag-accounts"), "Nessuna");
    const std::vector<std::string> lines = lines_of(diagnostics_text(w.app()));
    EXPECT_EQ(lines.back(), "Caselle: 0");
    w.window.click("support-write");
    ASSERT_EQ(opened.size(), 1u);
    // The body is percent-encoded as a whole: the comma becomes %2C and each line feed %0A. In the
    // check below, %E2%80%94 is the three UTF-8 bytes of the dash.
    EXPECT_EQ(opened[0].rfind("mailto:supporto@quillery.app?subject=Assistenza%20Quillery&body=Buongiorno%2C%0A%0A", 0), 0u);
    EXPECT_NE(opened[0].find("%E2%80%94%20Informazioni%20tecniche%20%E2%80%94%0AQuillery%201.0.1"), std::string::npos);
    EXPECT_TRUE(w.harness.composers.empty());
}

TEST(SupportDiagnostics, WithAnAccountTheRequestOpensTheComposer) {
    SettingsWindow w(SettingsPage::Support);
    w.window.click("support-write");
    ASSERT_EQ(w.harness.composers.size(), 1u);
    const ComposerRequest& r = w.harness.composers[0];
    EXPECT_EQ(r.to, std::optional<std::string>("supporto@quillery.app"));
    EXPECT_EQ(r.subject, std::optional<std::string>("Assistenza Quillery"));
    ASSERT_TRUE(r.body);
    EXPECT_EQ(r.body->rfind("Buongiorno,\n\n[descrivi qui il problema]\n\n\n— Informazioni tecniche —\nQuillery ", 0), 0u);
    // None of the ids is set: the request is a new message, not a reply or a saved draft, and
    // names no account.
    EXPECT_FALSE(r.account_id || r.message_id || r.draft_id);
}

TEST(SupportDiagnostics, SizesMaskingEncodingAndTheSiteAddress) {
    struct Size {
        std::uint64_t bytes;
        const char* language;
        const char* text;
    };
    // Units step by 1000, and the unit is chosen before rounding: 999,999,999 bytes is still below
    // a GB, so it shows as "1000,0 MB". Beyond that GB is kept, so 2.3 million million bytes read
    // "2300,0 GB". The decimal sign follows the language.
    for (const Size& s : {Size{999, "it", "999 byte"}, Size{1000, "it", "1,0 KB"}, Size{1000, "en", "1.0 KB"},
                          Size{999'999'999, "it", "1000,0 MB"}, Size{1'500'000, "ja", "1.5 MB"},
                          Size{2'300'000'000'000, "de", "2300,0 GB"}, Size{0, "it", "0 byte"}})
        EXPECT_EQ(archive_size_text(s.bytes, s.language), s.text) << s.bytes;

    Account account = sample_account("x");
    account.displayName = "Li";
    account.senderName = " Bea ";
    // "Li" is too short to mask. The sender name is matched with its spaces, so of the two spaces
    // on each side of "Bea" one goes with the name and one stays.
    EXPECT_EQ(mask_with_account("Li e  Bea  e x@esempio.it", account), "Li e [casella] e [casella]");
    account.displayName = "Lino";
    // Four letters are enough, and every occurrence is replaced.
    EXPECT_EQ(mask_with_account("Lino, Lino", account), "[casella], [casella]");

    // Encoding works on bytes, so "é" becomes the two escapes %C3%A9. The marks "-_.~" pass
    // through, but "/" does not.
    EXPECT_EQ(percent_encode("a b\né-_.~/"), "a%20b%0A%C3%A9-_.~%2F");
    // A repeated scheme and a run of trailing slashes are removed completely, not just once.
    EXPECT_EQ(site_display_text("https://https://quillery.app///"), "quillery.app");
    EXPECT_EQ(site_display_text("http://esempio.it/"), "esempio.it");
}

TEST(SupportDiagnostics, TheArchiveRowTotalsTheDatabaseFiles) {
    SettingsWindow w(SettingsPage::Support);
    // Before the database exists the row gives no size at all.
    EXPECT_EQ(w.text_of("settings-content").find("Occupa"), std::string::npos);
    const std::filesystem::path db = w.app().paths.database_path;
    std::filesystem::create_directories(db.parent_path());
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // the page measures them.
    std::ofstream(db) << std::string(1200, 'x');
    // The file beside the database counts too: 1200 + 300 = 1500 bytes, shown as "1,5 KB".
    std::ofstream(db.string() + "-wal") << std::string(300, 'x');
    w.refresh();
    EXPECT_NE(w.text_of("settings-content").find("Occupa 1,5 KB."), std::string::npos);
    std::vector<std::filesystem::path> revealed;
    // The hook is replaced after the window was built, so the click has to look it up at that
    // moment.
    w.app().hooks.reveal_folder = [&revealed](const std::filesystem::path& p) { revealed.push_back(p); };
    w.window.click("support-reveal");
    EXPECT_EQ(revealed, std::vector<std::filesystem::path>{w.app().paths.data_dir});
}

TEST(ValueRows, TheCheckMarkFollowsTheLastCopyForOneAndAHalfSeconds) {
    SettingsWindow w(SettingsPage::Support);
    AppParts& app = w.app();
    // The first copy is at 0 ms, so its reset is due at 1500 ms. The second comes at 1000 ms and
    // is due at 2500 ms.
    w.window.click("support-email-copy");
    EXPECT_EQ(qui::read_clipboard()->text.toStdString(), "supporto@quillery.app");
    EXPECT_EQ(app.settings.copied_key, std::optional<std::string>("support-email"));
    w.harness.manual.advance(std::chrono::milliseconds(1000));
    w.window.click("support-copy");
    EXPECT_EQ(app.settings.copied_key, std::optional<std::string>("support-diagnostics"));
    EXPECT_EQ(qui::read_clipboard()->text.toStdString(), diagnostics_text(app));
    EXPECT_NE(w.text_of("support-copy").find("Copiato"), std::string::npos);
    // Now at 2000 ms: the first reset has run, and it must not clear a key that is no longer its
    // own.
    w.harness.manual.advance(std::chrono::milliseconds(1000));  // the address's reset finds another key
    EXPECT_EQ(app.settings.copied_key, std::optional<std::string>("support-diagnostics"));
    // This reaches 2500 ms, when the second copy's own reset clears the key.
    w.harness.manual.advance(std::chrono::milliseconds(500));
    EXPECT_FALSE(app.settings.copied_key);
    EXPECT_NE(w.text_of("support-copy").find("Copia"), std::string::npos);
    EXPECT_FALSE(w.exists("support-site-value-copy"));
    EXPECT_EQ(w.text_of("support-site-value"), "quillery.app");
}

TEST(SupportPage, EmptyingTheIconCacheHappensOnce) {
    SettingsWindow w(SettingsPage::Support);
    w.window.click("support-clear-icons");
    EXPECT_TRUE(w.app().settings.site_icons_cleared);
    // The button stays under the same id and changes its label to tell that the cache was emptied.
    EXPECT_EQ(w.text_of("support-clear-icons"), "Svuotata");
    w.keep_png("settings-support-after-clear");
}

}  // namespace
}  // namespace quillery::test
