// One IMAP folder of an account; the row of table `folder`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <span>
#include <string_view>

#include "core/json.h"
#include "models/json_form.h"

namespace quillery {

// Stored and written as the lower-case name, never as the position.
enum class FolderRole { inbox, sent, drafts, archive, trash, junk, other };

std::string_view to_string(FolderRole role);
std::optional<FolderRole> parse_folder_role(std::string_view name);
// Every role's stored name, in the enumeration's order.
std::span<const std::string_view> folder_role_names();

struct Folder {
    std::string id;
    std::string accountId;
    std::string path;
    std::string name;
    FolderRole role = FolderRole::other;
    std::int64_t uidValidity = 0;
    std::int64_t lastUID = 0;
    std::int64_t unreadCount = 0;
    std::int64_t totalCount = 0;

    bool operator==(const Folder&) const = default;
};

Json to_json(const Folder& folder);
template <>
Result<Folder> from_json<Folder>(const Json& value);
template <>
Result<Folder> from_json_text<Folder>(std::string_view text);

}  // namespace quillery
