// The background work of the writing-style analysis: fetching the bodies of
// sent mail, then building and storing the profile, with its progress
// written into the cell the page polls.
#pragma once

#include "engine/mail_transport.h"
#include "models/style_profile.h"
#include "store/mail_archive.h"
#include "style_page/style_state.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace quillery {

// Fetches the bodies of sent mail not fetched yet (at most `limit` per sent folder).
// Succeeds when one fetch succeeded or there was nothing to fetch.
Result<void> fetch_sent_bodies(const MailArchive& store, MailTransport& transport, std::uint64_t limit,
                               StyleProgress& progress);

// Builds and stores the writing-style profile; none when no sent mail could be analysed.
Result<std::optional<WritingStyleProfile>> style_analysis_job(const MailArchive& store, MailTransport& transport,
                                                              bool fetch_first, StyleProgress& progress,
                                                              const std::map<std::string, std::string>& signatures);

}  // namespace quillery
