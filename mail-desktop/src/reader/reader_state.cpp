/*
 * Drops and replaces what the reading pane caches. clear_document_cache and drop_summary do the
 * teardown the other functions build on: new inline images for the open message discard its
 * document, and moving or deleting that message discards document and summary together.
 */
#include "reader/reader_state.h"

#include "remote_images/remote_image_cache.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr std::size_t kInlineImageMessages = 16;

void empty_budget(PixelBudget& budget) {
    // What is left is read again after each charge, so the loop ends only when the budget itself
    // reports zero.
    for (std::uint64_t left = budget.remaining(); left > 0; left = budget.remaining()) budget.charge(left);
}

}  // namespace

void clear_document_cache(ReaderPaneState& reader) {
    reader.document_request.reset();
    if (!reader.document_cache) return;
    // Moved to a local so the document outlives the cache entry while its images are stopped
    // below.
    const SharedMailDocument document = std::move(reader.document_cache->document);
    reader.document_cache.reset();
    if (!document) return;
    // An empty budget stops what is still queued even without a loader.
    for (const RemoteImageSource& source : document->remote_images)
        if (source.pixel_budget) empty_budget(*source.pixel_budget);
    release_remote_images(*document);
}

void drop_summary(ReaderPaneState& reader) {
    if (!reader.summary) return;
    if (reader.summary->cancel) reader.summary->cancel->store(true);
    reader.summary.reset();
}

// The pointers refer into message.attachments, so the result must not outlive `message`.
std::vector<const AttachmentInfo*> visible_attachments(const ReaderPaneState& reader, const MailMessage& message) {
    std::vector<const AttachmentInfo*> out;
    const auto found = reader.inline_images.find(message.id);
    const std::set<std::string>* inline_sections =
        found != reader.inline_images.end() && found->second && !found->second->sections.empty()
            ? &found->second->sections
            : nullptr;
    for (const AttachmentInfo& attachment : message.attachments)
        if (!inline_sections || !inline_sections->contains(attachment.section)) out.push_back(&attachment);
    return out;
}

bool remember_inline_images(ReaderPaneState& reader, const std::string& message_id, SharedInlineImages images) {
    // Trimming comes before the insert: with 16 held, the open one among them, one stays and the
    // new one makes two. With no message open, all are removed.
    if (reader.inline_images.size() >= kInlineImageMessages)
        std::erase_if(reader.inline_images, [&](const auto& entry) { return entry.first != reader.open_message_id; });
    reader.inline_images[message_id] = std::move(images);
    if (reader.open_message_id != message_id) return false;
    clear_document_cache(reader);
    return true;
}

void forget_sync_period_requests(ReaderPaneState& reader) {
    reader.body_requested.clear();
    reader.inline_images_requested.clear();
}

void forget_pane_messages(ReaderPaneState& reader, const std::vector<std::string>& ids) {
    if (!reader.open_message_id || std::find(ids.begin(), ids.end(), *reader.open_message_id) == ids.end()) return;
    // These steps need the open id, so it is reset only after them.
    reader.inline_images.erase(*reader.open_message_id);
    clear_document_cache(reader);
    drop_summary(reader);
    reader.open_message_id.reset();
    reader.body_loading_id.reset();
    reader.downloading_attachment.reset();
    ++reader.open_generation;
}

}  // namespace quillery
