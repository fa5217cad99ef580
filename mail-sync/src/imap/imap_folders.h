// The account's folder list from LIST, with the role each folder plays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "imap/imap_session.h"
#include "models/folder.h"

namespace quillery::imap {

// One folder as LIST reports it.
struct ListedFolder {
    std::string path;
    std::optional<std::string> delimiter;
    std::vector<std::string> attributes;  // as sent, standard ones included
};

// The role from special-use attributes, else from the path's ending.
FolderRole detect_folder_role(std::string_view path, const std::vector<std::string>& attributes);

// Folder records in LIST order; each role but `other` goes to one folder only.
// The folder named exactly INBOX keeps the inbox role wherever it is listed.
std::vector<Folder> folders_from_listing(const std::vector<ListedFolder>& listed, const std::string& account_id);

Result<std::vector<ListedFolder>> parse_list_reply(const CommandReply& reply);

Result<std::vector<Folder>> list_folders(ImapSession& session, const std::string& account_id);

}  // namespace quillery::imap
