/*
 * Opens IMAP sessions from an account's host, port and user name, with or without the login. The
 * address is validated first, so a refused one returns its error before ImapSession is called; a
 * missing deadline is passed on as missing.
 */
#include "imap/imap_connect.h"

#include "validate/server_address.h"

namespace quillery::imap {

Result<std::unique_ptr<ImapSession>> connect_imap(const Account& account, std::string_view password,
                                                  std::optional<net::Deadline> deadline) {
    if (auto valid = validate_server(account.imapHost, account.imapPort); !valid) return std::unexpected(valid.error());
    return ImapSession::connect(account.imapHost, account.imapPort, account.username, password, deadline);
}

Result<std::unique_ptr<ImapSession>> open_imap(const Account& account, std::optional<net::Deadline> deadline) {
    if (auto valid = validate_server(account.imapHost, account.imapPort); !valid) return std::unexpected(valid.error());
    return ImapSession::open(account.imapHost, account.imapPort, account.username, deadline);
}

}  // namespace quillery::imap
