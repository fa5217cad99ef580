/*
 * Reads the store's small tables into one DataSnapshot, in three stages that run in a fixed order.
 * The accounts from the first stage are used again in the last one to add icon domains. A failed
 * read of core data ends the load with its error, while unreadable settings are recorded in the
 * snapshot and leave their defaults. The caller's SnapshotReuse is passed down to the task and
 * recipient domain reads, so two loads must not share one at the same time.
 */
#include "app/snapshot.h"

#include "access/agent_policy_setting.h"
#include "style/style_profile_setting.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillery {

namespace {

// Compared exactly with a draft's agentName to tell the user's own drafts from those of agents, so
// it is a stored value and must not be translated.
constexpr const char* kOwnDraftAgent = "Tu";
constexpr const char* kSavedFiltersKey = "mail.savedFilters";

// Drafts in any other status are left out of the snapshot.
bool draft_is_live(const AgentDraft& draft) {
    return draft.status == DraftStatus::pending || draft.status == DraftStatus::opened;
}

// Steps 1-4: accounts, folders, unread counts, awaiting reply.
Result<void> load_mail_counts(const MailArchive& store, std::uint32_t awaiting_days, DataSnapshot& snap) {
    auto accounts = store.load_accounts();
    if (!accounts) return fail(accounts.error());
    snap.accounts = std::move(*accounts);
    // Stable, so accounts with equal sortOrder keep the order in which the store returned them.
    std::stable_sort(snap.accounts.begin(), snap.accounts.end(),
                     [](const Account& a, const Account& b) { return a.sortOrder < b.sortOrder; });
    auto folders = store.load_folders(std::nullopt);
    if (!folders) return fail(folders.error());
    snap.folders = std::move(*folders);
    auto unread = store.unread_counts_by_account(FolderRole::inbox);
    if (!unread) return fail(unread.error());
    for (const Account& account : snap.accounts) {
        auto found = unread->find(account.id);
        // A missing account counts as 0, and a negative count is raised to 0 before the cast,
        // which would otherwise make it a huge number. Counts of 4, -3 and none give a total of 4.
        const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(found == unread->end() ? 0 : found->second, 0));
        snap.unread_by_account[account.id] = count;
        snap.unread_total += count;
    }
    // A setting of 0 days is read as 1.
    auto awaiting = store.awaiting_reply_count(awaiting_days == 0 ? 1 : awaiting_days, 500);
    if (!awaiting) return fail(awaiting.error());
    snap.awaiting_count = *awaiting;
    return {};
}

// Steps 5-7: tasks, drafts, the agent policy (unreadable: the default, reported).
Result<void> load_work_items(const MailArchive& store, SnapshotReuse& reuse, DataSnapshot& snap) {
    auto tasks = store.load_tasks(true, reuse.tasks);
    if (!tasks) return fail(tasks.error());
    snap.tasks = std::move(*tasks);
    auto drafts = store.load_agent_drafts(std::nullopt);
    if (!drafts) return fail(drafts.error());
    for (AgentDraft& draft : *drafts) {
        if (!draft_is_live(draft)) continue;
        (draft.agentName == kOwnDraftAgent ? snap.own_drafts : snap.agent_drafts).push_back(std::move(draft));
    }
    auto policy = load_agent_policy(store);
    // Three cases: an error is recorded and the default policy stays, an absent setting keeps the
    // default silently, and a readable one replaces it.
    if (!policy) {
        snap.setting_errors.push_back({agent_policy_setting_key, policy.error()});
    } else if (*policy) {
        snap.agent_policy = std::move(**policy);
    }
    return {};
}

// Steps 8-13: profile, filters, labels, label counts, icon domains, outbox.
Result<void> load_catalogues(const MailArchive& store, SnapshotReuse& reuse, DataSnapshot& snap) {
    // A profile that cannot be read leaves the default and, unlike the filters below, adds no
    // setting error.
    if (auto profile = load_style_profile(store, style_profile_setting_key)) snap.style_profile = std::move(*profile);
    auto filters = store.load_saved_filters();
    if (!filters) {
        snap.setting_errors.push_back({kSavedFiltersKey, filters.error()});
    } else {
        snap.saved_filters = std::move(*filters);
    }
    auto labels = store.load_labels();
    if (!labels) return fail(labels.error());
    snap.labels = std::move(*labels);
    auto by_label = store.unread_counts_by_label();
    if (!by_label) return fail(by_label.error());
    for (auto& [id, count] : *by_label) snap.unread_by_label[id] = count;
    if (auto domains = store.sent_recipient_domains(reuse.domains)) snap.icon_domains = std::move(*domains);
    // Each account's own domain joins those of the sent recipients; the set drops duplicates, and
    // an empty domain is skipped.
    for (const Account& account : snap.accounts) {
        std::string domain = account_icon_domain(account);
        if (!domain.empty()) snap.icon_domains.insert(std::move(domain));
    }
    if (auto outbox = store.load_outbox()) snap.outbox = std::move(*outbox);
    if (auto copies = store.load_pending_sent_copies()) snap.sent_copies = std::move(*copies);
    return {};
}

}  // namespace

// The outer Result tells whether reading and parsing worked, the inner optional whether the
// setting exists, so callers must check both.
Result<std::optional<AgentAccessPolicy>> load_agent_policy(const MailArchive& store) {
    auto text = store.get_setting(agent_policy_setting_key);
    if (!text) return fail(text.error());
    if (!*text) return std::optional<AgentAccessPolicy>();
    auto policy = agent_policy_from_json_text(**text);
    if (!policy) return fail(policy.error());
    return std::optional<AgentAccessPolicy>(std::move(*policy));
}

Result<DataSnapshot> load_data_snapshot(const MailArchive& store, std::uint32_t awaiting_reply_days,
                                        SnapshotReuse& reuse) {
    DataSnapshot snap;
    // On failure the partly filled snapshot is discarded, so a caller gets complete stages or an
    // error.
    if (auto step = load_mail_counts(store, awaiting_reply_days, snap); !step) return fail(step.error());
    if (auto step = load_work_items(store, reuse, snap); !step) return fail(step.error());
    if (auto step = load_catalogues(store, reuse, snap); !step) return fail(step.error());
    return snap;
}

Result<DataSnapshot> load_data_snapshot(const MailArchive& store, std::uint32_t awaiting_reply_days) {
    // Lives only for this call, so the load starts with an empty cache.
    SnapshotReuse fresh;
    return load_data_snapshot(store, awaiting_reply_days, fresh);
}

}  // namespace quillery
