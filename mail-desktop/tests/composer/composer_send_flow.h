// Composers opened on a test shell's main window, and a send played on one
// without its window: the send checks, the copy on the shell's background
// executor and the hand-over to the outbox.
#pragma once

#include "composer/composer_send.h"
#include "view_harness.h"

#include <fstream>

namespace quillery::test {

inline std::shared_ptr<Composer> open_test_composer(AppParts& app, std::string account_id) {
    ComposerOpening opening;
    opening.preferences = app.preferences;
    opening.accounts = app.accounts;
    opening.store = app.store;
    opening.shell = app.shell.weak_shell();
    opening.executor = app.executor;
    auto composer = make_composer(std::move(opening));
    composer->account_id = std::move(account_id);
    return composer;
}

struct ComposerSendFlow {
    AppParts& app;
    ManualExecutor& manual;
    std::shared_ptr<Composer> composer;
    int closed = 0;

    ComposerSendFlow(AppParts& shell_app, ManualExecutor& clock, std::string account_id)
        : app(shell_app), manual(clock), composer(open_test_composer(shell_app, std::move(account_id))) {
        composer->opening.preferences.undo_send_seconds = 5;
    }

    // A file of the user's, outside the outbox.
    void attach(const std::string& name, const std::string& content) {
        const auto path = app.paths.data_dir / ("utente-" + name);
        std::ofstream(path, std::ios::binary) << content;
        composer->attachments.push_back({path.string(), name, content.size()});
    }

    // Presses "Invia" and lets the copy finish.
    void send(bool confirmed = false) {
        send_composer(*composer, confirmed, [this] { ++closed; });
        manual.run_all();
    }

    std::optional<AgentDraft> draft_row() const {
        if (!composer->draft) return std::nullopt;
        const auto rows = app.store.load_agent_drafts(std::nullopt).value();
        for (const AgentDraft& row : rows)
            if (row.id == composer->draft->id) return row;
        return std::nullopt;
    }
};

}  // namespace quillery::test
