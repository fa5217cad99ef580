/*
 * Runs the writing assistant's conversation, whose state lives in the host's slot while the panel
 * is open. User text enters through handle_user_text, which takes it as an answer to a question, a
 * change to a draft or selection, or a new request. A new request may pass through detail
 * extraction and question cards before start_writing launches the model job. Job events come back
 * through pump_to_host to the two apply functions. Each job carries its own cancel flag, and
 * events whose flag is no longer the state's current one are ignored.
 */
#include "assistant/assistant_conversation.h"

#include "shell/shell.h"
#include "assistant/assistant_host.h"
#include "assistant/assistant_text.h"
#include "core/unicode.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "qui/window.h"
#include "reader/ai_event_pump.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quillery {

namespace {

// Points into the host's slot, so it is valid only until the panel closes. Null means there is no
// panel, and the entry points then do nothing.
AssistantState* state_of(AssistantHost& host) { return host.assistant_slot() ? &*host.assistant_slot() : nullptr; }

std::string trimmed(std::string_view text) { return std::string(unicode::trim(text)); }

void append_user(AssistantState& state, std::string text) {
    state.messages.push_back({AssistantRole::User, std::move(text)});
    scroll_assistant_to_end(state);
}

void focus_assistant_input(AssistantHost& host) {
    if (host.assistant_window() && host.assistant_slot()) host.assistant_window()->focus(host.assistant_slot()->input->focus_handle);
}

void resize_width(AssistantHost& host, float by) {
    if (!host.assistant_window()) return;
    const QSizeF size = host.assistant_window()->size();
    host.assistant_window()->resize(QSize(static_cast<int>(size.width() + by), static_cast<int>(size.height())));
}

// A selection takes precedence over the message being answered. A blank sender name falls back to
// the part of the address before '@', or to the whole address when it has none.
std::string greeting(const AssistantHost& host, bool selection) {
    if (selection) return tr("Come vuoi cambiare il testo selezionato?");
    if (const MailMessage* message = answered_message(host)) {
        const MailAddress sender = message_sender(*message);
        std::string name = sender.name.value_or("");
        if (unicode::is_blank(name)) name = sender.address.substr(0, sender.address.find('@'));
        return tr_args("Ho letto l'email di %@. Cosa vuoi rispondere?", {name});
    }
    return tr("Ciao! Cosa vuoi scrivere? Dimmelo con parole tue o scegli un tipo di email.");
}

std::optional<SelectedPassage> body_selection(const AssistantHost& host) {
    const ByteRange range = host.body_selection();
    // An empty range means no selection. The offsets are kept beside the copied text, so the
    // passage's place in the body is known.
    if (range.start >= range.end) return std::nullopt;
    return SelectedPassage{host.body_text().substr(range.start, range.length()), range.start, range.end};
}

void subscribe_input(AssistantHost& host, AssistantState& state) {
    // The listener holds the input, so an Escape that closes the panel from
    // inside the input's own event does not free it under its feet.
    std::weak_ptr<AssistantHost> weak = host.weak_assistant_host();
    state.subscriptions.push_back(state.input->subscribe([weak, input = state.input](const InputEvent& event) {
        if (auto alive = weak.lock()) on_assistant_input_event(*alive, event);
    }));
}

void open_panel(AssistantHost& host) {
    AssistantState state;
    state.selection = body_selection(host);
    state.input = new_assistant_input();
    subscribe_input(host, state);
    state.messages.push_back({AssistantRole::Assistant, greeting(host, state.selection.has_value())});
    // Unavailable until shown otherwise: without a living shell no model can be asked.
    state.model_unavailable = true;
    if (auto app = host.assistant_shell().lock()) {
        state.in_your_style = host.assistant_preferences().ai_use_style && app->snapshot().style_profile.has_value();
        state.model_unavailable = !model_ready(app->local_model_state());
    }
    state.intent = answered_message(host) ? ComposeIntent::Reply : ComposeIntent::Free;
    // Remembered so that close_panel takes back exactly the width added here.
    state.panel_width = kAssistantPanelWidth;
    state.start_job = local_engine_starter(host.assistant_shell());
    scroll_assistant_to_end(state);
    // The state is complete before it enters the slot. Focusing comes later because it finds the
    // input through the slot.
    host.assistant_slot() = std::move(state);
    resize_width(host, kAssistantPanelWidth);
    focus_assistant_input(host);
}

// The panel must be open. The state moves to a local variable and the slot is emptied first, so
// anything triggered by the resize or the focus change already finds the panel closed, while the
// input and the flag live until the function returns.
void close_panel(AssistantHost& host) {
    AssistantState state = std::move(*host.assistant_slot());
    host.assistant_slot().reset();
    state.cancel_flag->store(true);
    if (state.panel_width > 0) resize_width(host, -state.panel_width);
    host.focus_body();
}

// A fresh flag for the next job; the previous job stops at its next token.
CancelFlag renew_cancel_flag(AssistantState& state) {
    state.cancel_flag->store(true);
    state.cancel_flag = new_cancel_flag();
    return state.cancel_flag;
}

// Compares which flag it is, not only its value. A newer job has replaced the flag in the state, a
// closed panel has no state, and a reopened panel has a flag of its own, so late events fail the
// test in each case.
bool belongs(const AssistantState* state, const CancelFlag& job) {
    return state && state->cancel_flag == job && !is_set(job);
}

// Logs the answer's length and not its text. The length is in bytes, so an accented letter in
// UTF-8 counts as more than one.
void log_finished(const ai_event::Finished& finished) {
    if (std::getenv("QUILLERY_AI_LOG") == nullptr) return;
    const std::string line = finished.result
                                 ? "quillery-ai: assistant received " + std::to_string(finished.result->text.size()) + " chars\n"
                                 : "quillery-ai: assistant received error " + finished.result.error() + "\n";
    std::fputs(line.c_str(), stderr);
}

using HostEventHandler = std::function<void(AssistantHost&, const AiEvent&)>;

// Hands the job's Token and Finished events to the host while it lives;
// once its window is gone the job is stopped at its next piece.
void pump_to_host(AssistantHost& host, Receiver<AiEvent> receiver, const CancelFlag& job, HostEventHandler handler) {
    auto app = host.assistant_shell().lock();
    // The job is already running at this point. With no shell to deliver its events, it is told to
    // stop.
    if (!app) return job->store(true);
    pump_ai_events(*app, std::move(receiver), [weak = host.weak_assistant_host(), job, handler = std::move(handler)](Shell&, const AiEvent& event) {
        auto alive = weak.lock();
        if (!alive) return job->store(true);
        if (!std::holds_alternative<ai_event::Loaded>(event)) handler(*alive, event);
    });
}

GenerationRequest generation_for(const AssistantHost& host, const AssistantState& state, const AssistantRequest& request) {
    const ComposeContext context = host.compose_context();
    if (const auto* compose = std::get_if<assistant_request::Compose>(&request))
        return compose_request(context, state.intent, compose->request, compose->details);
    if (const auto* revise = std::get_if<assistant_request::Revise>(&request))
        return revision_request(context, revise->draft, revise->instruction);
    // The request must be a Rewrite by now: std::get throws for an empty request, which
    // start_writing turns away beforehand.
    const auto& rewrite = std::get<assistant_request::Rewrite>(request);
    return rewrite_passage_request(context, state.selection ? state.selection->text : std::string(), rewrite.instruction);
}

assistant_request::Compose compose_with_answers(const AssistantState& state) {
    return {state.request, format_given_details(state.intent, state.answers)};
}

// Also the way on when the model is missing, cannot start or fails: with no answers, every card of
// the intent is asked. With three cards and one answer found, two questions remain.
void finish_extraction(AssistantHost& host, AssistantState& state, ComposeIntent intent, const std::vector<DetailAnswer>& answers) {
    state.status.reset();
    state.answers = answers;
    state.pending_questions.clear();
    for (const QuestionCard& card : question_cards(intent))
        if (std::ranges::none_of(answers, [&](const DetailAnswer& a) { return a.key == card.key; }))
            state.pending_questions.push_back(card);
    std::string labels;
    for (const DetailAnswer& answer : answers) {
        const auto label = detail_label(intent, answer.key);
        // An answer without a label stays among the answers used for writing and is only left out
        // of the message.
        if (!label) continue;
        if (!labels.empty()) labels += ", ";
        labels += *label;
    }
    const std::string title = tr(intent_label(intent));
    push_assistant_message(state, labels.empty() ? tr_args("Ok: %@.", {title}) : tr_args("Ok: %@. Ho già %@.", {title, labels}));
    ask_next_question(host);
}

void start_extraction(AssistantHost& host, AssistantState& state, ComposeIntent intent, const std::string& text) {
    if (state.model_unavailable) return finish_extraction(host, state, intent, {});
    GenerationRequest request = detail_extraction_request(host.compose_context(), intent, text);
    const CancelFlag job = renew_cancel_flag(state);
    auto receiver = state.start_job(std::move(request), job);
    // A job that cannot start shows no error here, since the questions gather the same details.
    if (!receiver) return finish_extraction(host, state, intent, {});
    // While the status is set, submit_assistant_input refuses new text; finish_extraction clears
    // it.
    state.status = tr("Leggo la richiesta…");
    host.redraw_assistant();
    pump_to_host(host, std::move(*receiver), job, [intent, job](AssistantHost& c, const AiEvent& event) {
        apply_extraction_event(c, intent, job, event);
    });
}

}  // namespace

