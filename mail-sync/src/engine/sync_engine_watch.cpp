#include "engine/sync_engine.h"

namespace quillery {

Result<void> SyncEngine::watch_inbox(const MailArchive&, const std::string&, StopFlag, ChangeCallback) { return fail("not built yet"); }

}  // namespace quillery
