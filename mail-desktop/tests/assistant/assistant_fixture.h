// A composer in an offscreen window beside a MailApp whose local model
// counts as installed, with the assistant's jobs answered by a script: each
// job records its request and gets the next scripted answer, or stays open
// until the test sends its events.
#pragma once

#include "assistant/assistant_conversation.h"
#include "composer/composer_window.h"
#include "qui/testing.h"
#include "theme/theme.h"
#include "view_harness.h"

#include <QDir>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery::test {

// Builds the surroundings in which a test can use the assistant without a model. The shell opens a
// composer in a window, and on first use opens the panel and replaces its job starter with the
// scripted engine's. From then on a request is recorded, and its events come from the script or
// from the test through the kept sender. A test calls open() or open_reply() first, then
// assistant() or type().
inline ai_event::Finished answer(std::string text) {
    GenerationOutput output;
    output.text = std::move(text);
    return ai_event::Finished{output};
}

// Jobs take scripts from the front of the queue. The list of open senders holds just the jobs that
// found no script, so its positions can differ from those in requests: after one scripted job, the
// second request belongs to open[0].
struct ScriptedEngine {
    std::vector<GenerationRequest> requests;
    std::deque<std::vector<AiEvent>> script;
    std::vector<Sender<AiEvent>> open;
    std::optional<std::string> refusal;

    // The starter keeps a pointer to this engine, so the engine must stay where it is for as long
    // as a panel can start jobs.
    AssistantJobStarter starter() {
        return [this](GenerationRequest request, const CancelFlag&) -> std::expected<Receiver<AiEvent>, std::string> {
            // Checked before recording, so a refused job leaves no trace in requests and uses up
            // no script.
            if (refusal) return std::unexpected(*refusal);
            requests.push_back(std::move(request));
            auto [sender, receiver] = make_channel<AiEvent>();
            if (script.empty()) {
                open.push_back(std::move(sender));
            } else {
                // These events are sent before the caller has the receiver, so they wait in the
                // channel.
                for (AiEvent& event : script.front()) sender.send(std::move(event));
                script.pop_front();
            }
            // The explicit move is needed: a name from a structured binding is not moved by a
            // plain return.
            return std::move(receiver);
        };
    }
    void then(std::vector<AiEvent> events) { script.push_back(std::move(events)); }
};

// Member order matters: window and composer are declared after the engine, so they are destroyed
// before it, while the starter's pointer is still good.
struct AssistantShell {
    ViewHarness shell;
    Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    ScriptedEngine engine;
    std::shared_ptr<Composer> composer;
    std::unique_ptr<qui::testing::TestWindow> window;

    explicit AssistantShell(bool model_installed = true) {
        Account account = sample_account("a");
        account.senderName = "Marco Rossi";
        EXPECT_TRUE(shell.store->upsert_account(account));
        EXPECT_TRUE(shell.store->upsert_folder(inbox));
        MailMessage original = sample_message(inbox, 7, "Preventivo");
        original.id = "m7";
        original.fromName = "Luca Bianchi";
        original.fromAddress = "luca@esempio.it";
        original.textBody = "Ciao, mi mandi il preventivo?";
        MailMessage unnamed = sample_message(inbox, 8, "Fattura");
        unnamed.id = "m8";
        unnamed.fromAddress = "anna.verdi@esempio.it";
        EXPECT_TRUE(shell.store->upsert_messages({original, unnamed}));
        shell.settle();
        shell.app->local_model = model_state_in(shell.folder.path() / "Models", false);
        // Only the status is set and no model file is written, which is enough because the
        // scripted engine does the work.
        if (model_installed) shell.app->local_model.install_status = install_status::Installed{};
    }

    Composer& open(ComposerRequest request = {}, bool dark = false) {
        install_theme(build_theme(dark, 0));
        composer = new_composer(composer_opening(*shell.app), request);
        window = std::make_unique<qui::testing::TestWindow>(composer, kComposerWindowSize);
        attach_composer_window(*composer, window->window());
        window->draw();
        return *composer;
    }
    Composer& open_reply(std::string message_id = "m7") {
        ComposerRequest request;
        request.kind = ComposerKind::Reply;
        request.message_id = std::move(message_id);
        return open(request);
    }
    // Opens the panel with the scripted engine in place of the local model.
    AssistantState& assistant() {
        // Toggling an open panel would close it, so later calls just return the state.
        if (!composer->assistant) {
            toggle_assistant(*composer);
            composer->assistant->start_job = engine.starter();
        }
        return *composer->assistant;
    }
    void type(const std::string& text) {
        assistant().input->set_input_text(text);
        submit_assistant_input(*composer);
        // Redraws so that a following click finds the rows the new state offers.
        window->draw();
    }
    std::string body() const { return composer->body->text(); }
    void save(const QString& name) {
        window->draw();
        QDir().mkpath(QStringLiteral(QUILLERY_ARTEFACT_DIR));
        window->save_png(QStringLiteral(QUILLERY_ARTEFACT_DIR) + '/' + name + ".png");
    }
    // The theme is shared by the process, so light is put back for the next test.
    ~AssistantShell() { install_theme(build_theme(false, 0)); }
};

}  // namespace quillery::test
