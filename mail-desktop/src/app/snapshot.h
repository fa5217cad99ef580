// The data snapshot: one read of the store's small tables, installed in
// MailApp as a whole. Message lists are not part of it.
#pragma once

#include "core/error.h"
#include "shell/snapshot_data.h"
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

// A setting that could not be read and was replaced by its default.
struct SettingReadError {
    std::string key;
    Error error;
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

}  // namespace quillery
