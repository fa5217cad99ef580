/*
 * Decides which release, if any, to offer. run_update_check() fetches the feed text and passes it
 * to check_update_feed(), which reads it, compares the candidates with the running version and
 * shapes the winner through offer_of(). Fetching and deciding are separate, so the choice depends
 * only on its arguments.
 */
#include "updates/update_check.h"

#include "updates/update_address.h"
#include "updates/update_build_config.h"
#include "updates/update_fetch.h"
#include "updates/update_version.h"
#include "core/unicode.h"
#include "core/utf8.h"

#include <cstdlib>
#include <vector>

namespace quillery {

namespace {

constexpr std::chrono::seconds kFeedBudget{15};


// Addresses that don't qualify are left out without rejecting the offer, so a release may be
// announced with no page or no package.
AvailableUpdate offer_of(const FeedEntry& entry) {
    AvailableUpdate offer{entry.version, entry.notes, std::nullopt, std::nullopt};
    if (entry.url && entry.url->starts_with("https://")) offer.url = entry.url;
    if (entry.windows && is_allowed_update_url(entry.windows->url)) offer.payload = entry.windows;
    return offer;
}

}  // namespace

std::string update_feed_url() {
    if (const char* value = std::getenv("QUILLERY_UPDATE_FEED"); value && is_valid_utf8(value)) {
        const std::string_view address = unicode::trim(value);
        // An override that is refused leaves no trace; the built-in address is used as if it had
        // not been set.
        if (is_allowed_update_url(address)) return std::string(address);
    }
    return std::string(built_in_update_feed());
}

UpdateCheckOutcome check_update_feed(std::string_view body, bool beta, std::string_view current_version) {
    auto feed = read_update_feed(body);
    if (!feed) return fail(feed.error());
    // The candidates point into feed, which must outlive them. Stable comes first, so on equal
    // versions the beta, tested later, is chosen.
    std::vector<const FeedEntry*> candidates{&feed->stable};
    if (beta && feed->beta) candidates.push_back(&*feed->beta);
    const auto current = parse_update_version(current_version);
    if (!current) return fail("versione corrente non valida");
    const FeedEntry* chosen = nullptr;
    std::optional<UpdateVersion> best;
    for (const FeedEntry* candidate : candidates) {
        const auto version = parse_update_version(candidate->version);
        // An unreadable candidate version is passed over, while an unreadable current version
        // fails the whole check.
        if (!version || *version <= *current) continue;
        // A later candidate wins a tie.
        if (!best || *version >= *best) {
            best = version;
            chosen = candidate;
        }
    }
    if (!chosen) return std::optional<AvailableUpdate>();
    return std::optional<AvailableUpdate>(offer_of(*chosen));
}

void run_update_check(const std::string& feed_url, bool beta, const Sender<UpdateCheckOutcome>& outcome) {
    auto body = fetch_update_text(feed_url, {kFeedBudget, kFeedBodyLimit});
    if (!body) {
        outcome.send(fail(body.error()));
        return;
    }
    outcome.send(check_update_feed(*body, beta, program_version()));
}

}  // namespace quillery