// A forwarded message is not being answered, so it counts as none. The pointer refers to the
// host's own copy.
const MailMessage* answered_message(const AssistantHost& host) {
    if (!host.original_message() || host.compose_kind() == ComposerKind::Forward) return nullptr;
    return &*host.original_message();
}

// Returns the untranslated label, which callers pass through tr.
std::string_view intent_label(ComposeIntent intent) {
    switch (intent) {
        case ComposeIntent::Offer: return "Offerta commerciale";
        case ComposeIntent::Reminder: return "Sollecito di pagamento";
        case ComposeIntent::Meeting: return "Fissa un appuntamento";
        case ComposeIntent::Reply: return "Rispondi";
        case ComposeIntent::Free: break;
    }
    return "Email libera";
}

AssistantJobStarter local_engine_starter(std::weak_ptr<Shell> shell) {
    // Errors leave here already translated, so start_writing shows them as they are, while errors
    // inside Finished events still go through tr_error.
    return [shell = std::move(shell)](GenerationRequest request, const CancelFlag& cancel)
               -> std::expected<Receiver<AiEvent>, std::string> {
        auto main = shell.lock();
        if (!main) return std::unexpected(tr(kModelUnavailableText));
        auto receiver = start_ai_job(main->local_model_state(), std::move(request), cancel);
        if (!receiver) return std::unexpected(tr_error(receiver.error()));
        return receiver;
    };
}

