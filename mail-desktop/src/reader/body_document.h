// The HTML document of the open message, made by a body job off the UI
// thread: the job parses, styles and builds the body, keyed by the message
// and its HTML, while the pane shows its loading state; its result is kept
// for the message (document_cache) only while it is still the one asked
// for, so a newer selection drops a stale result. The UI thread only lays
// the document out and paints it.
#pragma once

#include "mail_html/mail_document.h"
#include "models/message.h"

namespace quillery {

class Shell;
struct ReaderPaneState;

struct BodyDocument {
    SharedMailDocument document;  // none: a plain-text body, or still loading
    bool loading = false;         // the body job has not answered yet
};

// The document of a message with a non-blank HTML body: the cached one when
// it was made from this very HTML, else a body job is started (unless one
// for this HTML runs already) and the body is loading. A message without
// HTML empties the cache.
BodyDocument body_document(Shell& shell, ReaderPaneState& reader, const MailMessage& message);

}  // namespace quillery
