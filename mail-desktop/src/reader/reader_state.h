// What the reading pane remembers, one record per MailApp, touched on the UI
// thread only: the open message, the caches of its parsed body, the requests
// made during the current sync period, the inline images fetched per message,
// the AI summary of the open message and the attachment being downloaded.
#pragma once

#include "core/cancellation.h"
#include "core/error.h"
#include "mail_html/build_context.h"
#include "mail_html/mail_document.h"
#include "models/message.h"
#include "reader/streaming_text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

namespace quillery {

struct PlainBody;

// The inline (cid:) images of one message: the bytes by content id, and the
// MIME sections of those parts (drawn in the body, so not listed as files).
struct MessageInlineImages {
    InlineImages by_content_id;
    std::set<std::string> sections;
};
using SharedInlineImages = std::shared_ptr<const MessageInlineImages>;

// The parsed HTML of one message. The source is kept so that another record
// under the same id (a UID given out again after a UIDVALIDITY reset) whose
// HTML happens to have the same length is never shown with the old document.
struct DocumentCacheEntry {
    std::string message_id;
    std::size_t html_length = 0;
    std::shared_ptr<const std::string> source;
    SharedMailDocument document;
    // The catalogue its fallback text was read from: another language makes it again.
    std::uint64_t catalog = 0;
};

// The body job in flight: the HTML of the open message being parsed, styled
// and built off the UI thread. Its ticket tells its result from that of a
// job it replaced.
struct DocumentRequest {
    std::string message_id;
    std::shared_ptr<const std::string> source;
    std::uint64_t ticket = 0;
    std::uint64_t catalog = 0;
};

// The prepared plain body of one message. `loading` tells the loading text
// from a fetched body, so a body as long as the loading text is never hidden.
struct PlainBodyCacheEntry {
    std::string message_id;
    std::size_t source_length = 0;
    bool loading = false;
    std::shared_ptr<const std::string> source;
    std::shared_ptr<const PlainBody> body;
};

struct ReaderSummary {
    std::string message_id;
    std::string text;
    StreamingText display;
    std::optional<std::string> error;
    CancelFlag cancel;
    bool generating = false;
};

// The demo summary: the message and its summary text or error text.
struct DemoSummary {
    std::string message_id;
    std::variant<std::monostate, std::string, Error> outcome;
};

struct ReaderPaneState {
    std::optional<std::string> open_message_id;
    std::optional<DocumentCacheEntry> document_cache;
    std::optional<DocumentRequest> document_request;
    std::uint64_t document_tickets = 0;
    std::optional<PlainBodyCacheEntry> plain_body_cache;
    std::optional<std::string> body_loading_id;
    std::optional<ReaderSummary> summary;
    std::optional<std::string> todo_pending_id;
    std::unordered_set<std::string> body_requested;
    std::unordered_map<std::string, SharedInlineImages> inline_images;
    std::unordered_set<std::string> inline_images_requested;
    std::uint64_t open_generation = 0;
    // Remote images allowed for the open message ("Mostra immagini").
    bool show_remote_images = false;
    // The attachment being fetched for opening or saving (one at a time).
    std::optional<std::string> downloading_attachment;
    // The demo's summary preset, shown when its message opens.
    std::optional<DemoSummary> demo_summary;
};

// Drops the cached document and stops its remote images: queued fetches see
// an empty budget and its pictures leave the loader's cache. A body job still
// running is let go: its result is dropped when it comes.
void clear_document_cache(ReaderPaneState& reader);

// Sets the cancel flag and removes the summary.
void drop_summary(ReaderPaneState& reader);

// The message's attachments that the HTML does not show inline, in order.
std::vector<const AttachmentInfo*> visible_attachments(const ReaderPaneState& reader, const MailMessage& message);

// Keeps at most the open message's entry besides the new one once 16 are held;
// true when the stored message is the open one (its document was dropped).
bool remember_inline_images(ReaderPaneState& reader, const std::string& message_id, SharedInlineImages images);

// After a sync: bodies and inline images may be asked for again.
void forget_sync_period_requests(ReaderPaneState& reader);

// The messages were moved or deleted: the pane lets go of the open one.
void forget_pane_messages(ReaderPaneState& reader, const std::vector<std::string>& ids);

}  // namespace quillery
