/*
 * Builds the seeded mail store and the main window around it, and reads texts and pictures back. A
 * SidebarWindow hands the seed to its harness, wraps the harness's root in a window, then settles,
 * installs the menus, sets the focus and draws, so a test starts from a finished drawing. Reading
 * a text or saving a picture draws first, so both show the state of that moment.
 */
#include "sidebar_fixture.h"

#include "app/key_bindings.h"
#include "app/mail_app_options.h"
#include "qui/app.h"
#include "qui/text.h"

#include <QDir>

namespace quillery::test {

// The writes are checked with EXPECT_TRUE because the ASSERT macros need a function that returns
// void. A failed write is therefore reported, but the seeding goes on.
MailArchive seeded_store() {
    MailArchive store = memory_store();
    Account first = sample_account("a1", 0);
    Account second = sample_account("a2", 1);
    second.displayName = "Casella con un nome davvero molto lungo che non entra";
    second.lastError = "Accesso IMAP fallito";
    EXPECT_TRUE(store.upsert_account(first));
    EXPECT_TRUE(store.upsert_account(second));
    Folder inbox = sample_folder("a1", "INBOX", FolderRole::inbox);
    inbox.unreadCount = -1;  // as a server may report it: no count
    std::vector<Folder> folders{inbox};
    for (auto [path, role] : std::vector<std::pair<const char*, FolderRole>>{
             {"Sent", FolderRole::sent}, {"Drafts", FolderRole::drafts}, {"Archive", FolderRole::archive},
             {"Trash", FolderRole::trash}, {"Junk", FolderRole::junk}, {"Progetti", FolderRole::other}})
        folders.push_back(sample_folder("a1", path, role));
    // back() is still Progetti here, the last entry of the list above; once the second account's
    // inbox is added it no longer would be.
    folders.back().unreadCount = 4;
    folders.push_back(sample_folder("a2", "INBOX", FolderRole::inbox));
    EXPECT_TRUE(store.upsert_folders(folders));
    std::vector<MailMessage> unread;
    // A thousand mails go past both limits the rows have: 999 for a count in digits and 500 for
    // the awaiting-reply list.
    for (int uid = 1; uid <= 1000; ++uid) unread.push_back(sample_message(inbox, uid, "Preventivo " + std::to_string(uid)));
    EXPECT_TRUE(store.upsert_messages(unread));
    EXPECT_TRUE(store.upsert_label({"l1", "Clienti", "#34A181", "", 0}));
    // The colour is deliberately not a hex value; the label must still get its row.
    EXPECT_TRUE(store.upsert_label({"l2", "Fatture", "non-un-colore", "", 1}));
    EXPECT_TRUE(store.set_label_on_messages({unread[0], unread[1], unread[2]}, "l1", true, LabelSource::user));
    TaskItem task;
    task.id = "t1";
    task.title = "Rispondere";
    EXPECT_TRUE(store.upsert_task(task));
    SavedFilter blank;
    blank.id = "f1";
    blank.name = "   ";
    EXPECT_TRUE(store.save_saved_filters({blank}));
    return store;
}

// The header declares harness before window, so the app exists when window takes its root. The
// caller's adjust may be null, and it runs after the appearance is set, so it has the last word on
// the options.
SidebarWindow::SidebarWindow(bool demo, bool dark, std::function<void(MailAppOptions&)> adjust, QSize size)
    : harness(demo, seeded_store(),
              [dark, adjust](MailAppOptions& o) {
                  o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
                  if (adjust) adjust(o);
              }),
      window(harness.app->root, size) {
    harness.settle();
    install_app_menus(qui::App::get().keymap());
    window.window().focus(harness.app->focus);
    window.draw();
}

// Walks the tree depth first, a parent before its children, so texts come in tree order. An id
// that isn't found gives an empty string, the same as an element without text.
std::string drawn_text(qui::testing::TestWindow& window, const std::string& id) {
    window.draw();
    qui::Element* root = window.find(id);
    if (!root) return {};
    std::string out;
    std::function<void(qui::Element&)> walk = [&](qui::Element& e) {
        if (auto* text = dynamic_cast<qui::Text*>(&e)) {
            if (!out.empty()) out += "|";
            out += text->content().toStdString();
        }
        for (auto& child : e.child_elements())
            if (child) walk(*child);
    };
    walk(*root);
    return out;
}

void keep_window_png(qui::testing::TestWindow& window, const std::string& name) {
    // The folder lies under the directory the tests run in and is created when absent.
    const QString dir = QDir::currentPath() + "/artefacts";
    QDir().mkpath(dir);
    window.draw();
    window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
}

std::string SidebarWindow::text_of(const std::string& id) { return drawn_text(window, id); }

void SidebarWindow::keep_png(const std::string& name) { keep_window_png(window, name); }

}  // namespace quillery::test
