// What happens when the selection brings a message into the reading pane:
// the switch of the reader's state, the deferred opening work (mark read,
// body fetch), and the results of the body and inline-image jobs.
#pragma once

#include "models/message.h"
#include "reader/reader_state.h"

#include <optional>

namespace quillery {

class Shell;

// Called by the mailbox view at every render with the single selected message
// (none for zero or several); acts only when the message changes.
void sync_reader_selection(ReaderPaneState& reader, Shell& shell, const std::optional<MailMessage>& message);

// Deferred after the frame of the switch, with the message as it was then.
void on_message_opened(ReaderPaneState& reader, Shell& shell, const MailMessage& message);

// Marks an unread message seen now or after `markReadDelay` seconds, unless
// the user has left it (or left and come back) by then.
void mark_opened_message_read(ReaderPaneState& reader, Shell& shell, const MailMessage& message);

// Starts the body job once per message and sync period; never in demo mode.
void load_message_body(ReaderPaneState& reader, Shell& shell, const MailMessage& message);
void finish_body_load(ReaderPaneState& reader, Shell& shell, const Result<MailMessage>& result);

// Starts the fetch of the inline images of a fetched HTML body that uses cid: once.
void start_inline_image_fetch(ReaderPaneState& reader, Shell& shell, const MailMessage& message);
void store_inline_images(ReaderPaneState& reader, Shell& shell, const std::string& message_id,
                         SharedInlineImages images);

}  // namespace quillery
