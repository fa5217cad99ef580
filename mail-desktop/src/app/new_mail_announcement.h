// Announcing new mail once: each message a sync brings in either joins the
// desktop notification or, when it carries a one-time code or a sign-in
// link, becomes an item of the access banner.
#pragma once

#include "access_banner/access_item.h"
#include "engine/mail_transport.h"
#include "models/message.h"
#include "store/mail_archive.h"

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace quillery {

class MailApp;

inline constexpr std::chrono::seconds kAccessCandidateAge{900};
inline constexpr std::size_t kAccessCandidates = 4;

// The messages worth a scan: unread, dated strictly after now minus 900 s,
// newest first (ties keep their order), at most four, as copies.
std::vector<MailMessage> access_candidates(const std::vector<MailMessage>& fresh, UtcTime now);

struct AccessScanResult {
    // The candidates whose bodies could be read, as read: their snippets are known.
    std::vector<MailMessage> read;
    // Those that carry a code or a sign-in link.
    std::vector<std::pair<MailMessage, AccessMatch>> found;
};

// One candidate with its bodies, fetched when not stored yet (never in demo
// mode); none when the fetch fails.
std::optional<MailMessage> read_for_access_scan(const MailMessage& message, const MailArchive& store,
                                                MailTransport& transport, bool demo);
// The code or openable sign-in link in a read message; none when it has neither.
std::optional<AccessMatch> scan_message_access(const MailMessage& message);

AccessScanResult access_scan_job(const std::vector<MailMessage>& candidates, const MailArchive& store,
                                 MailTransport& transport, bool demo);

// The single entry point of both syncs, on the UI thread.
void announce_new_mail(MailApp& app, std::vector<MailMessage> messages);

// Notifies the fresh messages without a find, with the text the scan read,
// and opens a banner for each find.
void finish_access_scan(MailApp& app, AccessScanResult result, const std::vector<MailMessage>& fresh);

}  // namespace quillery
