// The main window on the Agents page over a store the test fills, with the
// texts under an element and pictures kept for review.
#pragma once

#include "qui/testing.h"
#include "view_harness.h"

#include <functional>
#include <string>

namespace quillery::test {

struct AgentsWindow {
    explicit AgentsWindow(MailArchive store, bool dark = false, bool demo = false,
                          std::function<void(MailAppOptions&)> adjust = nullptr);
    AppParts& app() { return *harness.app; }
    // Draws, lets the work the frame started finish, and draws again.
    void settle();
    // Reloads the snapshot and draws the page again.
    void reload();
    // The texts under the element, in drawing order, joined by "|".
    std::string text_of(const std::string& id);
    void keep_png(const std::string& name);

    ViewHarness harness;
    qui::testing::TestWindow window;
};

AgentDraft sample_draft(std::string id, std::string account, std::string subject, std::string agent,
                        std::chrono::minutes age, DraftStatus status = DraftStatus::pending);

}  // namespace quillery::test
