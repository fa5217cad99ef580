// The sample mail of demo mode: the received mail of the three demo accounts
// and the mail the studio sent, as fixed Italian texts. Names, firms and
// domains are made up.
#pragma once

#include <span>
#include <string_view>

namespace quillery::demo {

enum class DemoAccount { Work, Personal, Family };

struct DemoPerson {
    std::string_view name;
    std::string_view address;
};

struct DemoAttachment {
    std::string_view filename;
    std::string_view mime_type;
    long size;
    std::string_view section;
};

struct ReceivedMail {
    DemoAccount account;
    std::string_view subject;
    DemoPerson from;
    int age_minutes;
    bool unread = false;
    bool flagged = false;
    bool answered = false;
    DemoPerson cc = {};                   // no CC when the address is empty
    std::string_view text = {};           // no text body when empty
    std::string_view html = {};           // no HTML body when empty
    DemoAttachment attachment = {};       // no attachment when the name is empty
};

struct SentMail {
    DemoPerson to;
    std::string_view subject;
    std::string_view text;
};

// The 18 received messages, in the order they are stored.
std::span<const ReceivedMail> received_mail();
// The 10 sent messages of the work account, newest first (2 to 11 days old).
std::span<const SentMail> sent_mail();

}  // namespace quillery::demo
