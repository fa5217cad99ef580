// The message's attachments under the header, as a scrolling row of chips,
// each opening the attachment's menu; pictures drawn in the body are left out.
#pragma once

#include "models/message.h"
#include "qui/element.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace qui {
class Window;
}

namespace quillery {

class MailApp;

// "999 byte", "1 KB", "1,3 MB" (a point in en, ja and zh-Hans), units of 1000.
std::optional<std::string> attachment_size_label(std::optional<std::int64_t> size, const std::string& language);

// None when no attachment is listed.
qui::AnyElement render_attachment_list(const std::shared_ptr<MailApp>& app, const MailMessage& message,
                                       qui::Window& window);

}  // namespace quillery
