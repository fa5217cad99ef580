// Where an outbox item's staged attachments live, and which stored paths are
// trusted. The store is shared with other programs, so an id or a path read
// from a row is used only when it has exactly the form this program writes.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string_view>

namespace quillery {

// The `Outbox` folder of the data folder.
std::filesystem::path outbox_dir(const std::filesystem::path& data_dir);

// A version 4 UUID in 36-character lower-case hyphenated text.
bool is_outbox_item_id(std::string_view id);

// The item's folder; fails for an id this program would not have made.
Result<std::filesystem::path> outbox_item_folder(const std::filesystem::path& outbox, std::string_view id);

// The path names an entry directly inside Outbox/<id>/, with neither the
// Outbox folder nor the item folder a link (the reader of the file refuses a
// link in the last place). An empty `id`
// accepts the folder of any well-formed item id (a restored composer state
// lists the copies of an earlier item).
Result<void> check_staged_path(const std::filesystem::path& outbox, std::string_view id,
                               const std::filesystem::path& path);

// Deletes the item's folder with its contents; a malformed id or a failure does nothing.
void remove_outbox_folder(const std::filesystem::path& outbox, std::string_view id);

}  // namespace quillery
