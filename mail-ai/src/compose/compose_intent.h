// The kinds of email the assistant writes, their question cards, and the
// details picked out of the user's request.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

enum class ComposeIntent { Offer, Reminder, Meeting, Reply, Free };

struct QuestionCard {
    std::string_view key;
    std::string_view question;  // Italian source text, translated when shown
    std::vector<std::string_view> choices;
    bool required = false;
    bool append_choice = false;
};

struct DetailAnswer {
    std::string key;
    std::string value;
};

// The phrase written after "\nWrite " in the compose prompt.
std::string_view intent_phrase(ComposeIntent intent);
std::span<const QuestionCard> question_cards(ComposeIntent intent);
// Offer, Reminder or Meeting when the text names one; Reply and Free are the
// caller's choice.
std::optional<ComposeIntent> detect_compose_intent(std::string_view text);
std::vector<DetailAnswer> parse_detail_answers(ComposeIntent intent, std::string_view answer);
std::string format_given_details(ComposeIntent intent, std::span<const DetailAnswer> answers);

}  // namespace quillery
