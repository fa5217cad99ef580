// What a composer window is opened with: its kind and what fills it. Views
// ask the shell for a composer with one of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillery {

// What a composer was opened for; written as the variant's name.
enum class ComposerKind : std::uint8_t { New = 0, Reply = 1, ReplyAll = 2, Forward = 3, Draft = 4 };

struct ComposerRequest {
    ComposerKind kind = ComposerKind::New;
    std::optional<std::string> message_id, account_id, draft_id;
    std::optional<std::string> to, subject, body;
    // A body with emphasis marks (the local model's writing); replaces `body`.
    std::optional<std::string> body_markdown;
    bool open_assistant = false;
    std::optional<std::string> assistant_request;
    // A stored composer state (an undone or edited outbox item); when it
    // reads, it replaces everything else of the request.
    std::optional<std::string> state_json;
    bool operator==(const ComposerRequest&) const = default;
};

}  // namespace quillery
