// Fills a Dovecot mailbox quickly: MULTIAPPEND batches over one IMAP
// session with non-synchronising literals, so thousands of messages take a
// second or two instead of one delivery process each.
#pragma once

#include <string>
#include <vector>

#include "mail_peers.h"

namespace quillery::testing {

struct AppendedMessage {
    std::string raw;
    std::string flags;  // IMAP flag list without parentheses, e.g. "\\Seen \\Flagged" or ""
};

// Messages numbered first .. first+count-1, dated one minute apart in that
// order, with the subject "<label> message <n>" and the Message-ID
// "<label-n@example.test>". Message n is unread when n % 3 == 0 and flagged
// when n % 10 == 0; every other one is read.
std::vector<AppendedMessage> numbered_messages(const std::string& label, int first, int count);
bool numbered_message_unread(int n);

// Appends the messages in order (so their UIDs ascend in that order); throws
// when the server refuses one of them.
void append_messages(const MailPeers& peers, const std::string& user, const std::string& mailbox,
                     const std::vector<AppendedMessage>& messages);

}  // namespace quillery::testing
