// The one way rendered mail opens a link: mailto links go to the
// application's composer through an installed handler, every other link
// (tel links included) to the desktop unchanged. The targets were accepted
// when the mail was parsed.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qui {
class Window;
}

namespace quillery {

// A framework global installed by the application shell.
struct MailtoHandler {
    std::shared_ptr<std::function<void(const std::string& link, qui::Window& window)>> callback;
};

// A framework global that replaces the desktop opener for the links that do
// not go to the composer (tests observe them).
struct WebLinkOpener {
    std::function<void(const std::string& link)> open;
};

bool is_mailto_link(std::string_view link);
void open_mail_link(const std::string& link, qui::Window& window);

}  // namespace quillery
