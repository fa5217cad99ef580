// The checks a send passes before the mail is built, in their fixed order:
// nothing to do while sending or without recipients, invalid addresses, a
// mentioned but missing attachment and a missing subject (unless confirmed),
// the forced draft save, demo mode and the 50 MiB size limit.
#pragma once

#include "composer/composer_dialog.h"
#include "core/error.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

inline constexpr std::uint64_t kMailSizeLimit = 52'428'800;

// Whether the text speaks of an attachment, in any of the UI languages.
bool mentions_attachment(std::string_view text);

// The composer's values and steps the checks read or run, in the order used.
struct SendCheckInput {
    std::function<bool()> sending;
    bool sent = false;
    // Turns the typed text of To, Cc and Bcc into chips.
    std::function<void()> commit_recipients;
    std::string_view account_id;
    // Read after the commit.
    std::function<std::size_t()> to_count;
    std::function<std::vector<std::string>()> invalid_recipients;
    bool confirmed = false;
    bool check_attachments = true;
    bool check_subject = true;
    bool has_attachments = false;
    std::string_view body_text;
    std::string_view subject;
    std::function<Result<void>()> save_draft;
    bool demo = false;
    // The byte lengths of the plain and HTML bodies together.
    std::function<std::uint64_t()> body_bytes;
};

struct SendCheckOutcome {
    bool proceed = false;
    // The dialog to store when the send stops with one.
    std::optional<ComposerDialog> dialog;
};

SendCheckOutcome run_send_checks(const SendCheckInput& input);

}  // namespace quillery
