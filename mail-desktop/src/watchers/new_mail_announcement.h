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

using AccessScanResult = std::vector<std::pair<MailMessage, AccessMatch>>;

// One candidate: its bodies fetched when not stored yet (never in demo
// mode), then scanned; none when the fetch fails or nothing is found.
std::optional<std::pair<MailMessage, AccessMatch>> scan_message_access(const MailMessage& message,
                                                                       const MailArchive& store,
                                                                       MailTransport& transport, bool demo);

AccessScanResult access_scan_job(const std::vector<MailMessage>& candidates, const MailArchive& store,
                                 MailTransport& transport, bool demo);

// The single entry point of both syncs, on the UI thread.
void announce_new_mail(MailApp& app, std::vector<MailMessage> messages);

void finish_access_scan(MailApp& app, AccessScanResult result, const std::vector<MailMessage>& fresh);

}  // namespace quillery
