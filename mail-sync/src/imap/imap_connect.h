// Opening an account's IMAP session.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "core/error.h"
#include "imap/imap_session.h"
#include "models/account.h"

namespace quillery::imap {

// Checks the server address, then connects and logs in with the account's user name.
Result<std::unique_ptr<ImapSession>> connect_imap(const Account& account, std::string_view password,
                                                  std::optional<net::Deadline> deadline = std::nullopt);
// The same without the login: the session is ready for ImapSession::log_in.
Result<std::unique_ptr<ImapSession>> open_imap(const Account& account,
                                               std::optional<net::Deadline> deadline = std::nullopt);

}  // namespace quillery::imap
