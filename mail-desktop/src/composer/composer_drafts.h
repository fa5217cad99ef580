// A composer's own draft row in the agent-draft table, the table the MCP
// server writes its agents' drafts to: what a save writes and when, the 4 s
// automatic save on the shell's timers, the close prompt's choices and the
// save at quit. Every function runs on the UI thread on the composer's
// draft members; the toasts and the data reload reach the main window as
// deferred updates, and do nothing once it is gone.
#pragma once

#include "composer/composer.h"
#include "composer/composer_state.h"
#include "core/error.h"
#include "models/agent.h"
#include "store/mail_archive.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillery {

inline constexpr std::chrono::milliseconds kAutosaveInterval{4'000};
inline constexpr std::chrono::milliseconds kSavedNoticeTime{2'000};
// The agent name of the rows a composer writes itself.
inline constexpr std::string_view kOwnDraftAgent = "Tu";

// The row a save writes: a new one (new id in the MCP server's form, agent
// "Tu", pending, created now) or the bound row brought up to date. A
// forward's row keeps the forwarded text after its body, under one plain run.
AgentDraft draft_row(const std::optional<AgentDraft>& bound, const DraftSnapshot& content,
                     const std::optional<std::string>& source_message_id, UtcTime now);

// Right after the composer was filled at opening: the content a close is
// compared with, and the last save when it was opened from a row.
void take_draft_baseline(Composer& composer);

// True when the composer's row now holds its content. A blank composer gives
// up its row (marked discarded); an untouched new one writes nothing unless
// forced.
Result<bool> save_composer_draft(Composer& composer, bool force);

// The 4 s save: silent, but for one error toast per streak of failures.
void autosave_composer(Composer& composer);

// The SaveDraft action: a failure dialog, or the "Bozza salvata" notice for 2 s.
void save_draft_now(Composer& composer);

// True when the window may close now; asks first when the content changed
// since opening (even when the automatic save already wrote it).
bool request_close_composer(Composer& composer);
// The unforced save made once when the window closes or the program quits.
void final_save_composer(Composer& composer);
// "Salva": true when the window closes; a failure keeps it open with the error.
bool save_and_close_composer(Composer& composer);
// "Non salvare": the opened row goes back to how it was, or the composer's
// own row is discarded. The window closes.
void discard_composer_draft(Composer& composer);
// "Elimina bozza": false while sending; else the row is marked discarded and the window closes.
bool delete_composer_draft(Composer& composer);

// Starts the 4 s automatic save and registers the save at quit, both ending
// with the composer.
void start_composer_drafts(const std::shared_ptr<Composer>& composer);

// Runs `tick` every `interval` on the shell's timers until it returns false.
void repeat_on_timer(const ShellExecutor& executor, std::chrono::milliseconds interval, std::function<bool()> tick);

// Every open composer's closing save runs when the program quits, and the quit goes on at once.
void register_quit_save(std::function<bool()> save);
void run_quit_saves();

}  // namespace quillery
