// The store's small tables as the views read them: the shell holds the last
// load and hands it to the views as this value.
#pragma once

#include "models/account.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/folder.h"
#include "models/label.h"
#include "models/style_profile.h"
#include "models/task.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillery {

// Mode off, no expiry, every account; drafts, tasks and labels allowed.
AgentAccessPolicy default_agent_policy();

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

// Lower case, then the 24 accented letters of Italian and its neighbours folded to their base letter.
std::string search_fold(std::string_view text);

// The account's folders by the rank of their role: inbox, drafts, sent, archive, junk, trash, other.
std::vector<Folder> account_folders(const std::vector<Folder>& folders, const std::string& account_id);

}  // namespace quillery
