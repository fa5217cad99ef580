#include "engine/sync_engine.h"

namespace quillery {

Result<MailMessage> SyncEngine::fetch_message_body(const MailArchive&, const MailMessage&) { return fail("not built yet"); }

Result<void> SyncEngine::store_flags(const MailArchive&, const std::vector<MailMessage>&, MessageFlag, bool) { return fail("not built yet"); }

Result<void> SyncEngine::move_on_server(const MailArchive&, const std::vector<MailMessage>&, FolderRole) { return fail("not built yet"); }

Result<void> SyncEngine::delete_on_server(const MailArchive&, const std::vector<MailMessage>&) { return fail("not built yet"); }

Result<std::string> SyncEngine::fetch_attachment(const MailArchive&, const MailMessage&, const AttachmentInfo&) { return fail("not built yet"); }

Result<std::vector<InlineImage>> SyncEngine::fetch_inline_images(const MailArchive&, const MailMessage&) { return fail("not built yet"); }

}  // namespace quillery
