// The outbox's send job: one claimed item read back from its row and staged
// files, sent through the transport, then removed. Runs off the UI thread and
// touches no view state.
#pragma once

#include "core/error.h"
#include "engine/mail_transport.h"
#include "store/mail_archive.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quillery {

struct SendJobInput {
    std::string item_id;
    std::string account_id;
    std::string mail_json;
    bool scheduled = false;
    std::filesystem::path outbox;
    MailArchive store;
    std::shared_ptr<MailTransport> transport;
    // Stored on the row when the mail left but the row cannot be removed, so
    // that nothing sends it again unasked.
    std::string already_sent_text;
};

struct SendJobReport {
    SendOutcome outcome;
    bool scheduled = false;
};

// Reads the queued mail and its staged files (only from the item's own
// folder), sends, marks the row accepted as soon as the server took the
// mail, and after a sent mail deletes the row (once more when the
// first delete fails, else marks it failed as already sent), the folder, and
// marks the draft it came from sent.
Result<SendJobReport> send_outbox_item(const SendJobInput& input);

}  // namespace quillery
