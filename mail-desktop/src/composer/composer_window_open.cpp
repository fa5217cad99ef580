/*
 * Builds a composer from a request and puts it into a window of its own. open_composer_window
 * copies what is needed from the shell and has new_composer fill the fields and take the baseline
 * before the window exists. Filling chooses an account first, then prefers a saved state over the
 * kind's own filling; the steps share the composer's fields, and the reply context reads the
 * account set so far. The first focus, the close check, the draft upkeep and the assistant follow
 * once the window is open.
 */
#include "composer/composer_window.h"

#include "assistant/assistant_conversation.h"
#include "composer/composer_drafts.h"
#include "composer/reply_preparation.h"
#include "i18n/translator.h"
#include "outbox/outbox_paths.h"
#include "qui/app.h"
#include "rich/markdown_marks.h"
#include "shell/shell.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quillery {

namespace {

constexpr int kCascadeStep = 24;
constexpr std::size_t kCascadePositions = 8;

// An unset member leaves the composer's value as it is, so a setup can also be laid over fields
// already filled, as fill_draft does. An unknown account id is passed over for the same reason.
void apply_reply_setup(Composer& composer, const ReplySetup& setup) {
    if (composer.knows_account(setup.account_id)) composer.account_id = setup.account_id;
    if (setup.to) composer.to->set_recipients_text(*setup.to);
    if (setup.cc) composer.cc->set_recipients_text(*setup.cc);
    if (setup.subject) composer.subject->set_input_text(*setup.subject);
    if (setup.threading) {
        composer.in_reply_to = setup.threading->in_reply_to;
        composer.references = setup.threading->references;
    }
    if (setup.quoted) composer.quoted = *setup.quoted;
    if (setup.show_quoted) composer.show_quoted = *setup.show_quoted;
}

// Reads the account at the moment of the call, so the composer's account must be settled before a
// reply or forward is prepared.
ComposerReplyContext reply_context(const Composer& composer) {
    return {composer.opening.accounts, composer.account_id, composer.opening.preferences.quote_original,
            current_language()};
}

// The store's answer has two layers, a failed read and a message that does not exist. Both become
// nullopt, as does having no store.
std::optional<MailMessage> look_up_message(const Composer& composer, const std::string& id) {
    if (!composer.opening.store) return std::nullopt;
    auto found = composer.opening.store->message_by_id(id);
    return found ? *found : std::nullopt;
}

void write_draft_back(Composer& composer, const AgentDraft& draft) {
    // The main window is reloaded only after the draft was written; without a store or after a
    // failed write there is nothing new to show.
    if (!composer.opening.store || !composer.opening.store->upsert_agent_draft(draft)) return;
    reload_main_window(composer);
}

// Later choices override earlier ones: the preferred account, then the one in the request, each
// only if the composer knows it. A request naming an unknown account thus falls back to the
// preferred one. The first account in the list is used only when the id is still empty.
void choose_account(Composer& composer, const ComposerRequest& request) {
    const auto& preferred = composer.opening.preferences.default_account;
    if (preferred && composer.knows_account(*preferred)) composer.account_id = *preferred;
    if (request.account_id && composer.knows_account(*request.account_id)) composer.account_id = *request.account_id;
    if (composer.account_id.empty() && !composer.opening.accounts.empty())
        composer.account_id = composer.opening.accounts.front().id;
}

// Restored files are the staged copies of an earlier outbox item; the store
// is shared with other programs, so a path elsewhere is not taken.
void restore_attachments(Composer& composer, const std::vector<QueuedFile>& files) {
    for (const QueuedFile& file : files) {
        if (check_staged_path(composer.opening.outbox, "", std::filesystem::path(file.path))) {
            composer.attachments.push_back(file);
        } else {
            // A refused file is left out and the rest are still restored. The dialog holds one
            // message, so after several refusals it names the last file.
            composer.dialog = composer_dialog::Message{tr("Allega"), tr_args("Allegato non trovato: %@", {file.name})};
        }
    }
}

// Returns false only before anything was changed, so the caller can still fill the composer by its
// kind. After that point the state counts as restored, even if an account, a file or the original
// message can no longer be found.
bool restore_state(Composer& composer, const std::string& json) {
    auto read = composer_state_from_json(json);
    if (!read) return false;
    ComposerState& state = *read;
    composer.kind = state.kind;
    if (composer.knows_account(state.account_id)) composer.account_id = state.account_id;
    composer.to->set_recipients_text(state.to);
    composer.cc->set_recipients_text(state.cc);
    composer.bcc->set_recipients_text(state.bcc);
    composer.subject->set_input_text(state.subject);
    set_body_content(composer, state.body, state.body_format);
    composer.quoted = std::move(state.quoted);
    composer.show_quoted = state.show_quoted;
    composer.include_signature = state.include_signature;
    // Taken from the state instead of derived from the chips, so that Cc and Bcc opened but still
    // empty come back open. apply_composer_request returns early after a restore and does not
    // overwrite it.
    composer.show_cc = state.show_cc;
    composer.in_reply_to = std::move(state.in_reply_to);
    composer.references = std::move(state.references);
    // The state carries only the id of the original, so the message is read from the store again
    // and stays unset if it has gone.
    if (state.original_id) composer.original = look_up_message(composer, *state.original_id);
    restore_attachments(composer, state.attachments);
    // Written back before the next line moves the draft out of the state.
    if (state.draft) write_draft_back(composer, *state.draft);
    composer.draft = std::move(state.draft);
    composer.opened_draft = std::move(state.opened_draft);
    return true;
}

void fill_new(Composer& composer, const ComposerRequest& request) {
    // Markdown wins when the request carries both forms. With neither, the body is set to empty
    // text.
    if (request.body_markdown) {
        MarkedText marked = parse_markdown(*request.body_markdown);
        composer.body->set_input_rich_text(std::move(marked.text), std::move(marked.marks));
    } else {
        set_body_content(composer, request.body.value_or(""), std::nullopt);
    }
    composer.to->set_recipients_text(request.to.value_or(""));
    composer.subject->set_input_text(request.subject.value_or(""));
}

void fill_answer(Composer& composer, const ComposerRequest& request) {
    if (!request.message_id) return;
    std::optional<MailMessage> message = look_up_message(composer, *request.message_id);
    // Without the message nothing is filled, not even the body of the request; the composer keeps
    // its kind and account.
    if (!message) return;
    if (composer.kind == ComposerKind::Forward) {
        apply_reply_setup(composer, prepare_forward(reply_context(composer), *message));
    } else {
        apply_reply_setup(composer, prepare_reply(reply_context(composer), *message,
                                                  composer.kind == ComposerKind::ReplyAll, false));
    }
    // Moved only now, because the setup above was still prepared from the message.
    composer.original = std::move(message);
    set_body_content(composer, request.body.value_or(""), std::nullopt);
}

std::optional<AgentDraft> find_agent_draft(const Composer& composer, const std::string& id) {
    if (!composer.opening.store) return std::nullopt;
    auto drafts = composer.opening.store->load_agent_drafts(std::nullopt);
    if (!drafts) return std::nullopt;
    // The drafts are loaded as a list and searched by id. A failed load and an unknown id both end
    // as nullopt.
    auto found = std::ranges::find(*drafts, id, &AgentDraft::id);
    if (found == drafts->end()) return std::nullopt;
    return *found;
}

void fill_draft(Composer& composer, const ComposerRequest& request) {
    if (!request.draft_id) return;
    std::optional<AgentDraft> draft = find_agent_draft(composer, *request.draft_id);
    if (!draft) return;
    // Set before the answered message is looked at, since reply_context below takes the account
    // from the composer.
    if (composer.knows_account(draft->accountId)) composer.account_id = draft->accountId;
    composer.to->set_recipients_text(draft->to);
    composer.cc->set_recipients_text(draft->cc);
    composer.subject->set_input_text(draft->subject);
    set_body_content(composer, draft->body, draft->bodyFormat);
    if (draft->inReplyToMessageId && composer.opening.store) {
        auto answered = composer.opening.store->message_by_message_id(draft->accountId, *draft->inReplyToMessageId);
        if (answered && *answered) {
            // Laid over the fields just taken from the draft, so each value the setup does carry
            // replaces the draft's, while the others remain. If the answered message is not found,
            // the draft opens with its own fields alone.
            apply_reply_setup(composer, prepare_reply(reply_context(composer), **answered, false, true));
            composer.original = std::move(**answered);
        }
    }
    // The status changes before the copies below are made, so composer.draft,
    // composer.opened_draft and the stored draft all say opened. A draft under the name "Tu", or
    // one no longer pending, is not written.
    if (draft->agentName != "Tu" && draft->status == DraftStatus::pending) {
        draft->status = DraftStatus::opened;
        write_draft_back(composer, *draft);
    }
    // Copied first and moved second; the other order would leave composer.draft with moved-out
    // contents.
    composer.draft = draft;
    composer.opened_draft = std::move(draft);
}

// A draft does not count as an answer, even when it has an answered message, so the signature rule
// for replies is not applied to it.
bool is_answer(ComposerKind kind) {
    return kind == ComposerKind::Reply || kind == ComposerKind::ReplyAll || kind == ComposerKind::Forward;
}

// An answer starts in the body with the caret at its start; a new mail or a
// forward without recipients in the To field.
void set_initial_focus(Composer& composer, qui::Window& window) {
    const bool to_empty = composer.to->chips.empty();
    // Replies and drafts go to the body even without recipients, and so does a new mail whose To
    // is already filled, for example from a mailto: link. The kind may come from a restored state
    // rather than from the request.
    if (composer.kind == ComposerKind::New || composer.kind == ComposerKind::Forward) {
        if (to_empty) {
            focus_recipient_input(*composer.to, window);
            return;
        }
    }
    composer.body->move_to(0);
    focus_composer_body(composer, window);
}

// On the composer's first turn: the panel, then the prompt as if chosen.
void open_assistant_later(Composer& composer, std::optional<std::string> prompt) {
    const Preferences& preferences = composer.opening.preferences;
    if (!preferences.ai_enabled || !preferences.ai_writing) return;
    std::weak_ptr<Composer> weak = composer.weak();
    composer.opening.executor.to_ui([weak, prompt = std::move(prompt)] {
        auto alive = weak.lock();
        // The panel is toggled only while no assistant is set, so an assistant opened before this
        // turn is not toggled again. The prompt is dropped in that case too.
        if (!alive || alive->assistant) return;
        toggle_assistant(*alive);
        if (prompt) choose_assistant_chip(*alive, *prompt);
    });
}

}  // namespace

