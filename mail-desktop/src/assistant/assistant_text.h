// The assistant panel's small pieces: the label of a detail already given,
// the display text of a written draft, a choice row, the breathing "working"
// line, the user's bubble, and appending the assistant's own words.
#pragma once

#include "assistant/assistant_state.h"
#include "compose/compose_intent.h"
#include "qui/div.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

// The translated noun of an answered detail; none when the key is not one of
// the intent's cards.
std::optional<std::string> detail_label(ComposeIntent intent, std::string_view key);

// Subject, a blank line and the body without its markup; the body alone
// when there is no subject.
std::string assistant_draft_text(std::string_view raw);

// Muted rows (skip, write now) take the muted text colour.
qui::Div assistant_choice_row(const std::string& id, const std::string& label, bool muted);

qui::AnyElement assistant_reading_indicator(const std::string& text);

qui::AnyElement user_message_bubble(const std::string& text);

// The last Draft whose text is not blank: the one insertion and revision use.
const AssistantMessage* last_written_draft(const AssistantState& state);

// Appends an Assistant message and scrolls the conversation to its end.
void push_assistant_message(AssistantState& state, std::string text);
void scroll_assistant_to_end(AssistantState& state);

}  // namespace quillery
