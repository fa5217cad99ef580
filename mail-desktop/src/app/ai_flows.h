// The AI requests that wait for the local model: they start in the reader and
// end in the reader or the new-task sheet once the model is installed.
#pragma once

namespace quillery {

class MailApp;

// After a successful download: closes the setup sheet and runs the waiting
// summary (if its message is still open) and to-do (if its message is still
// listed).
void resume_pending_ai(MailApp& app);

}  // namespace quillery
