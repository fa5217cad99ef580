/*
 * Answers a call for a document from the cache, from a job already running, or by starting a new
 * job, in that order. The request kept in the reader holds the source text, a ticket and the
 * catalog generation; the job works on shared copies and its answer goes to finish_body_document.
 * That function turns the request into the cache entry and asks for a redraw, so a later call for
 * the same HTML finds the document ready.
 */
#include "reader/body_document.h"

#include "core/unicode.h"
#include "i18n/translator.h"
#include "mail_html/display_texts.h"
#include "reader/reader_state.h"
#include "shell/shell.h"

namespace quillery {

namespace {

// The parser is given a translated text, so a document also goes stale when the catalog generation
// changes. Comparing sizes first spares the full text comparison when the HTML has a different
// length.
bool made_from(const std::string& message_id, const std::shared_ptr<const std::string>& source, std::uint64_t catalog,
               const MailMessage& message, const std::string& html) {
    return message_id == message.id && catalog == catalog_generation() && source && source->size() == html.size() &&
           *source == html;
}

SharedMailDocument cached_for(const ReaderPaneState& reader, const MailMessage& message, const std::string& html) {
    const auto& cache = reader.document_cache;
    return cache && made_from(cache->message_id, cache->source, cache->catalog, message, html) ? cache->document
                                                                                                : nullptr;
}

void finish_body_document(ReaderPaneState& reader, Shell& shell, std::uint64_t ticket, SharedMailDocument document) {
    if (!reader.document_request || reader.document_request->ticket != ticket) return;  // replaced meanwhile
    // The request is moved out before the reset destroys it. In the braces below, values are
    // evaluated left to right, so the size is read before the source is moved away.
    DocumentRequest request = std::move(*reader.document_request);
    reader.document_request.reset();
    reader.document_cache = DocumentCacheEntry{request.message_id, request.source->size(), std::move(request.source),
                                               std::move(document), request.catalog};
    shell.redraw();
}

void start_body_document(ReaderPaneState& reader, Shell& shell, const MailMessage& message, const std::string& html) {
    auto source = std::make_shared<const std::string>(html);
    const auto images = reader.inline_images.find(message.id);
    SharedInlineImages inline_images = images != reader.inline_images.end() ? images->second : nullptr;
    const std::uint64_t ticket = ++reader.document_tickets;
    // Must be recorded before the job is spawned: an executor that runs work at once calls
    // finish_body_document inside spawn_work, and without a matching ticket there the document
    // would be dropped.
    reader.document_request = DocumentRequest{message.id, source, ticket, catalog_generation()};
    shell.spawn_work<SharedMailDocument>(
        [source, inline_images, limits_text = tr(kSafeLimitsText)] {
            static const InlineImages none;
            return parse_mail_html_for_display(*source, inline_images ? inline_images->by_content_id : none, limits_text);
        },
        [ticket, &reader](Shell& owner, SharedMailDocument document) {
            finish_body_document(reader, owner, ticket, std::move(document));
        });
}

}  // namespace

BodyDocument body_document(Shell& shell, ReaderPaneState& reader, const MailMessage& message) {
    if (!message.htmlBody || unicode::is_blank(*message.htmlBody)) {
        clear_document_cache(reader);
        return {};
    }
    const std::string& html = *message.htmlBody;
    if (auto cached = cached_for(reader, message, html)) return {std::move(cached), false};
    if (const auto& request = reader.document_request;
        request && made_from(request->message_id, request->source, request->catalog, message, html))
        return {nullptr, true};
    clear_document_cache(reader);
    start_body_document(reader, shell, message, html);
    // An executor that runs work at once (a benchmark's) has answered already.
    if (auto cached = cached_for(reader, message, html)) return {std::move(cached), false};
    return {nullptr, true};
}

}  // namespace quillery
