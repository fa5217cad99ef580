// A composer's own draft row in the agent-draft table, the table the MCP
// server writes its agents' drafts to: what a save writes and when, the 4 s
// automatic save, the close prompt's choices and the save at quit. The
// composer view holds a DraftBook and hands in its current content; these
// functions decide, write and say what to show.
#pragma once

#include "app/sections.h"
#include "app/shell_executor.h"
#include "composer/composer_dialog.h"
#include "composer/composer_state.h"
#include "core/error.h"
#include "models/agent.h"
#include "store/mail_archive.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quillery {

inline constexpr std::chrono::milliseconds kAutosaveInterval{4'000};
inline constexpr std::chrono::milliseconds kSavedNoticeTime{2'000};
// The agent name of the rows a composer writes itself.
inline constexpr std::string_view kOwnDraftAgent = "Tu";

// The comparable content of a composer: the sending account, the three
// recipient fields as text, subject, body and the body's marks as RichText
// JSON (empty when it has none).
struct DraftContent {
    std::string account_id;
    std::string to, cc, bcc;
    std::string subject;
    std::string body;
    std::string body_format;

    bool operator==(const DraftContent&) const = default;
};

// To, Cc, Bcc, subject and body all blank.
bool is_blank(const DraftContent& content);

// What a row takes from the composer beyond its content.
struct DraftOrigin {
    ComposerKind kind = ComposerKind::New;
    // The forwarded text, kept in a forward's row after its body.
    std::string quoted;
    // The Message-ID of the message answered or forwarded.
    std::optional<std::string> source_message_id;
};

// The draft members of one composer.
struct DraftBook {
    // The row this composer writes to.
    std::optional<AgentDraft> draft;
    // That row as it was when the composer opened it; never changed.
    std::optional<AgentDraft> opened_draft;
    // The content right after the composer was filled at opening.
    DraftContent baseline;
    std::optional<DraftContent> last_saved;
    // The closing save or discard is done: later saves do nothing.
    bool closing = false;
    bool sent = false;
    bool sending = false;
    // An automatic-save failure was reported and no save has succeeded since.
    bool autosave_failed = false;
    bool saved_notice = false;
    std::uint64_t saved_notice_generation = 0;
};

// A book for a composer just filled with `content`, bound to `draft` when it
// was opened from one.
DraftBook open_draft_book(DraftContent content, std::optional<AgentDraft> draft,
                          std::optional<AgentDraft> opened_draft);

// The book of a composer rebuilt from a stored state (an undone or edited
// outbox item): the state's draft is written back as it was captured, so the
// row the hand-over marked discarded is the composer's again; a failed write
// is ignored and the composer still keeps the draft.
DraftBook restored_draft_book(const MailArchive& store, const ComposerState& state, DraftContent content);

// The store and the main window as a save reaches them.
struct DraftHost {
    MailArchive store;
    // Reloads the main window's data (nothing when it is gone).
    std::function<void()> refresh_main_window = [] {};
    // A toast in the main window (nothing when it is gone).
    std::function<void(std::string, ToastKind)> toast = [](std::string, ToastKind) {};
    std::function<UtcTime()> utc_now = [] { return quillery::utc_now(); };
};

// The row a save writes: a new one (new id, agent "Tu", pending, created
// now) or the bound row brought up to date.
AgentDraft draft_row(const std::optional<AgentDraft>& bound, const DraftContent& content, const DraftOrigin& origin,
                     UtcTime now);

// True when the composer's row now holds its content. A blank composer
// gives up its row (marked discarded); an untouched new one writes nothing
// unless forced.
Result<bool> save_composer_draft(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                                 const DraftHost& host, bool force);

// The 4 s save: silent, but for one error toast per streak of failures.
void autosave_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                       const DraftHost& host);

// The SaveDraft action: a failure dialog, or true when the row was written
// (the "Bozza salvata" notice is then on until hide_saved_notice).
Result<bool> save_draft_now(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                            const DraftHost& host);
// Clears the notice unless a later save renewed it.
void hide_saved_notice(DraftBook& book, std::uint64_t generation);

// What a closing step asks of the window.
struct CloseStep {
    bool close = false;
    std::optional<ComposerDialog> dialog;
};

// Closes at once (saving a blank or unchanged composer) or asks first.
CloseStep request_close_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                                 const DraftHost& host);
// The unforced save made once when the window closes or the program quits.
void final_save_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                         const DraftHost& host);
// "Salva": a failure keeps the window open with the error.
CloseStep save_and_close_composer(DraftBook& book, const DraftContent& content, const DraftOrigin& origin,
                                  const DraftHost& host);
// "Non salvare": the opened row goes back to how it was, or the composer's own row is discarded.
CloseStep discard_composer_draft(DraftBook& book, const DraftHost& host);
// "Elimina bozza": the row is marked discarded.
CloseStep delete_composer_draft(DraftBook& book, const DraftHost& host);

// Runs `tick` every `interval` on the shell's timers until it returns false
// (its composer is gone).
void repeat_on_timer(const ShellExecutor& executor, std::chrono::milliseconds interval, std::function<bool()> tick);

// Every open composer registers its closing save; all run when the program
// quits, and the quit goes on at once.
void register_quit_save(std::function<bool()> save);
void run_quit_saves();

}  // namespace quillery