void apply_composer_request(Composer& composer, const ComposerRequest& request) {
    composer.kind = request.kind;
    // Runs before the restore and the fillers, which replace the account only with one the
    // composer knows and otherwise rely on this choice.
    choose_account(composer, request);
    if (request.state_json && restore_state(composer, *request.state_json)) return;
    switch (request.kind) {
        case ComposerKind::New: fill_new(composer, request); break;
        case ComposerKind::Reply:
        case ComposerKind::ReplyAll:
        case ComposerKind::Forward: fill_answer(composer, request); break;
        case ComposerKind::Draft: fill_draft(composer, request); break;
    }
    if (is_answer(request.kind)) {
        const Account* account = composer.sender_account();
        // Replies follow the account's setting for signatures in answers. With no sender account
        // the flag is simply on.
        composer.include_signature = !account || account_signature(*account).includeInReplies;
    }
    // Worked out after the fillers, since they are what puts the chips in. The rows open if either
    // field has a recipient.
    composer.show_cc = !composer.cc->chips.empty() || !composer.bcc->chips.empty();
}

std::shared_ptr<Composer> new_composer(ComposerOpening opening, const ComposerRequest& request) {
    std::shared_ptr<Composer> composer = make_composer(std::move(opening));
    apply_composer_request(*composer, request);
    // Must come after the filling, so that the text and recipients from the request belong to the
    // baseline.
    take_draft_baseline(*composer);
    return composer;
}

