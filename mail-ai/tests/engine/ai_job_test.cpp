/*
 * Runs generation jobs on the tiny test model and checks the events they send, then checks the
 * helpers around a job: the log line, the refusal to start, the install status after an event and
 * the forwarding of tokens. The job tests call the thread function directly and read the channel
 * after it returns. The helper tests build their own state, flag or channel and load no model.
 */
#include <gtest/gtest.h>

#include "engine/ai_job.h"
#include "model/model_files.h"
#include "tiny_fixture.h"

namespace quillery {
namespace {

// The job runs on the calling thread, so the channel has to hold all its events before anyone
// reads them. The sender is moved into the job, which leaves none here while the loop drains the
// channel.
std::vector<AiEvent> run_job(const CancelFlag& cancel, std::uint32_t max_tokens = 6) {
    test::tiny_engine();  // the job finds the tiny model already in the slot
    auto [sender, receiver] = make_channel<AiEvent>();
    ai_job_thread(AiJob{test::tiny_model().path, {"S", "P", max_tokens, 0, 1024, 1}, cancel, std::move(sender)});
    std::vector<AiEvent> events;
    while (auto event = receiver.receive()) events.push_back(std::move(*event));
    return events;
}

TEST(AiJob, SendsLoadedTokensThenFinished) {
    const auto events = run_job(new_cancel_flag());
    // One Loaded, at least one Token and one Finished.
    ASSERT_GE(events.size(), 3U);
    EXPECT_TRUE(std::holds_alternative<ai_event::Loaded>(events.front()));
    std::string streamed;
    // Also checks the order: std::get throws if anything between the first and last event is not a
    // Token.
    for (std::size_t i = 1; i + 1 < events.size(); ++i) streamed += std::get<ai_event::Token>(events[i]).text;
    const auto& finished = std::get<ai_event::Finished>(events.back());
    ASSERT_TRUE(finished.result) << finished.result.error();
    // The final text only has to occur within the streamed text, so trimmed ends would still pass.
    EXPECT_NE(streamed.find(finished.result->text), std::string::npos);
}

TEST(AiJob, CancelledBeforeItRunsSendsOnlyFinished) {
    const CancelFlag cancel = new_cancel_flag();
    // Set before the job starts, so not even Loaded may be sent, although the model is already in
    // the slot.
    cancel->store(true);
    const auto events = run_job(cancel);
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(std::get<ai_event::Finished>(events[0]).result.error(), "Operazione annullata");
}

TEST(AiJob, LogLineGivesTokensAndRate) {
    GenerationOutput out;
    out.generated_tokens = 42;
    // 42 tokens in 2 seconds make the 21.0 tok/s expected below.
    out.generation_time = std::chrono::seconds(2);
    EXPECT_EQ(ai_job_log_line(out), "quillery-ai: 42 tokens, 21.0 tok/s\n");
    EXPECT_EQ(ai_job_log_line(fail(Error("Modello non trovato", Error("No such file")))),
              "quillery-ai: Modello non trovato: No such file\n");
}

// Tries a path inside a fresh temporary folder, then no path at all; both must give the same error
// text.
TEST(AiJob, ModelNotReadyStartsNoThread) {
    test::TempFolder folder;
    LocalModelState state = model_state_in(folder.path() / "Models", false);
    EXPECT_EQ(start_ai_job(state, {"S", "P", 4, 0, 1024, 1}, new_cancel_flag()).error(), kModelUnavailableText);
    state = model_state_in(std::nullopt, false);
    EXPECT_EQ(start_ai_job(state, {"S", "P", 4, 0, 1024, 1}, new_cancel_flag()).error(), kModelUnavailableText);
}

// Every event ends a load in progress; a load that found the installed file
// is not the model says so, while the file is still taken as installed.
TEST(AiJob, EachEventTellsTheStatusWhatTheLoadFound) {
    using namespace install_status;
    const auto failed = [](std::string text) { return AiEvent(ai_event::Finished{std::unexpected(std::move(text))}); };
    struct Case {
        const char* name;
        ModelInstallStatus before;
        AiEvent event;
        ModelInstallStatus after;
    };
    // Only the two texts that speak against the file itself lead to Failed; a busy model or a
    // cancelled run leaves it Installed. In the last two rows the status changed while the job
    // ran, and a late event must not overwrite that newer state.
    const Case cases[] = {
        {"loaded", Starting{}, ai_event::Loaded{}, Installed{}},
        {"not a model", Starting{}, failed(kNotAModelText), Failed{kNotAModelText, true}},
        {"corrupt", Installed{}, failed(kModelCorruptText), Failed{kModelCorruptText, true}},
        {"other failure", Starting{}, failed("Il modello locale è già impegnato"), Installed{}},
        {"cancelled", Installed{}, failed("Operazione annullata"), Installed{}},
        {"removed meanwhile", NotInstalled{0}, failed(kNotAModelText), NotInstalled{0}},
        {"downloading meanwhile", Downloading{1, 2}, failed(kModelCorruptText), Downloading{1, 2}},
    };
    for (const Case& c : cases) {
        LocalModelState state = model_state_in(std::nullopt, false);
        state.install_status = c.before;
        note_job_event(state, c.event);
        EXPECT_EQ(state.install_status, c.after) << c.name;
    }
}

TEST(AiJob, ForwardTokenStopsOnceCancelledOrUnheard) {
    const CancelFlag cancel = new_cancel_flag();
    auto [sender, receiver] = make_channel<AiEvent>();
    // An empty piece reports success but sends nothing, which is why "a" is the first token
    // received below.
    EXPECT_TRUE(forward_token(cancel, sender, ""));
    EXPECT_TRUE(forward_token(cancel, sender, "a"));
    EXPECT_EQ(std::get<ai_event::Token>(*receiver.try_receive()).text, "a");
    EXPECT_FALSE(receiver.try_receive());
    cancel->store(true);
    EXPECT_FALSE(forward_token(cancel, sender, "b"));
    // The flag is cleared again so that the destroyed receiver is the only reason left for the
    // final refusal.
    cancel->store(false);
    { auto gone = std::move(receiver); }
    EXPECT_FALSE(forward_token(cancel, sender, "c"));
}

}  // namespace
}  // namespace quillery
