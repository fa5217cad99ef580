// The user's writing style learnt from sent mail: lengths, punctuation and
// emoji habits, register, greetings, closings, phrases, one style per
// correspondent and a few samples. A pure computation on messages in memory.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "models/message.h"
#include "models/style_profile.h"
#include "style/message_facts.h"

namespace quillery {

// Each message's own text cut at its account's signature (looked up by
// account id); none when no message leaves any text.
std::optional<WritingStyleProfile> analyze_writing_style(const std::vector<MailMessage>& messages,
                                                         const std::map<std::string, std::string>& signatures);
// The same with one signature, or none, for every message.
std::optional<WritingStyleProfile> analyze_writing_style(const std::vector<MailMessage>& messages,
                                                         const std::optional<std::string>& signature);

// Lines that end many messages (among their last 8), such as a typed-in
// signature.
std::set<std::string> learn_signature_lines(const std::vector<OwnText>& own_texts);

// Two-letter code of the language whose marker words occur most; "it" on a tie
// with Italian or when none occurs.
std::string detect_language(std::string_view text);

bool has_emoji(std::string_view text);

// Present texts ranked by how often they occur (case-insensitively), shown
// in the spelling met first.
std::vector<PhraseCount> top_phrase_counts(const std::vector<std::optional<std::string>>& texts, std::size_t limit);

std::vector<ContactStyle> contact_styles(const std::vector<MessageStyleFacts>& facts);
ContactStyle build_contact_style(const std::string& address, const std::vector<const MessageStyleFacts*>& facts);
std::vector<std::string> style_samples(const std::vector<MessageStyleFacts>& facts);

}  // namespace quillery
