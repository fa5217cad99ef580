// A composer's send played without its window: the draft saved as the send
// checks save it, the bodies and queued mail prepared, the files copied on
// the shell's background executor and the row handed to the main window's
// outbox.
#pragma once

#include "composer/composer_send.h"
#include "shell_fixture.h"

#include <fstream>

namespace quillery::test {

struct ComposerSendFlow {
    MailApp& app;
    ManualExecutor& manual;
    DraftBook book = open_draft_book({}, std::nullopt, std::nullopt);
    SendInput input;
    std::vector<Account> accounts;

    ComposerSendFlow(MailApp& shell_app, ManualExecutor& clock, std::string account_id) : app(shell_app), manual(clock) {
        input.state.account_id = std::move(account_id);
        input.undo_send_seconds = 5;
        input.language = "it";
    }

    DraftHost host() const { return DraftHost{app.store}; }

    // A file of the user's, outside the outbox.
    void attach(const std::string& name, const std::string& content) {
        const auto path = app.paths.data_dir / ("utente-" + name);
        std::ofstream(path, std::ios::binary) << content;
        input.attachments.push_back({path.string(), name, content.size()});
    }

    DraftContent content() const {
        const ComposerState& s = input.state;
        return {s.account_id, s.to, s.cc, s.bcc, s.subject, s.body, s.body_format.value_or("")};
    }

    // Runs the send up to the hand-over and gives what the window would do.
    QueueOutcome send() {
        DraftOrigin origin{input.state.kind, input.state.quoted,
                           input.original ? input.original->messageId : std::nullopt};
        auto saved = save_composer_draft(book, content(), origin, host(), true);
        EXPECT_TRUE(saved) << saved.error().full();
        input.state.draft = book.draft;
        input.accounts = accounts;
        const OutgoingBodies bodies = composer_bodies(input);
        book.sending = true;
        std::optional<StagedSend> staged;
        stage_in_background(app.executor, prepare_send(input, bodies, app.outbox_folder(), app.executor.utc_now()),
                            [&staged](StagedSend result) { staged.emplace(std::move(result)); });
        manual.run_all();
        EXPECT_TRUE(staged);
        return queue_composed_mail(std::move(*staged), book, [this](OutboxItem item, std::optional<AgentDraft> draft) {
            return std::optional<Result<void>>(app.enqueue_outgoing(std::move(item), std::move(draft)));
        });
    }

    std::optional<AgentDraft> draft_row() const {
        if (!book.draft) return std::nullopt;
        const auto rows = app.store.load_agent_drafts(std::nullopt).value();
        for (const AgentDraft& row : rows)
            if (row.id == book.draft->id) return row;
        return std::nullopt;
    }
};

}  // namespace quillery::test
