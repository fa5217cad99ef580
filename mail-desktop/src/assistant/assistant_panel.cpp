/*
 * Draws the assistant column from the host's conversation state and turns clicks into calls on the
 * conversation functions. A draw starts in render_assistant_panel, which moves the streamed text
 * forward and then builds the header, the scrolling conversation and the input row from that same
 * state. Drafts take their number and look from their place among the messages, and choice_rows
 * decides which answers can be picked at the moment. Click handlers that act on the host go
 * through on_host, and those that need the state fetch it again from the slot, because the panel
 * may have closed since the draw.
 */
#include "assistant/assistant_panel.h"

#include "assistant/assistant_conversation.h"
#include "assistant/assistant_host.h"
#include "assistant/assistant_text.h"
#include "core/unicode.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "input/text_input_element_field.h"
#include "qui/clipboard.h"
#include "qui/text.h"
#include "qui/window.h"
#include "shell/main_window_requests.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/click_handler.h"
#include "ui/icons.h"

#include <string>
#include <vector>

namespace quillery {

// A const array at namespace scope would be private to this file; the extern declaration in the
// included header is what lets other files link to it. The suffixes become part of element ids, so
// they must stay distinct. The order here is the order of the rows.
const RewriteChoice kRewriteChoices[5] = {
    {"Shorter", "Più breve", "Make it noticeably shorter, keeping every fact."},
    {"Formal", "Più formale", "Make it more formal and professional."},
    {"Friendly", "Più cordiale", "Make it warmer and friendlier, still professional."},
    {"Fix", "Correggi", "Only fix spelling, grammar and punctuation; change nothing else."},
    {"English", "In inglese", "Translate it into English."},
};

namespace {

// Ties a writing intent to its opening row. The visible label is not kept here: opening_rows gets
// it from intent_label and translates it.
struct IntentRow {
    ComposeIntent intent;
    std::string_view suffix;  // of the row's element id
};
// The rows appear in this order. ComposeIntent::Free, the state's default, has no row, and Reply
// is left out at draw time when the composer answers no message.
constexpr IntentRow kIntentRows[] = {
    {ComposeIntent::Offer, "Offer"}, {ComposeIntent::Reminder, "Reminder"}, {ComposeIntent::Meeting, "Meeting"}, {ComposeIntent::Reply, "Reply"}};

// Shared by the header title, the conversation and the input row, so the three stay the same size.
constexpr float kTextSize = 13.5f;

// A handler that runs `fn` on the host while it lives.
ClickHandler on_host(const AssistantHost& host, std::function<void(AssistantHost&, qui::Window&)> fn) {
    // The handler holds the host weakly, so an element that outlives a draw does not keep the
    // window's content alive. The lock lasts for the whole call to fn, so the host cannot be
    // destroyed halfway through an action.
    return [weak = host.weak_assistant_host(), fn = std::move(fn)](const qui::ClickEvent&, qui::Window& window) {
        if (auto alive = weak.lock()) fn(*alive, window);
    };
}

// True when there is text to send and nothing stands in the way: no running job, no status line
// and a model at hand. Text made of blanks counts as empty. send_button takes its colors and its
// accessible state from this.
bool can_send(const AssistantState& state) {
    return !unicode::is_blank(state.input->text()) && !state.busy && !state.status && !state.model_unavailable;
}

// Scans forward and keeps the latest hit. Without a draft it returns messages.size(), which equals
// no valid index, so the comparison in message_element is simply false.
std::size_t last_draft_index(const AssistantState& state) {
    std::size_t last = state.messages.size();
    for (std::size_t i = 0; i < state.messages.size(); ++i)
        if (state.messages[i].role == AssistantRole::Draft) last = i;
    return last;
}

// A fixed 44 px bar that does not shrink when the conversation grows. The close button calls
// toggle_assistant, which closes because the bar is drawn only while the panel is open.
qui::AnyElement header(AssistantHost& host, qui::Window& window, const AssistantState& state) {
    const Theme& theme = current_theme();
    qui::Div row = qui::div()
                       .flex()
                       .flex_row()
                       .flex_shrink_0()
                       .h(44)
                       .px(16)
                       .items_center()
                       .gap(8)
                       .border_b(1)
                       .border_color(theme.border)
                       .child(icon("sparkle", 13, theme.text_secondary))
                       .child(qui::text(q(tr("Assistente"))).text_size(kTextSize).font_weight(480));
    // The builder call changes row in place and its result is dropped; std::move only selects the
    // rvalue overload, so row is still used below. Other optional children in this file are added
    // the same way.
    if (state.in_your_style) std::move(row).child(qui::text(q(tr("Nel tuo stile"))).text_size(12).text_color(theme.text_muted));
    IconButton close{on_host(host, [](AssistantHost& c, qui::Window&) { toggle_assistant(c); }), q(tr("Chiudi")), "xmark",
                     "assistant-close", 30, 14};
    // The empty flexible box takes the free width and pushes the close button to the right edge.
    return qui::into_element(std::move(row).child(qui::div().flex_1().flex_basis(qui::px(0))).child(close.render(window)));
}

// The buttons under the newest finished draft. Insert and regenerate pass no text, so they act on
// the conversation as it is when clicked, while copy works on the text given here.
qui::AnyElement draft_actions(AssistantHost& host, qui::Window& window, const AssistantState& state, const std::string& stored) {
    Button insert("assistant-insert", ButtonVariant::Secondary, ButtonSize::Small);
    // With a passage selected the draft is meant to replace it, so the label says so; otherwise it
    // speaks of a plain insertion.
    insert.label = q(tr(state.selection ? "Sostituisci il testo selezionato" : "Inserisci nel messaggio"));
    insert.handler = on_host(host, [](AssistantHost& c, qui::Window&) { c.insert_last_draft(); });
    Button again("assistant-again", ButtonVariant::Ghost, ButtonSize::Small);
    again.icon = "arrow.clockwise";
    again.label = q(tr("Rigenera"));
    again.handler = on_host(host, [](AssistantHost& c, qui::Window&) { regenerate(c); });
    // Captures the formatted text by value at draw time, so copying needs neither the host nor the
    // state. The clipboard gets what the card shows, not the model's raw answer.
    IconButton copy{[text = assistant_draft_text(stored)](const qui::ClickEvent&, qui::Window&) {
                        qui::write_clipboard({q(text), std::nullopt});
                    },
                    q(tr("Copia")), "doc.on.doc", "assistant-copy", 30, 14};
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .items_center()
                                 .gap(4)
                                 .pt(8)
                                 .child(insert.render(window))
                                 .child(again.render(window))
                                 .child(copy.render(window)));
}

// Draws one draft card. The ordinal is its 1-based number among the drafts, and last marks the
// newest, the one that can be streaming or carry actions.
qui::AnyElement draft_block(AssistantHost& host, qui::Window& window, const AssistantState& state, const AssistantMessage& message,
                            std::size_t ordinal, bool last) {
    const Theme& theme = current_theme();
    const bool streaming = last && state.busy;
    // While the job runs the stored message is still empty, so the newest card reads the animated
    // stream. Once the job is over it shows the stored answer, cleaned by assistant_draft_text.
    const std::string shown = streaming ? state.stream.text : assistant_draft_text(message.text);
    // The first draft is plain "Bozza"; the second, with ordinal 2, reads "Bozza · versione 2".
    // The cast gives the %lld placeholder the 64-bit signed value it expects.
    const std::string label = ordinal == 1 ? tr("Bozza") : tr_args("Bozza · versione %lld", {static_cast<std::int64_t>(ordinal)});
    qui::Div body = qui::div().px(12).pb(11).text_color(last ? theme.text : theme.text_muted);
    // Older versions are cut to 90 px and muted, so the newest one stands out and the column stays
    // short.
    if (!last) std::move(body).max_h(90).overflow_hidden();
    // Before the first streamed characters arrive there is nothing to draw, so the indicator fills
    // the card.
    if (shown.empty()) {
        std::move(body).child(assistant_reading_indicator(tr("Sto scrivendo…")));
    } else {
        std::move(body).child(qui::text(q(shown)));
    }
    qui::Div card = qui::div()
                        .flex()
                        .flex_col()
                        .rounded(10)
                        .bg(theme.surface_subtle)
                        .border(1)
                        .border_color(theme.border)
                        .overflow_hidden()
                        .child(qui::div()
                                   .flex()
                                   .flex_row()
                                   .items_center()
                                   .gap(6)
                                   .pt(9)
                                   .pr(12)
                                   .pb(7)
                                   .pl(12)
                                   .text_size(12)
                                   .text_color(theme.text_muted)
                                   .child(icon("doc.text", 11))
                                   .child(qui::text(q(label))))
                        .child(std::move(body));
    qui::Div block = qui::div().flex().flex_col().child(std::move(card));
    if (streaming) std::move(block).opacity(0.85);
    // Tests the stored text rather than the shown one: inserting or copying makes sense only for a
    // written answer, so a blank draft gets no buttons.
    if (last && !state.busy && !unicode::is_blank(message.text))
        std::move(block).child(draft_actions(host, window, state, message.text));
    return qui::into_element(std::move(block));
}

qui::AnyElement message_element(AssistantHost& host, qui::Window& window, const AssistantState& state, std::size_t index,
                                std::size_t ordinal) {
    const AssistantMessage& message = state.messages[index];
    switch (message.role) {
        case AssistantRole::User: return user_message_bubble(message.text);
        case AssistantRole::Assistant: return qui::into_element(qui::text(q(message.text)).text_color(current_theme().text));
        case AssistantRole::Draft: break;
    }
    // Reached for drafts alone, since the other roles return inside the switch. The newest draft
    // is looked up again for each card, so no index is stored that could go stale when messages
    // are added.
    return draft_block(host, window, state, message, ordinal, index == last_draft_index(state));
}

// Appends the choice's label to what is typed and gives the input the focus.
void append_choice(AssistantHost& host, qui::Window& window, const std::string& label) {
    // The click may come after the panel was closed, when the slot is empty.
    if (!host.assistant_slot()) return;
    TextInput& input = *host.assistant_slot()->input;
    // The trimmed text is copied before set_input_text replaces its source. With "10 pezzi" typed,
    // picking "urgente" gives "10 pezzi urgente"; with a blank input it gives just "urgente".
    const std::string typed(unicode::trim(input.text()));
    input.set_input_text(typed.empty() ? label : typed + " " + label);
    input.focus_handle.focus(window);
}

// Builds the rows for one question: its choices, then skip unless the card is required, then the
// row that writes at once, which is offered for required cards too.
std::vector<qui::Div> question_rows(AssistantHost& host, const QuestionCard& card) {
    std::vector<qui::Div> rows;
    for (std::size_t i = 0; i < card.choices.size(); ++i) {
        const std::string label = tr(card.choices[i]);
        const bool append = card.append_choice;
        // The label and the append flag are copied into the handler, because the card belongs to
        // the state and may have been replaced by the time of the click.
        rows.push_back(assistant_choice_row("assistant-quick-" + std::to_string(i), label, false)
                           .on_click(on_host(host, [label, append](AssistantHost& c, qui::Window& w) {
                               // An appending card lets the user combine several choices and send
                               // them when ready. Otherwise the translated label is handled at
                               // once, as if the user had typed it.
                               if (append) return append_choice(c, w, label);
                               handle_user_text(c, label);
                           })));
    }
    if (!card.required)
        rows.push_back(assistant_choice_row("assistant-skip", tr("Salta questa domanda"), true)
                           .on_click(on_host(host, [](AssistantHost& c, qui::Window&) { skip_question(c); })));
    rows.push_back(assistant_choice_row("assistant-now", tr("Scrivi subito con quello che sai"), true)
                       .on_click(on_host(host, [](AssistantHost& c, qui::Window&) { write_now(c); })));
    return rows;
}

// Offers the first step. A selected passage gives the rewrite rows alone and returns early;
// without one the rows are the writing intents.
std::vector<qui::Div> opening_rows(AssistantHost& host, const AssistantState& state) {
    std::vector<qui::Div> rows;
    if (state.selection) {
        for (const RewriteChoice& choice : kRewriteChoices) {
            const std::string label = tr(choice.label);
            rows.push_back(assistant_choice_row("assistant-rewrite-" + std::string(choice.suffix), label, false)
                               .on_click(on_host(host, [label, instruction = std::string(choice.instruction)](AssistantHost& c, qui::Window&) {
                                   if (!c.assistant_slot()) return;
                                   // The choice is recorded as the user's own message before the
                                   // job starts, so it comes ahead of the draft in the list. The
                                   // bubble shows the translated label, while the model receives
                                   // the English instruction.
                                   c.assistant_slot()->messages.push_back({AssistantRole::User, label});
                                   start_writing(c, assistant_request::Rewrite{instruction});
                               })));
        }
        return rows;
    }
    for (const IntentRow& row : kIntentRows) {
        // Without an answered message there is nothing to reply to, and a forwarded one does not
        // count.
        if (row.intent == ComposeIntent::Reply && !answered_message(host)) continue;
        const std::string label = tr(intent_label(row.intent));
        rows.push_back(assistant_choice_row("assistant-brief-" + std::string(row.suffix), label, false)
                           .on_click(on_host(host, [label, intent = row.intent](AssistantHost& c, qui::Window&) {
                               if (!c.assistant_slot()) return;
                               c.assistant_slot()->messages.push_back({AssistantRole::User, label});
                               // A picked row carries no typed request, hence the empty text.
                               start_intent(c, intent, "");
                           })));
    }
    return rows;
}

// Picks one set of rows or none. A missing model, a running job or a status line hides them all,
// and an open question goes before the opening rows.
std::vector<qui::Div> choice_rows(AssistantHost& host, const AssistantState& state) {
    if (state.model_unavailable || state.busy || state.status) return {};
    if (state.current_question) return question_rows(host, *state.current_question);
    // The opening rows belong to a conversation with exactly one message. Picking one pushes a
    // second, so at the next draw the size is 2 and they are gone.
    if (state.messages.size() == 1) return opening_rows(host, state);
    return {};
}

qui::AnyElement download_card(AssistantHost& host, qui::Window& window) {
    Button download("assistant-download", ButtonVariant::Secondary, ButtonSize::Small);
    download.icon = "arrow.down.circle";
    download.label = q(tr("Scarica il modello"));
    // Captures the weak shell and the executor's to_ui by value, so the click does not depend on
    // the composer's host. The setup is posted through to_ui instead of being opened inside the
    // click handler.
    download.handler = [app = host.assistant_shell(), to_ui = host.assistant_executor().to_ui](const qui::ClickEvent&, qui::Window&) {
        to_ui([app] { (void)open_ai_setup_on_main_window(app); });
    };
    return qui::into_element(
        qui::div()
            .flex()
            .flex_col()
            .gap(12)
            .child(qui::text(q(tr("Per scrivere con l'AI serve il modello locale: si scarica una volta sola e poi funziona anche "
                                  "senza connessione. I testi non lasciano il computer.")))
                       .text_color(current_theme().text_secondary))
            .child(qui::div().flex().flex_row().child(download.render(window))));
}

// Lays out messages, status, error, choice rows and the download card in that order, so what the
// user can act on comes last, next to the input.
qui::AnyElement conversation(AssistantHost& host, qui::Window& window, AssistantState& state) {
    const Theme& theme = current_theme();
    qui::Div column = qui::div().flex().flex_col().gap(14).p(16).text_size(kTextSize).line_height(qui::LineHeight::factor(1.5));
    std::size_t ordinal = 0;
    for (std::size_t i = 0; i < state.messages.size(); ++i) {
        // Counted before the message is drawn, so a draft sees its own number. For User, Draft,
        // User, Draft the ordinals passed are 0 or more: 0, 1, 1, 2, and message_element uses them
        // for drafts only.
        if (state.messages[i].role == AssistantRole::Draft) ++ordinal;
        std::move(column).child(message_element(host, window, state, i, ordinal));
    }
    if (state.status) std::move(column).child(assistant_reading_indicator(*state.status));
    if (state.error) std::move(column).child(qui::text(q(*state.error)).text_color(theme.danger));
    std::vector<qui::Div> rows = choice_rows(host, state);
    if (!rows.empty()) {
        // The rows share one box so that the column's gap does not separate them. The margin of -6
        // reduces the 14 px gap above the box to 8 px.
        qui::Div gathered = qui::div().flex().flex_col().mt(-6);
        for (qui::Div& row : rows) std::move(gathered).child(std::move(row));
        std::move(column).child(std::move(gathered));
    }
    if (state.model_unavailable) std::move(column).child(download_card(host, window));
    // With a zero basis and a zero minimum height this box takes the space left by the header and
    // input row, and scrolls instead of pushing them out. It tracks state.scroll, the handle that
    // scroll_assistant_to_end moves.
    return qui::into_element(qui::div()
                                 .id("assistant-messages")
                                 .flex()
                                 .flex_col()
                                 .flex_1()
                                 .flex_basis(qui::px(0))
                                 .min_h(0)
                                 .overflow_y_scroll()
                                 .track_scroll(state.scroll)
                                 .child(std::move(column)));
}

// An open question wins over an existing draft, since the next text answers it. A draft that is
// still blank does not count, so the hint about changes waits until there is something to change.
std::string placeholder(const AssistantState& state) {
    if (state.current_question) return tr("Rispondi…");
    for (const AssistantMessage& message : state.messages)
        if (message.role == AssistantRole::Draft && !unicode::is_blank(message.text)) return tr("Chiedi una modifica… Es. «più breve»");
    return tr("Scrivi all'assistente…");
}

qui::AnyElement send_button(AssistantHost& host, const AssistantState& state) {
    const Theme& theme = current_theme();
    const bool enabled = can_send(state);
    qui::Div button = qui::div()
                          .id("assistant-send")
                          .role(qui::AccessibleRole::Button)
                          .accessible_name(q(tr("Invia")))
                          .accessible_disabled(!enabled)
                          .flex()
                          .flex_shrink_0()
                          .size(26)
                          .rounded(9999)
                          .items_center()
                          .justify_center()
                          .on_click(on_host(host, [](AssistantHost& c, qui::Window&) { submit_assistant_input(c); }));
    // Only the look and the pointer depend on enabled here; the click handler is attached in both
    // cases.
    if (enabled) {
        std::move(button).bg(theme.text).cursor_pointer().child(icon("arrow.up", 13, theme.surface));
    } else {
        std::move(button).bg(theme.dark ? qui::white().with_alpha(0.12f) : theme.ink.alpha_mul(0.12f)).child(icon("arrow.up", 13, theme.text_muted));
    }
    return qui::into_element(std::move(button));
}

qui::AnyElement input_row(AssistantHost& host, qui::Window& window, AssistantState& state) {
    const Theme& theme = current_theme();
    // Set at each draw, before the field is built, because the hint depends on the question and
    // drafts of the moment.
    state.input->set_placeholder(placeholder(state));
    return qui::into_element(qui::div().flex().flex_col().flex_shrink_0().p(12).child(
        qui::div()
            .flex()
            .flex_row()
            .items_end()
            .gap(8)
            .pt(6)
            .pr(6)
            .pb(6)
            .pl(12)
            .min_h(40)
            .rounded(12)
            .bg(theme.surface)
            .border(1)
            .border_color(theme.border_strong)
            .text_size(kTextSize)
            .child(qui::div().flex_1().flex_basis(qui::px(0)).min_w(0).py(3).child(
                text_input_field(state.input.shared(), window, "assistant-input")))
            .child(send_button(host, state))));
}

}  // namespace

