#include "engine/sync_engine.h"

namespace quillery {

Result<SyncSummary> SyncEngine::sync_all_accounts(const MailArchive&) { return fail("not built yet"); }

Result<std::uint64_t> SyncEngine::sync_folder(const MailArchive&, const Folder&) { return fail("not built yet"); }

}  // namespace quillery
