// The whole restorable state of one composer window and its one JSON form,
// kept in the `composer` column of an outbox row so that an undone or edited
// send reopens the composer as it was.
#pragma once

#include "outbox/queued_mail.h"
#include "shell/composer_request.h"
#include "core/error.h"
#include "models/agent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

struct ComposerState {
    ComposerKind kind = ComposerKind::New;
    std::string account_id;
    // Recipient fields as text: "Name <address>" or the bare address, joined with ", ".
    std::string to, cc, bcc;
    std::string subject;
    std::string body;
    // The body's marks as RichText JSON text; absent for a body without formatting.
    std::optional<std::string> body_format;
    std::string quoted;
    bool show_quoted = false;
    bool include_signature = true;
    bool show_cc = false;
    std::optional<std::string> in_reply_to;
    std::vector<std::string> references;
    std::optional<std::string> original_id;
    // The staged copies of a queued mail, never the user's own files.
    std::vector<QueuedFile> attachments;
    std::optional<AgentDraft> draft;
    std::optional<AgentDraft> opened_draft;

    bool operator==(const ComposerState&) const = default;
};

// Compact text, all 18 keys in field order; fails only on an attachment path
// that is not valid Unicode text.
Result<std::string> composer_state_to_json(const ComposerState& state);
Result<ComposerState> composer_state_from_json(std::string_view text);

}  // namespace quillery