// The slot is the single sign that the panel is open. The state is taken by mutable reference
// because drawing advances the stream and sets the input's placeholder.
std::optional<qui::AnyElement> render_assistant_panel(AssistantHost& host, qui::Window& window) {
    if (!host.assistant_slot()) return std::nullopt;
    AssistantState& state = *host.assistant_slot();
    // Must run before the conversation is built, since the newest card reads state.stream.text.
    // Another frame is requested only while this returns true, so the animation ends by itself.
    if (advance_streamed_text(state.stream, StreamClock::now())) window.request_animation_frame();
    const Theme& theme = current_theme();
    return qui::into_element(qui::div()
                                 .id("composer-assistant")
                                 .flex()
                                 .flex_col()
                                 .flex_shrink_0()
                                 .w(kAssistantPanelWidth)
                                 .h_full()
                                 .min_h(0)
                                 .bg(theme.surface)
                                 .border_l(1)
                                 .border_color(theme.border)
                                 .child(header(host, window, state))
                                 .child(conversation(host, window, state))
                                 .child(input_row(host, window, state)));
}

// For a caller that needs an element in its layout whether or not the panel is open.
qui::AnyElement render_composer_assistant(AssistantHost& host, qui::Window& window) {
    if (auto panel = render_assistant_panel(host, window)) return std::move(*panel);
    return qui::into_element(qui::div());
}

}  // namespace quillery
