// The data snapshot: one read of the store's small tables, installed in
// MailApp as a whole. Message lists are not part of it.
#pragma once

#include "core/error.h"
#include "models/account.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/folder.h"
#include "models/label.h"
#include "models/style_profile.h"
#include "models/task.h"
#include "outbox/outbox_item.h"
#include "store/mail_archive.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillery {

// Mode off, no expiry, every account; drafts, tasks and labels allowed.
AgentAccessPolicy default_agent_policy();

// A setting that could not be read and was replaced by its default.
struct SettingReadError {
    std::string key;
    Error error;
};

// The store's small tables as the views read them; MailApp holds the last one applied.
struct SnapshotData {
    std::vector<Account> accounts;
    std::vector<Folder> folders;
    std::vector<TaskItem> tasks;
    std::vector<AgentDraft> agent_drafts;
    std::vector<AgentDraft> own_drafts;
    std::vector<SavedFilter> saved_filters;
    std::vector<MailLabel> labels;
    std::optional<WritingStyleProfile> style_profile;
    AgentAccessPolicy agent_policy = default_agent_policy();
    std::unordered_map<std::string, std::uint64_t> unread_by_account;
    std::unordered_map<std::string, std::uint64_t> unread_by_label;
    std::uint64_t unread_total = 0;
    std::uint64_t awaiting_count = 0;
};

// One load: the data, and what goes elsewhere (outbox, icon domains, setting errors).
struct DataSnapshot : SnapshotData {
    std::vector<OutboxItem> outbox;
    std::vector<PendingSentCopy> sent_copies;
    std::set<std::string> icon_domains;
    // `agent.policy` or `mail.savedFilters` read as their defaults.
    std::vector<SettingReadError> setting_errors;
};

// What one load keeps for the next: the task rows and the sent rows'
// domains it read, so the next load converts only what changed. Used by one
// load at a time (the reload is single flight).
struct SnapshotReuse {
    RecordReuse<TaskItem> tasks;
    RecipientDomainReuse domains;
};

// The `agent.policy` setting: none when absent, an error when unreadable.
Result<std::optional<AgentAccessPolicy>> load_agent_policy(const MailArchive& store);

Result<DataSnapshot> load_data_snapshot(const MailArchive& store, std::uint32_t awaiting_reply_days,
                                        SnapshotReuse& reuse);
// The same with nothing kept from an earlier load.
Result<DataSnapshot> load_data_snapshot(const MailArchive& store, std::uint32_t awaiting_reply_days);

// Lower case, then the 24 accented letters of Italian and its neighbours folded to their base letter.
std::string search_fold(std::string_view text);

// The account's folders by the rank of their role: inbox, drafts, sent, archive, junk, trash, other.
std::vector<Folder> account_folders(const std::vector<Folder>& folders, const std::string& account_id);

}  // namespace quillery
