// The composer assistant's conversation state: what the user asked, the
// details gathered, the drafts the local model wrote and the job running now.
// One per open panel, owned by its composer; dropping it closes the panel.
#pragma once

#include "compose/compose_intent.h"
#include "core/cancellation.h"
#include "core/channel.h"
#include "engine/ai_job.h"
#include "input/text_input.h"
#include "qui/entity.h"
#include "qui/layout.h"
#include "reader/streaming_text.h"

#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quillery {

namespace assistant_request {
struct Compose {
    std::string request;
    std::string details;
};
struct Revise {
    std::string draft;
    std::string instruction;
};
struct Rewrite {
    std::string instruction;
};
}  // namespace assistant_request

// What a writing job writes; monostate until the first job.
using AssistantRequest = std::variant<std::monostate, assistant_request::Compose, assistant_request::Revise,
                                      assistant_request::Rewrite>;

enum class AssistantRole { User, Assistant, Draft };

struct AssistantMessage {
    AssistantRole role = AssistantRole::Assistant;
    // User and Assistant texts are stored translated; a Draft keeps the
    // model's raw answer and is empty while its job runs.
    std::string text;
};

// The body passage the assistant rewrites: its text and byte range when taken.
struct SelectedPassage {
    std::string text;
    std::size_t start = 0;
    std::size_t end = 0;
};

// Starts one job of the local model and gives its events, or the text the
// panel shows when none can start. The panel is marked busy only after this
// succeeded.
using AssistantJobStarter =
    std::function<std::expected<Receiver<AiEvent>, std::string>(GenerationRequest, const CancelFlag&)>;

struct AssistantState {
    AssistantRequest last_request;
    std::vector<AssistantMessage> messages;
    std::string request;
    std::vector<DetailAnswer> answers;
    std::vector<QuestionCard> pending_questions;
    std::optional<QuestionCard> current_question;
    ComposeIntent intent = ComposeIntent::Free;
    std::string answer_text;
    StreamingText stream;
    std::optional<SelectedPassage> selection;
    std::optional<std::string> status;
    std::optional<std::string> error;
    qui::Entity<TextInput> input;
    std::vector<qui::Subscription> subscriptions;
    CancelFlag cancel_flag = new_cancel_flag();
    qui::ScrollHandle scroll;
    float panel_width = 0;
    bool busy = false;
    bool model_unavailable = false;
    bool in_your_style = false;
    AssistantJobStarter start_job;
};

inline constexpr float kAssistantPanelWidth = 360;

}  // namespace quillery
