/*
 * Checks how mail folders get their role, without a server. One test feeds single paths and
 * attributes to detect_folder_role; the others pass whole listings to folders_from_listing, where
 * folders compete for a role. Attributes sent by the server decide first, then the folder's name,
 * and a role already taken leaves later candidates as other.
 */
#include <gtest/gtest.h>

#include "imap/imap_folders.h"

namespace quillery::imap {
namespace {

TEST(FolderRoles, RulesInOrder) {
    struct Case {
        std::string path;
        std::vector<std::string> attributes;
        FolderRole role;
    };
    // The path "[Provider]/Sent Mail" is sent only through its attribute, as the name alone
    // matches no rule, while "Resent" is matched by its ending. With several attributes a fixed
    // priority decides, not their order: \Sent beats an earlier \Archive.
    std::vector<Case> cases{
        {"INBOX", {}, FolderRole::inbox},
        {"Inbox", {}, FolderRole::inbox},
        {"[Provider]/Sent Mail", {"\\Sent"}, FolderRole::sent},
        {"[Provider]/Sent Mail", {}, FolderRole::other},
        {"Posta inviata", {}, FolderRole::sent},
        {"Elementi eliminati", {}, FolderRole::trash},
        {"Posta indesiderata", {}, FolderRole::junk},
        {"Archivio", {}, FolderRole::archive},
        {"Bozze", {}, FolderRole::drafts},
        {"All Mail", {"\\All"}, FolderRole::archive},
        {"All Mail", {"\\All", "\\Trash"}, FolderRole::trash},
        {"Both", {"\\Archive", "\\Sent"}, FolderRole::sent},
        {"Resent", {}, FolderRole::sent},
        {"", {}, FolderRole::other},
        {"abc", {}, FolderRole::other},
    };
    for (const auto& c : cases) EXPECT_EQ(detect_folder_role(c.path, c.attributes), c.role) << c.path;
}

TEST(FolderRoles, EachRoleGoesToTheFirstFolderAndNoSelectIsSkipped) {
    std::vector<ListedFolder> listed{
        {"[Provider]", "/", {"\\Noselect", "\\HasChildren"}},
        {"Trash", "/", {}},
        {"Deleted", "/", {}},
        {"Archive/", "/", {}},
        {"&AMg-lbum", "/", {}},
    };
    auto folders = folders_from_listing(listed, "acc");
    // Five entries are listed and the \Noselect one is dropped, so folders[0] is "Trash".
    // "Archive/" ends in the delimiter and leaves an empty name; the encoded name is kept
    // undecoded.
    ASSERT_EQ(folders.size(), 4u);
    EXPECT_EQ(folders[0].role, FolderRole::trash);
    EXPECT_EQ(folders[1].role, FolderRole::other);
    EXPECT_EQ(folders[2].name, "");
    EXPECT_EQ(folders[3].name, "&AMg-lbum");
    EXPECT_EQ(folders[0].id, "acc|Trash");
}

TEST(FolderRoles, ExactInboxWinsOverAPathEndingInInbox) {
    // The exact name comes second on purpose, so that taking the first match would fail.
    std::vector<ListedFolder> listed{{"Archive/INBOX", "/", {}}, {"INBOX", "/", {}}};
    auto folders = folders_from_listing(listed, "acc");
    EXPECT_EQ(folders[0].role, FolderRole::other);
    EXPECT_EQ(folders[1].role, FolderRole::inbox);

    std::vector<ListedFolder> without_inbox{{"Archive/INBOX", "/", {}}};
    EXPECT_EQ(folders_from_listing(without_inbox, "acc")[0].role, FolderRole::inbox);
}

}  // namespace
}  // namespace quillery::imap
