// One update check: fetch the feed, read it, and pick the newest release
// above the running version on the user's channel.
#pragma once

#include "core/channel.h"
#include "core/error.h"
#include "updates/update_feed.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

struct AvailableUpdate {
    std::string version;  // exactly as the feed wrote it
    std::string notes;
    std::optional<std::string> url;  // only an https page
    std::optional<Payload> payload;  // only a Windows package at an allowed address
};

using UpdateCheckOutcome = Result<std::optional<AvailableUpdate>>;

inline constexpr std::size_t kFeedBodyLimit = 262144;

// QUILLERY_UPDATE_FEED when it passes the address rule (trimmed), else the
// built-in address, which is empty in builds without a feed.
std::string update_feed_url();

// Pure: nothing newer is an absent result, not an error.
UpdateCheckOutcome check_update_feed(std::string_view body, bool beta, std::string_view current_version);

// The check thread's body: sends exactly one outcome.
void run_update_check(const std::string& feed_url, bool beta, const Sender<UpdateCheckOutcome>& outcome);

}  // namespace quillery
