/*
 * Takes the messages a sync brought in, drops those already announced, and looks for access codes
 * and sign-in links in a few recent unread ones. announce_new_mail runs on the UI thread and hands
 * copies to a background job, which fetches missing bodies and scans them. finish_access_scan then
 * gets the result back with the app and splits it between the desktop notification and the banner
 * windows. With the banner preference off, or without candidates, the notification goes out at
 * once.
 */
#include "app/new_mail_announcement.h"

#include "access/sign_in_link.h"
#include "access_banner/access_banner.h"
#include "app/access_banner_window.h"
#include "app/mail_app.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace quillery {

std::vector<MailMessage> access_candidates(const std::vector<MailMessage>& fresh, UtcTime now) {
    const UtcTime cut_off = now - kAccessCandidateAge;
    std::vector<MailMessage> candidates;
    for (const MailMessage& message : fresh)
        if (!message.isSeen && message.date > cut_off) candidates.push_back(message);
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MailMessage& a, const MailMessage& b) { return a.date > b.date; });
    // The check matters because resize would also grow a shorter list with empty messages. After
    // the sort the cut keeps the newest ones.
    if (candidates.size() > kAccessCandidates) candidates.resize(kAccessCandidates);
    return candidates;
}

std::optional<MailMessage> read_for_access_scan(const MailMessage& message, const MailArchive& store,
                                                MailTransport& transport, bool demo) {
    if (message.bodyFetched || demo) return message;
    auto fetched = transport.fetch_message_body(store, message);
    if (!fetched) return std::nullopt;
    return std::move(*fetched);
}

std::optional<AccessMatch> scan_message_access(const MailMessage& message) {
    // These are views into the message, so it has to outlive the match; a missing body stays
    // distinct from an empty one.
    std::optional<std::string_view> text, html;
    if (message.textBody) text = *message.textBody;
    if (message.htmlBody) html = *message.htmlBody;
    auto match = access_matches(message.subject, text, html);
    // Only an https link with a host is offered for opening; a code stays usable without it.
    if (match && match->link && !is_openable_access_link(*match->link)) match->link.reset();
    // Tested after the link may have been dropped: a match that had only an unusable link is now
    // empty and counts as no find.
    if (!match || (!match->code && !match->link)) return std::nullopt;
    return match;
}

AccessScanResult access_scan_job(const std::vector<MailMessage>& candidates, const MailArchive& store,
                                 MailTransport& transport, bool demo) {
    AccessScanResult result;
    for (const MailMessage& candidate : candidates) {
        auto read = read_for_access_scan(candidate, store, transport, demo);
        // A failed fetch skips this candidate alone; finish_access_scan still notifies it from the
        // original message.
        if (!read) continue;
        // The find takes its copy of the message before the next line moves it away.
        if (auto match = scan_message_access(*read)) result.found.emplace_back(*read, std::move(*match));
        result.read.push_back(std::move(*read));
    }
    return result;
}

void announce_new_mail(MailApp& app, std::vector<MailMessage> messages) {
    std::vector<MailMessage> fresh;
    // The id is recorded before the scan starts, so a later sync bringing the same message stays
    // silent even while the job is running. It also drops duplicates within one batch.
    for (MailMessage& message : messages)
        if (app.inbox_watch.announced_ids.insert(message.id).second) fresh.push_back(std::move(message));
    if (fresh.empty()) return;
    if (!app.preferences.access_banner) {
        app.notify_new_mail(fresh);
        return;
    }
    std::vector<MailMessage> candidates = access_candidates(fresh, utc_now());
    if (candidates.empty()) {
        app.notify_new_mail(fresh);
        return;
    }
    // The job gets its own store copy and a share in the transport, so it does not touch the app
    // from the background.
    MailArchive store = app.store;
    std::shared_ptr<MailTransport> transport = app.transport;
    const bool demo = app.is_demo;
    app.spawn_work<AccessScanResult>(
        [candidates = std::move(candidates), store, transport, demo] {
            return access_scan_job(candidates, store, *transport, demo);
        },
        [fresh = std::move(fresh)](MailApp& self, AccessScanResult result) {
            finish_access_scan(self, std::move(result), fresh);
        });
}

void finish_access_scan(MailApp& app, AccessScanResult result, const std::vector<MailMessage>& fresh) {
    std::unordered_set<std::string> found;
    for (const auto& [message, match] : result.found) found.insert(message.id);
    std::unordered_map<std::string, const MailMessage*> read;
    // The map points into result.read, which must stay unchanged until rest is built.
    for (const MailMessage& message : result.read) read.emplace(message.id, &message);
    std::vector<MailMessage> rest;
    for (const MailMessage& message : fresh) {
        if (found.contains(message.id)) continue;
        const auto copy = read.find(message.id);
        // Messages that were no candidates, or whose fetch failed, have no read copy and go out as
        // they came.
        rest.push_back(copy == read.end() ? message : *copy->second);
    }
    app.notify_new_mail(rest);
    // Oldest first, so the banner left on screen shows the newest find.
    for (auto it = result.found.rbegin(); it != result.found.rend(); ++it)
        open_access_window(app, new_access_item(it->first, std::move(it->second)));
}

}  // namespace quillery
