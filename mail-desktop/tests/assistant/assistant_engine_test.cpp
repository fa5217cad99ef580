// One request through the real local engine: the tiny GGUF model written at
// test time stands in for the catalogue model, and the job's events reach the
// panel through the program's own executor and event pump.
#include "assistant/assistant_conversation.h"
#include "assistant/assistant_text.h"
#include "composer/composer_window.h"
#include "app/mail_app.h"
#include "engine/ai_engine.h"
#include "qui/testing.h"
#include "store/mail_archive.h"
#include "support/tiny_model.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <chrono>

namespace quillery::test {
namespace {

// Processes the UI queue until the condition holds; false when it never does.
template <class Condition>
bool wait_for(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

TEST(AssistantEngine, AFreeRequestIsWrittenByTheLocalModel) {
    qui::testing::ensure_app();
    set_run_thread_cap(1);
    TempFolder folder;
    // A context as large as the compose prompts ask for.
    static const ModelSpec spec = write_tiny_model(folder.path() / "Models", "tiny-model.gguf", 8192);
    const std::array<ModelSpec, 1> catalog{spec};
    ASSERT_TRUE(ensure_engine(model_file_path(spec, folder.path() / "Models"), catalog));

    auto store = open_memory_store();
    ASSERT_TRUE(store);
    MailAppOptions options;
    options.paths = data_paths_in(folder.path());
    options.preferences = default_preferences();
    std::shared_ptr<MailApp> app = new_mail_app(*store, std::move(options));
    app->local_model = model_state_in(folder.path() / "Models", false);
    app->local_model.spec = &spec;
    app->local_model.install_status = install_status::Installed{};

    std::shared_ptr<Composer> composer = new_composer(composer_opening(*app), {});
    qui::testing::TestWindow window(composer, kComposerWindowSize);
    attach_composer_window(*composer, window.window());
    toggle_assistant(*composer);
    AssistantState& state = *composer->assistant;
    state.input->set_input_text("Scrivi a Paolo che arrivo tardi");
    submit_assistant_input(*composer);
    ASSERT_TRUE(state.busy) << state.error.value_or("");
    ASSERT_TRUE(wait_for([&] { return !state.busy; }));

    EXPECT_FALSE(state.error) << *state.error;
    ASSERT_EQ(state.messages.back().role, AssistantRole::Draft);
    EXPECT_EQ(state.messages.back().text, state.answer_text);
    EXPECT_EQ(state.stream.text, assistant_draft_text(state.answer_text));
    EXPECT_TRUE(std::holds_alternative<install_status::Installed>(app->local_model.install_status));
    unload_engine();
}

}  // namespace
}  // namespace quillery::test
