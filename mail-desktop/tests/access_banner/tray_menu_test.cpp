// The tray menu's entries from the recent access items, and when it is rebuilt.
#include "access_banner/access_banner.h"
#include "app/access_banner_window.h"
#include "app/mail_app.h"
#include "access_banner/access_tray_items.h"
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Covers two halves of the tray menu: the entries tray_menu_entries makes from a list of items and
// a given time, and the moments the running app hands a menu to its presenter. An item built here
// carries a code only when shown text is passed, so each case picks its kind by its arguments.
// Entries are flattened to their labels so that whole menus compare at once. The last test puts a
// recording presenter into the app and counts the menus it receives.
AccessItem found(std::string id, UtcTime at, std::optional<std::string> shown, std::optional<std::string> link) {
    AccessItem item;
    item.message_id = std::move(id);
    item.sender_text = "Banca Aurora";
    if (shown) item.match.code = "482913";
    item.match.matched_text = std::move(shown);
    item.match.link = std::move(link);
    item.found_at = at;
    return item;
}

std::vector<std::string> labels(const std::vector<TrayItem>& entries) {
    std::vector<std::string> out;
    for (const TrayItem& e : entries) out.push_back(e.label);
    return out;
}

const std::vector<std::string> kCommands{"Apri Quillery", "Nuovo messaggio", "Sincronizza ora", "",
                                         "Impostazioni…", "Esci da Quillery"};

TEST(TrayMenu, OnlyItemsYoungerThan900SecondsAreListed) {
    const UtcTime now = utc_now();
    EXPECT_EQ(labels(tray_menu_entries({}, now)), kCommands);
    // Exactly 900 seconds is already too old. Both sides use the one reading of now, so the age is
    // exact and the heading disappears along with the last item.
    EXPECT_EQ(labels(tray_menu_entries({found("old", now - 900s, "482 913", std::nullopt)}, now)), kCommands);

    const std::vector<AccessItem> recent{
        found("code", now - 300s, "482 913", "https://bank.example/login"),
        found("link", now - 1200s, std::nullopt, "https://app.example/auth"),
        found("nohost", now - 10s, std::nullopt, "https:///auth"),
        found("host", now - 20s, std::nullopt, "https://www.App.example/auth"),
    };
    const auto entries = tray_menu_entries(recent, now);
    std::vector<std::string> expected{"Codici e link di accesso", "Copia 482 913 · Banca Aurora",
                                      "Apri Banca Aurora · Banca Aurora", "Apri app.example · Banca Aurora", ""};
    expected.insert(expected.end(), kCommands.begin(), kCommands.end());
    EXPECT_EQ(labels(entries), expected);
    EXPECT_EQ(entries[1].kind, TrayKind::CopyCode);
    // Positions count in the list passed in, dropped items included: "host" is the third item
    // shown but keeps position 3.
    EXPECT_EQ(entries[1].item_position, 0u);
    EXPECT_EQ(entries[3].kind, TrayKind::OpenLink);
    EXPECT_EQ(entries[3].item_position, 3u);
    EXPECT_EQ(entries[4].kind, TrayKind::Label);
}

class RecordingTray final : public TrayPresenter {
public:
    void show_menu(const std::vector<TrayItem>& entries) override { menus.push_back(entries); }
    std::vector<std::vector<TrayItem>> menus;
};

TEST(TrayMenu, RebuiltOnNewItemsAndLoadsOnlyWhileTheTrayIconIsOn) {
    ShellHarness h;
    auto tray = std::make_shared<RecordingTray>();
    // The tray must be in place before settle, or the menu built after the data load would not be
    // recorded.
    h.app->access.tray = tray;
    h.settle();
    ASSERT_EQ(tray->menus.size(), 1u) << "after the data load";
    open_access_window(*h.app, found("m1", utc_now(), "482 913", std::nullopt));
    ASSERT_EQ(tray->menus.size(), 2u);
    EXPECT_EQ(tray->menus.back()[1].label, "Copia 482 913 · Banca Aurora");

    // With the icon off, neither a new item nor a reload may add to the two menus already
    // recorded.
    h.app->preferences.menu_bar_icon = false;
    open_access_window(*h.app, found("m2", utc_now(), "482 913", std::nullopt));
    h.app->reload_data();
    h.settle();
    EXPECT_EQ(tray->menus.size(), 2u);
}

}  // namespace
}  // namespace quillery::test
