// A mail server for the shell's benchmarks that answers every message body
// at once, with the message's preview as its text, and stores nothing, so
// every repetition walks the same mail whose bodies were never fetched.
// Nothing else is asked of it.
#pragma once

#include "refusing_server.h"

namespace quillery::bench {

class BodyServer final : public RefusingServer {
public:
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage& message) override {
        MailMessage fetched = message;
        fetched.textBody = message.snippet;
        fetched.bodyFetched = true;
        return fetched;
    }
};

}  // namespace quillery::bench
