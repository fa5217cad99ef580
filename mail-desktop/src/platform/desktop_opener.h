// Handing files and links to the desktop's opener (xdg-open on Linux), always
// as one argument of a started program, never through a shell.
#pragma once

#include "core/error.h"

#include <filesystem>
#include <string_view>

namespace quillery {

// What a link found in mail or in the program may lead to: only web links
// open in the browser, mailto links open a composer (the caller's work),
// every other scheme (file, javascript, custom handlers...) is ignored.
enum class LinkTarget { Browser, Composer, Ignored };

LinkTarget link_target(std::string_view url);

// Opens an http or https link with the desktop's browser; any other link is
// refused with an error and nothing is started.
Result<void> open_web_link(std::string_view url);

// Opens an existing file (by absolute path) with its default application.
Result<void> open_file_with_default_app(const std::filesystem::path& file);

// Hands a mailto: link to the desktop's mail program; any other link is refused.
Result<void> open_mail_link(std::string_view url);

// Hands a link of the kinds rendered mail keeps (http and https with a host,
// mailto, tel) to the desktop's opener; any other link is refused.
Result<void> open_link_from_mail(std::string_view url);

// Shows an existing folder (by absolute path) in the desktop's file manager.
Result<void> reveal_folder(const std::filesystem::path& folder);

}  // namespace quillery
