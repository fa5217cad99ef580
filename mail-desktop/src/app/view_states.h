// The state objects that the views inside the main window keep in MailApp,
// with the entry points the shell calls on them. Each view issue fills in
// its own drawing; the shell relies only on what is declared here.
#pragma once

#include "ai_clients/ai_clients_state.h"
#include "accounts/account_form.h"
#include "app/sections.h"
#include "home/home_summary.h"
#include "tasks/task_editor_state.h"
#include "core/channel.h"
#include "mailbox/mailbox_state.h"
#include "input/text_input.h"
#include "model/local_model_state.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/message.h"
#include "models/signature.h"
#include "models/store_time.h"
#include "models/task.h"
#include "store/mail_archive.h"
#include "outbox/outbox_item.h"
#include "style_page/style_state.h"
#include "watchers/inbox_watch_state.h"
#include "qui/entity.h"
#include "qui/layout.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace quillery {

using TextInputHandle = qui::Entity<TextInput>;

// ---- Editors of the sheets ----

struct LabelEditor {
    TextInputHandle name, description;
    std::string color = "#4C6FFF";
    std::optional<std::string> label_id;  // the label being edited; none for a new one
    std::optional<std::string> error;
    std::vector<MailMessage> pending;  // put under the label once it is saved
};

struct SettingsState {
    TextInputHandle style_instructions;
    // The launch-at-login message shown with its switch (translated), and
    // the failure it tells of, to tell it again in another language.
    std::optional<std::string> launch_status;
    std::optional<Error> launch_error;
    // The key of the value whose copy button shows its check mark.
    std::optional<std::string> copied_key;
    // The style instructions were filled from the preference on the first drawing.
    bool inputs_filled = false;
    // The sender-icon cache was emptied from the Support page during this run.
    bool site_icons_cleared = false;
    AiClientsPageState ai_clients;
};

// The last message search of the palette: its text, the data revision it ran at, what it found.
struct PaletteMessageCache {
    std::string query;
    std::uint64_t revision = 0;
    std::vector<MailMessage> messages;
};

struct PaletteState {
    bool open = false;
    bool settings_mode = false;
    std::size_t selected = 0;
    // The results list, scrolled by the keys to keep the selected row in view.
    qui::ScrollHandle results_scroll;
    std::optional<PaletteMessageCache> message_cache;
    std::uint64_t openings = 0;  // keys the entrance motion of each opening
};

// ---- Other views' small state ----

// The item whose undo-send bar shows, until its delay ends on the monotonic clock.
struct UndoSendMarker {
    std::string item_id;
    std::chrono::steady_clock::time_point deadline;
};

// The outbox engine's state (outbox/outbox_engine.cpp), on the UI thread only.
struct OutboxState {
    // As last read from the store, earliest sendAt first; replaced whole.
    std::vector<OutboxItem> items;
    // Copies of sent mail still to be filed in Sent, oldest first, without their bytes.
    std::vector<PendingSentCopy> sent_copies;
    std::optional<UndoSendMarker> undo_send;
    // Raised by every arming of the wake-up; an older timer does nothing.
    std::uint64_t generation = 0;
    // From a claim until its send job has reported: one send at a time.
    bool sending = false;
    // The wait after a claim that failed in the store: 1 s, doubling to 60 s.
    std::chrono::milliseconds claim_backoff{0};
};

}  // namespace quillery
