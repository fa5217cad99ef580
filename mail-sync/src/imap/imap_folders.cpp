/*
 * Turns the server's LIST reply into folder records with roles. list_folders sends the command,
 * parse_list_reply picks out path, delimiter and attributes, and folders_from_listing drops
 * folders that cannot be selected, asks detect_folder_role for a role and decides who keeps it
 * when several folders claim the same one.
 */
#include "imap/imap_folders.h"

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "core/unicode.h"

namespace quillery::imap {
namespace {

// These attributes describe how a folder behaves and say nothing of its role, so they are left out
// before the role is looked for.
bool is_standard_attribute(std::string_view attribute) {
    return iequals(attribute, "\\Noinferiors") || iequals(attribute, "\\Noselect") ||
           iequals(attribute, "\\Marked") || iequals(attribute, "\\Unmarked");
}

// IMAP treats the name INBOX without regard to case, so "Inbox" is the same folder.
bool is_inbox_path(std::string_view path) { return iequals(path, "inbox"); }

}  // namespace

FolderRole detect_folder_role(std::string_view path, const std::vector<std::string>& attributes) {
    if (is_inbox_path(path)) return FolderRole::inbox;
    auto has = [&](std::string_view name) {
        return std::any_of(attributes.begin(), attributes.end(), [&](const std::string& a) { return iequals(a, name); });
    };
    static constexpr std::array<std::pair<std::string_view, FolderRole>, 6> special_use{{
        {"\\inbox", FolderRole::inbox},
        {"\\sent", FolderRole::sent},
        {"\\drafts", FolderRole::drafts},
        {"\\trash", FolderRole::trash},
        {"\\junk", FolderRole::junk},
        {"\\archive", FolderRole::archive},
    }};
    // The table's order decides, not the server's: a folder with both \Archive and \Sent becomes
    // sent. \All is tried after the table, so it gives archive only when no other special use
    // matched.
    for (const auto& [attribute, role] : special_use)
        if (has(attribute)) return role;
    if (has("\\all")) return FolderRole::archive;

    static constexpr std::array<std::pair<std::string_view, FolderRole>, 16> endings{{
        {"inbox", FolderRole::inbox},
        {"sent", FolderRole::sent},
        {"inviata", FolderRole::sent},
        {"inviati", FolderRole::sent},
        {"drafts", FolderRole::drafts},
        {"bozze", FolderRole::drafts},
        {"trash", FolderRole::trash},
        {"cestino", FolderRole::trash},
        {"deleted", FolderRole::trash},
        {"posta eliminata", FolderRole::trash},
        {"elementi eliminati", FolderRole::trash},
        {"spam", FolderRole::junk},
        {"junk", FolderRole::junk},
        {"posta indesiderata", FolderRole::junk},
        {"archive", FolderRole::archive},
        {"archivio", FolderRole::archive},
    }};
    // Lowercased because ends_with compares exactly. Only the end of the path counts: "INBOX.Sent"
    // gives sent, while "Sent Items" matches nothing and gives other.
    std::string lowered = unicode::to_lower(path);
    for (const auto& [ending, role] : endings)
        if (std::string_view(lowered).ends_with(ending)) return role;
    return FolderRole::other;
}

std::vector<Folder> folders_from_listing(const std::vector<ListedFolder>& listed, const std::string& account_id) {
    auto selectable = [](const ListedFolder& folder) {
        return std::none_of(folder.attributes.begin(), folder.attributes.end(),
                            [](const std::string& a) { return iequals(a, "\\Noselect"); });
    };
    std::set<FolderRole> given;
    // A folder that only ends in "inbox" (Archive/INBOX) must not take the
    // role from the real INBOX, whichever the server lists first.
    bool has_exact_inbox = std::any_of(listed.begin(), listed.end(), [&](const ListedFolder& folder) {
        // An INBOX that cannot be selected does not count, so another folder ending in "inbox" may
        // then take the role.
        return selectable(folder) && is_inbox_path(folder.path);
    });
    std::vector<Folder> folders;
    for (const auto& entry : listed) {
        if (!selectable(entry)) continue;
        std::vector<std::string> text_attributes;
        for (const auto& attribute : entry.attributes)
            if (!is_standard_attribute(attribute)) text_attributes.push_back(attribute);
        FolderRole role = detect_folder_role(entry.path, text_attributes);
        // Must come before the insert below. Otherwise Archive/INBOX, listed first, would use up
        // the inbox role and the real INBOX would end as other.
        if (role == FolderRole::inbox && has_exact_inbox && !is_inbox_path(entry.path)) role = FolderRole::other;
        // insert reports false for a role already given: of "Sent" and then "Old/Sent", the second
        // becomes other. The role other never enters the set, so it can repeat.
        if (role != FolderRole::other && !given.insert(role).second) role = FolderRole::other;

        Folder folder;
        // Built from account and path, so each listing gives a folder the same id, and a renamed
        // folder gets a new one.
        folder.id = account_id + "|" + entry.path;
        folder.accountId = account_id;
        folder.path = entry.path;
        // The name is what follows the last delimiter: "Work/2024/Bills" with "/" is cut at index
        // 9 and gives "Bills". Without a delimiter, or when the path holds none, the whole path is
        // the name.
        std::size_t cut = entry.delimiter && !entry.delimiter->empty() ? entry.path.rfind(*entry.delimiter)
                                                                       : std::string::npos;
        folder.name = cut == std::string::npos ? entry.path : entry.path.substr(cut + entry.delimiter->size());
        folder.role = role;
        folders.push_back(std::move(folder));
    }
    return folders;
}

Result<std::vector<ListedFolder>> parse_list_reply(const CommandReply& reply) {
    std::vector<ListedFolder> listed;
    for (const auto& response : reply.untagged) {
        if (!response.is_untagged()) continue;
        auto tokens = tokenize(response);
        // Expected tokens are the star, LIST, the attribute list, the delimiter and the path.
        // Other responses are skipped, but a LIST with fewer than five tokens fails the whole
        // reply.
        if (!tokens || tokens->size() < 2 || !tokens->at(1).is_atom("LIST")) continue;
        if (tokens->size() < 5 || tokens->at(2).kind != ImapToken::Kind::list)
            return fail("malformed LIST response");
        ListedFolder folder;
        for (const auto& attribute : tokens->at(2).items) folder.attributes.push_back(attribute.text);
        // NIL means the server has no hierarchy here; the delimiter then stays empty.
        if (tokens->at(3).kind != ImapToken::Kind::nil) folder.delimiter = tokens->at(3).text;
        folder.path = tokens->at(4).text;
        listed.push_back(std::move(folder));
    }
    return listed;
}

Result<std::vector<Folder>> list_folders(ImapSession& session, const std::string& account_id) {
    auto reply = session.command("LIST \"\" *");
    if (!reply) return std::unexpected(reply.error());
    auto listed = parse_list_reply(*reply);
    if (!listed) return std::unexpected(listed.error());
    return folders_from_listing(*listed, account_id);
}

}  // namespace quillery::imap