qui::Entity<TextInput> new_assistant_input() {
    TextInputOptions options;
    options.placeholder = tr("Scrivi all'assistente…");
    // Multiline lets Enter put a line break in the text, which on_assistant_input_event takes as
    // the signal to send.
    options.multiline = true;
    options.rows = 1;
    options.font_size = 14;
    options.line_height = 20;
    return qui::make_entity<TextInput>(options);
}

void toggle_assistant(AssistantHost& host) {
    if (host.assistant_slot()) {
        close_panel(host);
    } else {
        open_panel(host);
    }
    host.redraw_assistant();
}

void on_assistant_input_event(AssistantHost& host, InputEvent event) {
    AssistantState* state = state_of(host);
    if (!state) return;
    // Closing the panel destroys the state, so the pointer above must not be used after this.
    if (event == InputEvent::Escape) return toggle_assistant(host);
    if (event != InputEvent::Changed) return;
    std::string text = state->input->text();
    if (text.find('\n') == std::string::npos) return;
    // Pasted line breaks send as well. "a\nb" becomes "a b", and "ciao\n" becomes "ciao" after
    // trimming. The text put back has no line break, so a change event for it would stop at the
    // test above.
    std::ranges::replace(text, '\n', ' ');
    state->input->set_input_text(trimmed(text));
    submit_assistant_input(host);
}