void attach_composer_window(Composer& composer, qui::Window& window) {
    // A plain pointer that does not own the window. The input reactions test it before moving the
    // focus or scrolling.
    composer.window = &window;
    set_initial_focus(composer, window);
}

ComposerOpening composer_opening(Shell& shell) {
    ComposerOpening opening;
    opening.preferences = shell.user_preferences();
    opening.accounts = shell.snapshot().accounts;
    opening.store = shell.archive();
    opening.shell = shell.weak_shell();
    opening.demo = shell.demo_mode();
    opening.executor = shell.shell_executor();
    opening.outbox = shell.outbox_folder();
    return opening;
}

QPoint composer_window_origin(std::size_t open_windows, std::optional<QRect> display) {
    // Zero windows would wrap around in the unsigned subtraction, hence the test. On a 1920 × 1080
    // display at the origin the first composer lands at (580, 200) and the second at (604, 224);
    // with k = 8 the offset is 0 again. Without a display only the offset is returned.
    const std::size_t k = open_windows == 0 ? 0 : open_windows - 1;
    const int offset = static_cast<int>(k % kCascadePositions) * kCascadeStep;
    if (!display) return {offset, offset};
    const QPoint centred = display->topLeft() + QPoint(display->width() / 2, display->height() / 2) -
                           QPoint(kComposerWindowSize.width() / 2, kComposerWindowSize.height() / 2);
    return centred + QPoint(offset, offset);
}

qui::Window& open_composer_window(Shell& shell, const ComposerRequest& request) {
    std::optional<QRect> display;
    if (QScreen* screen = QGuiApplication::primaryScreen()) display = screen->geometry();
    qui::WindowOptions options;
    options.title = QString::fromStdString(tr("Nuovo messaggio"));
    options.size = kComposerWindowSize;
    options.minimum_size = kComposerMinimumSize;
    options.frameless = true;
    options.focusable = !qui::App::no_activate();
    // Counted before the new window opens, so it is not included. With one window open k is 0 and
    // the composer is centred.
    options.position = composer_window_origin(qui::App::get().windows().size(), display);
    std::shared_ptr<Composer> composer = new_composer(composer_opening(shell), request);
    qui::Window& window = qui::App::get().open_window(composer, options);
    attach_composer_window(*composer, window);
    std::weak_ptr<Composer> weak = composer;
    // Closing through the window itself asks the same question as close_composer_window. The
    // redraw comes before the answer is returned, so a refused close shows what the request
    // changed. If the composer is already gone, nothing holds the window back.
    window.should_close = [weak] {
        auto alive = weak.lock();
        if (!alive) return true;
        const bool close = request_close_composer(*alive);
        alive->notify();
        return close;
    };
    // Started only after the fields are filled and the baseline is taken, so the opening itself is
    // over before the draft upkeep begins.
    start_composer_drafts(composer);
    if (request.open_assistant) open_assistant_later(*composer, request.assistant_request);
    return window;
}

}  // namespace quillery
