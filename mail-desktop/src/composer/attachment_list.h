// The composer's attachment list: files added from the picker or dropped on
// the window (folders, links and files already listed are skipped), removed
// again, and drawn as chips with their sizes. Nothing changes while sending.
#pragma once

#include "composer/composer.h"
#include "qui/element.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

void pick_attachments(Composer& composer, qui::Window& window);
void add_attachment_paths(Composer& composer, const std::vector<std::filesystem::path>& paths);
void remove_attachment(Composer& composer, const std::string& path);

std::vector<qui::AnyElement> attachment_chips(Composer& composer, qui::Window& window);

// Decimal units: "999 byte", "2 KB", "1,5 MB" (a decimal point for en, ja and zh-Hans).
std::string format_file_size(std::uint64_t bytes, std::string_view language);
std::string format_size_number(double value, bool decimal_comma);

}  // namespace quillery