void submit_assistant_input(AssistantHost& host) {
    AssistantState* state = state_of(host);
    if (!state) return;
    std::string text = trimmed(state->input->text());
    // Tested before the input is cleared, so text that cannot be sent yet stays there for the
    // user.
    if (text.empty() || state->busy || state->status || state->model_unavailable) return;
    state->input->set_input_text("");
    handle_user_text(host, std::move(text));
}

void handle_user_text(AssistantHost& host, std::string text) {
    AssistantState* state = state_of(host);
    if (!state) return;
    append_user(*state, text);
    state->error.reset();
    // Taking the question out of the state marks it as answered. This is tested first, so a reply
    // to a card is not mistaken for a change to an earlier draft.
    if (auto question = std::exchange(state->current_question, std::nullopt)) {
        state->answers.push_back({std::string(question->key), std::move(text)});
        return ask_next_question(host);
    }
    if (const AssistantMessage* draft = last_written_draft(*state)) {
        // After a rewrite, a new instruction applies again to the originally selected passage, not
        // to the last draft. After other requests, the draft itself is revised.
        if (std::holds_alternative<assistant_request::Rewrite>(state->last_request))
            return start_writing(host, assistant_request::Rewrite{std::move(text)});
        return start_writing(host, assistant_request::Revise{draft->text, std::move(text)});
    }
    if (state->selection) return start_writing(host, assistant_request::Rewrite{std::move(text)});
    // Used when the text names no recognisable kind of email.
    const ComposeIntent fallback = answered_message(host) ? ComposeIntent::Reply : ComposeIntent::Free;
    const ComposeIntent intent = detect_compose_intent(text).value_or(fallback);
    start_intent(host, intent, std::move(text));
}

void choose_assistant_chip(AssistantHost& host, std::string_view value) {
    AssistantState* state = state_of(host);
    if (!state) return;
    if (value == "#offer") {
        append_user(*state, tr("Offerta commerciale"));
        // With empty text there is nothing to extract, so the offer's questions are asked from the
        // first one.
        return start_intent(host, ComposeIntent::Offer, "");
    }
    // Without the model the value waits in the input, as typed text does.
    state->input->set_input_text(value);
    submit_assistant_input(host);
}

// Chooses the way to a draft. Free is written at once, a Reply with text treats that text as its
// answer, other intents with text go through extraction, and empty text leads to the question
// cards. Answers from an earlier request are dropped first.
void start_intent(AssistantHost& host, ComposeIntent intent, std::string text) {
    AssistantState* state = state_of(host);
    if (!state) return;
    state->intent = intent;
    state->request = text;
    state->answers.clear();
    if (intent == ComposeIntent::Free) return start_writing(host, assistant_request::Compose{std::move(text), ""});
    if (!text.empty() && intent == ComposeIntent::Reply) {
        const DetailAnswer given{"answer", text};
        // Formatted before the text is moved into the request on the next line.
        const std::string details = format_given_details(intent, std::span(&given, 1));
        return start_writing(host, assistant_request::Compose{std::move(text), details});
    }
    if (!text.empty()) return start_extraction(host, *state, intent, text);
    const auto cards = question_cards(intent);
    state->pending_questions.assign(cards.begin(), cards.end());
    ask_next_question(host);
}

void ask_next_question(AssistantHost& host) {
    AssistantState* state = state_of(host);
    if (!state) return;
    // No questions left means the details are complete, so writing starts with the original
    // request and the answers given.
    if (state->pending_questions.empty()) {
        state->current_question.reset();
        return start_writing(host, compose_with_answers(*state));
    }
    QuestionCard card = state->pending_questions.front();
    state->pending_questions.erase(state->pending_questions.begin());
    push_assistant_message(*state, tr(card.question));
    state->current_question = std::move(card);
    focus_assistant_input(host);
    host.redraw_assistant();
}

