/*
 * Runs the two phases of the style analysis: downloading missing sent bodies, then computing the
 * profile from stored messages and saving it. Both phases report through one StyleProgress,
 * written under its lock because another thread may read it meanwhile. Archive errors end the job
 * at once, while a single failed download does not.
 */
#include "style_page/style_analysis_job.h"

#include "style/style_analysis.h"
#include "style/style_profile_setting.h"

#include <mutex>
#include <vector>

namespace quillery {

namespace {

// Without `total` the earlier total stays, so the loop can advance `done` alone.
void set_progress(StyleProgress& progress, std::size_t done, std::optional<std::size_t> total = std::nullopt) {
    std::lock_guard lock(progress.lock);
    progress.done = done;
    if (total) progress.total = *total;
}

}  // namespace

Result<void> fetch_sent_bodies(const MailArchive& store, MailTransport& transport, std::uint64_t limit,
                               StyleProgress& progress) {
    auto accounts = store.load_accounts();
    if (!accounts) return fail(accounts.error());
    std::vector<MailMessage> pending;
    for (const Account& account : *accounts) {
        auto sent = store.folder_for_role(account.id, FolderRole::sent);
        if (!sent) return fail(sent.error());
        // An account without a sent folder is skipped, not treated as an error.
        if (!*sent) continue;
        auto messages = store.messages_without_body((*sent)->id, limit);
        if (!messages) return fail(messages.error());
        pending.insert(pending.end(), messages->begin(), messages->end());
    }
    // The total is published before the first download. The limit counts per folder, so 400 with
    // three sent folders can give up to 1200.
    set_progress(progress, 0, pending.size());
    std::size_t fetched = 0;
    std::optional<Error> last_failure;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (auto body = transport.fetch_message_body(store, pending[i])) {
            ++fetched;
        } else {
            last_failure = body.error();
        }
        // A failed message also counts as done: with five pending and two failing, progress still
        // reaches 5 of 5.
        set_progress(progress, i + 1);
    }
    if (fetched == 0 && last_failure) return fail(*last_failure);
    return {};
}

Result<std::optional<WritingStyleProfile>> style_analysis_job(const MailArchive& store, MailTransport& transport,
                                                              bool fetch_first, StyleProgress& progress,
                                                              const std::map<std::string, std::string>& signatures) {
    if (fetch_first) {
        if (auto fetched = fetch_sent_bodies(store, transport, 400, progress); !fetched) return fail(fetched.error());
    }
    {
        // Set even when fetching was skipped, so a reader of the progress leaves the download
        // state.
        std::lock_guard lock(progress.lock);
        progress.analysing = true;
    }
    auto messages = store.messages_with_body(std::nullopt, 1500);
    if (!messages) return fail(messages.error());
    std::optional<WritingStyleProfile> profile = analyze_writing_style(*messages, signatures);
    // Returning before the save leaves a previously stored profile untouched.
    if (!profile || profile->analyzedCount == 0) return std::optional<WritingStyleProfile>();
    if (auto saved = save_style_profile(store, style_profile_setting_key, *profile); !saved) return fail(saved.error());
    return profile;
}

}  // namespace quillery
