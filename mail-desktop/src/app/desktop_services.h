// The texts of the new-mail notification, apart from posting it.
#pragma once

#include "shell/desktop_hooks.h"
#include "models/account.h"
#include "models/message.h"
#include "store/preferences.h"

#include <optional>
#include <string>
#include <vector>

namespace quillery {

// The notification for newly arrived messages, or none when nothing is to be announced.
std::optional<DesktopNotification> new_mail_notification(const std::vector<MailMessage>& messages,
                                                         const Preferences& preferences,
                                                         const std::vector<Account>& accounts);

// The first `count` characters (Unicode scalar values) of a UTF-8 text.
std::string first_characters(std::string_view text, std::size_t count);

}  // namespace quillery