void skip_question(AssistantHost& host) {
    AssistantState* state = state_of(host);
    if (!state) return;
    // No answer is recorded, so the skipped detail is simply absent from the request.
    state->current_question.reset();
    ask_next_question(host);
}

void write_now(AssistantHost& host) {
    AssistantState* state = state_of(host);
    if (!state) return;
    state->current_question.reset();
    // Drops the questions still waiting; answers already given are used.
    state->pending_questions.clear();
    start_writing(host, compose_with_answers(*state));
}

void start_writing(AssistantHost& host, AssistantRequest request) {
    AssistantState* state = state_of(host);
    if (!state || state->model_unavailable || std::holds_alternative<std::monostate>(request)) return;
    GenerationRequest generation = generation_for(host, *state, request);
    // Renewing the flag stops the job before this one, so two jobs do not write into the same
    // conversation.
    const CancelFlag job = renew_cancel_flag(*state);
    auto receiver = state->start_job(std::move(generation), job);
    if (!receiver) {
        state->error = receiver.error();
        scroll_assistant_to_end(*state);
        return host.redraw_assistant();
    }
    // Stored only once the job has started, so a failed start leaves the earlier request for
    // regenerate to repeat.
    state->last_request = std::move(request);
    state->answer_text.clear();
    state->stream = StreamingText{};
    state->busy = true;
    // An empty draft takes its place in the conversation now. Tokens go to the stream, and the
    // message gets its text only when the job finishes.
    state->messages.push_back({AssistantRole::Draft, ""});
    scroll_assistant_to_end(*state);
    host.redraw_assistant();
    pump_to_host(host, std::move(*receiver), job, [job](AssistantHost& c, const AiEvent& event) { apply_writing_event(c, job, event); });
}

void regenerate(AssistantHost& host) {
    // Passes a copy, because start_writing moves its argument back into last_request.
    if (AssistantState* state = state_of(host)) start_writing(host, AssistantRequest(state->last_request));
}

void apply_extraction_event(AssistantHost& host, ComposeIntent intent, const CancelFlag& job, const AiEvent& event) {
    AssistantState* state = state_of(host);
    const auto* finished = std::get_if<ai_event::Finished>(&event);
    // Tokens are ignored, since the details can be parsed only from the whole answer. A failed job
    // yields no answers and leads to the full set of questions.
    if (!belongs(state, job) || !finished) return;
    log_finished(*finished);
    finish_extraction(host, *state, intent,
                      finished->result ? parse_detail_answers(intent, finished->result->text) : std::vector<DetailAnswer>{});
}

void apply_writing_event(AssistantHost& host, const CancelFlag& job, const AiEvent& event) {
    AssistantState* state = state_of(host);
    if (!belongs(state, job)) return;
    if (const auto* token = std::get_if<ai_event::Token>(&event)) {
        if (!state->busy) return;
        state->answer_text += token->text;
        // The raw text is kept whole and converted again at each token, so the conversion sees
        // everything received so far rather than a fragment.
        set_streamed_text(state->stream, assistant_draft_text(state->answer_text));
    } else if (const auto* finished = std::get_if<ai_event::Finished>(&event)) {
        log_finished(*finished);
        state->busy = false;
        const bool last_is_draft = !state->messages.empty() && state->messages.back().role == AssistantRole::Draft;
        if (!finished->result) {
            // A failed job's empty draft is removed, so only the error shows.
            if (last_is_draft && state->messages.back().text.empty()) state->messages.pop_back();
            state->error = tr_error(finished->result.error());
        } else {
            // The final text replaces what the tokens built up, so the draft does not depend on
            // every piece having arrived.
            state->answer_text = finished->result->text;
            set_streamed_text(state->stream, assistant_draft_text(state->answer_text));
            if (last_is_draft) state->messages.back().text = state->answer_text;
        }
    } else {
        return;
    }
    scroll_assistant_to_end(*state);
    host.redraw_assistant();
}

}  // namespace quillery
