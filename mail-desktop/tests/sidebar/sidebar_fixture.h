// A main window over a seeded in-memory store, drawn offscreen, with the
// helpers the sidebar, palette and label tests share.
#pragma once

#include "qui/testing.h"
#include "view_harness.h"

#include <string>

namespace quillery::test {

// Two accounts (the first with 1,000 unread inbox messages, the second with a
// failed sync), folders of every role, two labels on some unread mail, a
// filter with a blank name and one open task.
MailArchive seeded_store();

// The drawn text of an element and its descendants, joined by "|".
std::string drawn_text(qui::testing::TestWindow& window, const std::string& id);
// Keeps a picture of the window for review under artefacts/.
void keep_window_png(qui::testing::TestWindow& window, const std::string& name);

struct SidebarWindow {
    explicit SidebarWindow(bool demo = true, bool dark = false, std::function<void(MailAppOptions&)> adjust = nullptr,
                           QSize size = {1280, 1200});
    AppParts& app() { return *harness.app; }
    // The drawn text of an element and its descendants, joined by "|".
    std::string text_of(const std::string& id);
    // Keeps a picture for review under artefacts/.
    void keep_png(const std::string& name);

    ViewHarness harness;
    qui::testing::TestWindow window;
};

}  // namespace quillery::test
