// The hand-over of a composed mail to the outbox: the bodies and the queued
// record made from what the composer holds, the attachments copied off the UI
// thread into the item's folder, then the row stored through the main
// window's outbox. Every failure comes back as the dialog the composer shows,
// so its window stays open with the mail.
#pragma once

#include "platform/shell_executor.h"
#include "composer/composer_dialog.h"
#include "composer/composer.h"
#include "composer/composer_state.h"
#include "composer/outgoing_body.h"
#include "outbox/queued_mail.h"
#include "core/error.h"
#include "models/account.h"
#include "models/address.h"
#include "models/message.h"
#include "outbox/outbox_item.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillery {

// The restorable state of a composer's content, attachments still empty.
ComposerState capture_composer_state(const DraftSnapshot& snapshot);

// What the send reads of a composer once its recipients are committed.
struct SendInput {
    // The captured state, attachments still empty.
    ComposerState state;
    std::vector<MailAddress> to, cc, bcc;
    // The editor's HTML; none for a body without formatting, links or lists.
    std::optional<std::string> body_html;
    const MailMessage* original = nullptr;
    std::span<const Account> accounts;
    // The user's files, in the composer's order.
    std::vector<QueuedFile> attachments;
    // The chosen time of a scheduled send.
    std::optional<UtcTime> send_at;
    std::uint32_t undo_send_seconds = 0;
    std::string language;
};

// The plain and HTML bodies with signature and quotation.
OutgoingBodies composer_bodies(const SendInput& input);

// Now plus whole seconds, the sub-second part kept.
UtcTime send_time_after_delay(UtcTime now, std::uint32_t seconds);

// Everything fixed when the send starts, before the files are copied.
struct PendingSend {
    std::string item_id;
    std::string account_id;
    UtcTime send_at{};
    bool scheduled = false;
    QueuedMail mail;
    ComposerState state;
    std::filesystem::path outbox;
    std::vector<QueuedFile> sources;
    // What the attachments may take beside the bodies.
    std::uint64_t budget = 0;
};

// A new item id, the send time (the chosen one, else now plus the undo
// delay) and the queued mail around the bodies.
PendingSend prepare_send(const SendInput& input, const OutgoingBodies& bodies, std::filesystem::path outbox,
                         UtcTime now);

struct StagedSend {
    PendingSend pending;
    Result<std::vector<QueuedFile>> copies;
};

// Copies the files into Outbox/<item id>/ within the budget; runs off the UI thread.
StagedSend stage_pending_send(PendingSend pending);

// The copy on the shell's background executor, its result handed to `done`
// on the UI thread.
void stage_in_background(const ShellExecutor& executor, PendingSend pending, std::function<void(StagedSend)> done);

// Stores the item and marks `written_from` discarded once it is stored; none
// when the main window is gone.
using OutboxHandOver = std::function<std::optional<Result<void>>(OutboxItem, std::optional<AgentDraft>)>;

struct QueueOutcome {
    // The mail is in the outbox (or the main window is gone): close the window.
    bool close = false;
    std::optional<ComposerDialog> dialog;
};

// Builds the row from the copies and hands it over. A failed copy or a
// refused row removes the item's folder, leaves the draft as it was and
// clears `sending`, with the error to show; on success the composer is
// marked sent and closing so no later save touches the row.
QueueOutcome queue_composed_mail(StagedSend staged, Composer& composer, const OutboxHandOver& hand_over);

// The main window's enqueue_outgoing, reached through the composer's handle.
OutboxHandOver main_window_hand_over(const Composer& composer);

// The send's view of the composer: the captured state, the recipients as
// addresses, the editor's HTML, the original, the files and the timing.
SendInput send_input(const Composer& composer);

// `sending` and the recipient, subject and body inputs read-only, or both back.
void set_composer_sending(Composer& composer, bool on);

// "Invia" and its kin: the send checks (their dialog stays on the composer),
// then the copy in the background and the hand-over; `close_window` runs
// once the mail is in the outbox. A failure after the checks shows its
// dialog and leaves the composer editable with its mail.
void send_composer(Composer& composer, bool confirmed, std::function<void()> close_window);

}  // namespace quillery
