// What one sent message tells about the user's style: its own text, its
// greeting, closing and sign-off name, the body between them, its length and
// its register hits.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/message.h"

namespace quillery {

struct MessageStyleFacts {
    std::vector<std::string> body_lines;
    std::string body_text;  // body_lines joined with "\n"
    std::optional<std::string> greeting_line;
    std::optional<std::string> greeting_template;  // "Ciao {nome},"
    std::optional<std::string> closing_line;
    std::optional<std::string> sign_off_name;
    const MailMessage* message = nullptr;  // borrowed from the analysed list
    std::uint64_t words = 0;
    std::uint64_t formal_hits = 0;
    std::uint64_t informal_hits = 0;
};

// A message with the text its sender wrote (quotes and signature removed).
using OwnText = std::pair<const MailMessage*, std::string>;

// None when nothing of the message is the sender's own text.
std::optional<OwnText> own_text_by_account(const MailMessage& message,
                                           const std::map<std::string, std::string>& signatures);
std::optional<OwnText> own_text_with_signature(const MailMessage& message,
                                               const std::optional<std::string>& signature);

// The facts of one message, its trailing learned signature lines removed;
// none when no line is left.
std::optional<MessageStyleFacts> sent_message_facts(const OwnText& own_text,
                                                    const std::set<std::string>& signature_lines);

// The facts of the message's trimmed, non-empty lines.
MessageStyleFacts message_style_facts(std::vector<std::string> lines, const MailMessage& message);

// The text's lines trimmed of white space, empty ones left out.
std::vector<std::string> trimmed_nonempty_lines(std::string_view text);

// A recurring line is learned as a signature line when it occurs often
// enough, has at least 3 characters and is not a closing line.
bool keep_signature_line(std::string_view line, std::uint64_t count, std::uint64_t threshold);

}  // namespace quillery
