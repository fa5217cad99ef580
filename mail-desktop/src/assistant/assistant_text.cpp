/*
 * Supplies the panel with texts and small elements, and the conversation with helpers on its
 * message list. Raw model answers become readable drafts here, and detail keys become translated
 * labels. The element builders take texts that are already translated and keep no state, while the
 * message helpers work on the AssistantState passed in.
 */
#include "assistant/assistant_text.h"

#include "compose/compose_prompts.h"
#include "core/unicode.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/animation.h"
#include "qui/text.h"
#include "rich/markdown_marks.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/motion.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillery {

namespace {

struct DetailNoun {
    std::string_view key;
    std::string_view label;
};

// Labels stay untranslated until detail_label looks them up. A key missing here is still usable,
// because its card's question takes over.
constexpr std::array<DetailNoun, 12> kDetailNouns{{
    {"items", "i prodotti"},
    {"price", "il prezzo"},
    {"validity", "la validità"},
    {"delivery", "la consegna"},
    {"payment", "il pagamento"},
    {"invoice", "la fattura"},
    {"amount", "l'importo"},
    {"due_date", "la scadenza"},
    {"tone", "il tono"},
    {"purpose", "il motivo"},
    {"slots", "le date"},
    {"place", "il luogo"},
}};

// White in the dark theme, ink otherwise, at the given share.
qui::Hsla faint_tint(const Theme& theme, float share) { return (theme.dark ? qui::white() : theme.ink).alpha_mul(share); }

}  // namespace

// The key must belong to a card of this intent; one found only in the noun table gives nullopt. A
// known card yields its noun, such as "il prezzo" for price, or else its question.
std::optional<std::string> detail_label(ComposeIntent intent, std::string_view key) {
    const auto cards = question_cards(intent);
    const auto card = std::ranges::find(cards, key, &QuestionCard::key);
    if (card == cards.end()) return std::nullopt;
    const auto noun = std::ranges::find(kDetailNouns, key, &DetailNoun::key);
    return tr(noun == kDetailNouns.end() ? card->question : noun->label);
}

// Markdown is parsed on the body alone. A subject "Offerta" and a body "Buongiorno" give
// "Offerta", a blank line, then "Buongiorno"; without a subject the body stands alone.
std::string assistant_draft_text(std::string_view raw) {
    GeneratedEmail email = parse_generated_email(raw);
    std::string body = parse_markdown(email.body).text;
    if (!email.subject) return body;
    return *email.subject + "\n\n" + body;
}

// The -8 margin cancels the 8 px padding, so the content lines up with the column while the hover
// background reaches beyond it.
qui::Div assistant_choice_row(const std::string& id, const std::string& label, bool muted) {
    const Theme& theme = current_theme();
    return qui::div()
        .id(id)
        .flex()
        .flex_row()
        .items_center()
        .gap(8)
        .mx(-8)
        .px(8)
        .py(5)
        .rounded(7)
        .cursor_pointer()
        .text_color(muted ? theme.text_muted : theme.text_secondary)
        .hover([&theme](qui::StyleSetter& s) { s.bg(faint_tint(theme, 0.05f)).text_color(theme.text); })
        .child(icon("arrow.right", 12))
        .child(qui::text(q(label)));
}

qui::AnyElement assistant_reading_indicator(const std::string& text) {
    return ui::motion::breathing_text(qui::text(q(text)).text_size(13).text_color(current_theme().text_secondary),
                                      "assistant-reading");
}

qui::AnyElement user_message_bubble(const std::string& text) {
    const Theme& theme = current_theme();
    return qui::into_element(qui::div().flex().flex_row().justify_end().child(
        qui::div().max_w(288).px(11).py(6).rounded(10).bg(faint_tint(theme, 0.06f)).text_color(theme.text).child(qui::text(q(text)))));
}

// Searches from the newest message back and skips blank drafts, such as one still being written.
// The pointer leads into state.messages, so adding a message can invalidate it.
const AssistantMessage* last_written_draft(const AssistantState& state) {
    const auto found = std::ranges::find_if(state.messages.rbegin(), state.messages.rend(), [](const AssistantMessage& m) {
        return m.role == AssistantRole::Draft && !unicode::is_blank(m.text);
    });
    return found == state.messages.rend() ? nullptr : &*found;
}

void scroll_assistant_to_end(AssistantState& state) {
    // The layout clamps the offset to the content, so this lands on the end.
    state.scroll.set_offset({0, 1e9});
}

// Adds the message first and scrolls after, so the view ends on the new text.
void push_assistant_message(AssistantState& state, std::string text) {
    state.messages.push_back({AssistantRole::Assistant, std::move(text)});
    scroll_assistant_to_end(state);
}

}  // namespace quillery
