/*
 * Draws the updates settings page and checks what it says and which of its controls respond.
 * Without an adjustment the window has no feed; with_feed gives it an updater that has an address.
 * The tests then write update state straight into AppParts and call refresh() before reading the
 * page again, while choices made by clicking are read back through stored().
 */
#include "settings_fixture.h"

#include "app/mail_app_options.h"
#include "updates/updater.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// A build with a feed address; the check itself is never let run here.
class FeedOnly final : public Updater {
public:
    std::string feed_url() const override { return "https://aggiornamenti.esempio.it/updates/latest.json"; }
    // The outcome holds an empty optional, so it carries no offer.
    UpdateCheckOutcome check(const std::string&, UpdatesChannel) override { return std::optional<AvailableUpdate>(); }
};

void with_feed(MailAppOptions& o) { o.updater = std::make_shared<FeedOnly>(); }

TEST(UpdatesPage, WithoutAFeedItSaysSoAndDisablesTheControls) {
    SettingsWindow w(SettingsPage::Updates, false);
    EXPECT_NE(w.text_of("settings-content").find("Il server degli aggiornamenti non è ancora configurato"), std::string::npos);
    EXPECT_EQ(w.text_of("update-last-check"), "Mai");
    // All three controls must ignore their click: below, no channel list has opened, the automatic
    // flag is still true and no check is running.
    w.window.click("update-check");
    w.window.click("update-auto");
    w.window.click("update-channel-button");
    EXPECT_FALSE(w.exists("update-channel-1"));
    EXPECT_TRUE(w.app().preferences.updates_automatic);
    EXPECT_FALSE(w.app().update_check_running);
    w.keep_png("settings-updates-unconfigured");
}

TEST(UpdatesPage, TheStatusFollowsTheUpdaterFirstMatchFirst) {
    SettingsWindow w(SettingsPage::Updates, false, false, with_feed);
    AppParts& app = w.app();
    EXPECT_EQ(w.text_of("settings-content").find("Hai l'ultima versione."), std::string::npos);
    app.update_checked_at = utc_now();
    w.refresh();
    EXPECT_NE(w.text_of("settings-content").find("Hai l'ultima versione."), std::string::npos);
    app.update_status = "Controllo aggiornamenti non riuscito: rete";
    w.refresh();
    EXPECT_NE(w.text_of("settings-content").find("non riuscito: rete"), std::string::npos);
    // The failure text is still in update_status, so its absence below shows that an offer
    // outranks it.
    app.available_update = AvailableUpdate{"1.2.0", "", std::nullopt, std::nullopt};
    w.refresh();
    EXPECT_EQ(w.text_of("settings-content").find("non riuscito: rete"), std::string::npos);
    EXPECT_NE(w.text_of("settings-content").find("Disponibile la versione 1.2.0"), std::string::npos);
    EXPECT_EQ(w.text_of("update-install"), "Installa");
    auto progress = new_download_progress();
    // 419 of 1000 bytes is 41.9%, and the button reads 41%: the share is cut, not rounded.
    progress->store(419);
    app.update_phase.state = UpdatePhase::Downloading{progress, 1000};
    w.refresh();
    EXPECT_EQ(w.text_of("update-install"), "Scaricamento… 41%");
    app.update_check_running = true;
    w.refresh();
    EXPECT_EQ(w.text_of("update-check"), "Controllo in corso…");
    w.keep_png("settings-updates-checking");
}

TEST(UpdatesPage, TheOptionsReachTheirSetters) {
    SettingsWindow w(SettingsPage::Updates, false, false, with_feed);
    // The flag starts out true, so one click turns it off.
    w.window.click("update-auto");
    w.pick("update-channel", 1);
    EXPECT_FALSE(w.stored().updates_automatic);
    EXPECT_EQ(w.stored().updates_channel, UpdatesChannel::beta);
    EXPECT_NE(w.text_of("settings-content").find("Canale Beta"), std::string::npos);
}

}  // namespace
}  // namespace quillery::test
