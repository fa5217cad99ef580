#include "shell/snapshot_data.h"

#include "core/unicode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillery {

namespace {

int role_rank(FolderRole role) {
    switch (role) {
        case FolderRole::inbox: return 0;
        case FolderRole::drafts: return 1;
        case FolderRole::sent: return 2;
        case FolderRole::archive: return 3;
        case FolderRole::junk: return 4;
        case FolderRole::trash: return 5;
        case FolderRole::other: return 6;
    }
    return 6;
}

}  // namespace

AgentAccessPolicy default_agent_policy() {
    // As the server reads an absent setting. The first pick of accounts
    // makes the list explicit, and no pick turns it back into every account.
    AgentAccessPolicy policy;
    policy.mode = AgentAccessMode::off;
    return policy;
}

std::string search_fold(std::string_view text) {
    static const std::array<std::pair<std::string_view, char>, 24> kFolds{{
        {"à", 'a'}, {"á", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"ç", 'c'}, {"è", 'e'}, {"é", 'e'},
        {"ê", 'e'}, {"ë", 'e'}, {"ì", 'i'}, {"í", 'i'}, {"î", 'i'}, {"ï", 'i'}, {"ñ", 'n'}, {"ò", 'o'},
        {"ó", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"ö", 'o'}, {"ù", 'u'}, {"ú", 'u'}, {"û", 'u'}, {"ü", 'u'},
    }};
    const std::string lower = unicode::to_lower(text);
    std::string out;
    out.reserve(lower.size());
    for (std::size_t i = 0; i < lower.size();) {
        bool folded = false;
        for (const auto& [from, to] : kFolds) {
            if (lower.compare(i, from.size(), from) == 0) {
                out += to;
                i += from.size();
                folded = true;
                break;
            }
        }
        if (!folded) out += lower[i++];
    }
    return out;
}

std::vector<Folder> account_folders(const std::vector<Folder>& folders, const std::string& account_id) {
    std::vector<Folder> out;
    for (const Folder& folder : folders)
        if (folder.accountId == account_id) out.push_back(folder);
    std::stable_sort(out.begin(), out.end(),
                     [](const Folder& a, const Folder& b) { return role_rank(a.role) < role_rank(b.role); });
    return out;
}

}  // namespace quillery
