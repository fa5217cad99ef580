/*
 * Builds predictable test mail and uploads it to an IMAP mailbox. numbered_messages derives
 * sender, date and flags from the message number, so a test can work out what the mailbox holds.
 * append_messages logs in once and hands slices of the vector to append_batch, which sends each
 * slice as one tagged command and waits for its reply before the next starts. A refused name,
 * login, send or reply throws, and batches accepted earlier are not undone.
 */
#include "mailbox_filler.h"

#include <algorithm>
#include <stdexcept>

#include <chrono>

#include <date/date.h>
#include <fmt/format.h>

#include "imap/imap_connect.h"
#include "imap/imap_messages.h"

namespace quillery::testing {

namespace {

constexpr std::size_t kBatch = 500;

// One MULTIAPPEND per batch: the server stores the batch in one transaction.
void append_batch(imap::ImapSession& session, const std::string& mailbox, const AppendedMessage* first,
                  const AppendedMessage* last) {
    session.begin_response();
    std::string command = fmt::format("APPEND \"{}\"", mailbox);
    std::string tag;
    // Only the first message carries the tag and the APPEND verb. Later ones continue the same
    // command with flags and size, which is why command is cleared each time: a 5-byte message
    // without flags adds " () {5+}".
    for (const AppendedMessage* message = first; message != last; ++message) {
        command += fmt::format(" ({}) {{{}+}}", message->flags, message->raw.size());
        if (tag.empty()) {
            auto sent = session.send_tagged(command);
            if (!sent) throw std::runtime_error("APPEND not sent: " + sent.error().text);
            tag = *sent;
        } else if (!session.send_raw(command + "\r\n")) {
            throw std::runtime_error("APPEND not sent");
        }
        if (!session.send_raw(message->raw)) throw std::runtime_error("APPEND literal not sent");
        command.clear();
    }
    // This line break ends the whole command; the tagged reply follows only after it, so it must
    // go out before the read.
    if (!session.send_raw("\r\n")) throw std::runtime_error("APPEND not ended");
    auto reply = session.read_until_tagged(tag);
    if (!reply) throw std::runtime_error("APPEND refused: " + reply.error().full());
}

}  // namespace

bool numbered_message_unread(int n) { return n % 3 == 0; }

std::vector<AppendedMessage> numbered_messages(const std::string& label, int first, int count) {
    using namespace std::chrono;
    const sys_seconds base = date::sys_days(date::year(2023) / 1 / 2);
    std::vector<AppendedMessage> messages;
    messages.reserve(static_cast<std::size_t>(count));
    for (int n = first; n < first + count; ++n) {
        // Message 61 is dated Mon, 02 Jan 2023 01:01:00 +0000, 61 minutes after the base.
        std::string date = date::format("%a, %d %b %Y %H:%M:%S +0000", base + minutes(n));
        std::string raw = fmt::format(
            "From: Mittente {1} <mittente{1}@example.test>\r\nTo: utente@example.test\r\n"
            "Subject: {0} message {2}\r\nMessage-ID: <{0}-{2}@example.test>\r\nDate: {3}\r\n"
            "\r\nTesto del messaggio {2}.\r\n",
            label, n % 37, n, date);
        std::string flags = numbered_message_unread(n) ? "" : "\\Seen";
        // The space is needed only after \Seen: message 10 gets "\Seen \Flagged", message 30 just
        // "\Flagged".
        if (n % 10 == 0) flags += flags.empty() ? "\\Flagged" : " \\Flagged";
        messages.push_back({std::move(raw), std::move(flags)});
    }
    return messages;
}

void append_messages(const MailPeers& peers, const std::string& user, const std::string& mailbox,
                     const std::vector<AppendedMessage>& messages) {
    auto escaped = imap::check_mailbox_name(mailbox);
    if (!escaped) throw std::runtime_error("invalid mailbox " + mailbox);
    auto session = imap::connect_imap(peers.account(user), MailPeers::password(user));
    if (!session) throw std::runtime_error("cannot log in: " + session.error().full());
    for (std::size_t start = 0; start < messages.size(); start += kBatch) {
        // 1200 messages make the slices 0-500, 500-1000 and 1000-1200, ends excluded; an empty
        // vector logs in and appends nothing.
        std::size_t end = std::min(messages.size(), start + kBatch);
        append_batch(**session, *escaped, messages.data() + start, messages.data() + end);
    }
}

}  // namespace quillery::testing
