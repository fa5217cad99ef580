#include "engine/sync_engine.h"

namespace quillery {

Result<void> SyncEngine::add_account(const MailArchive&, const Account&, std::string_view) { return fail("not built yet"); }

Result<void> SyncEngine::update_account(const MailArchive&, const Account&, std::optional<std::string_view>) { return fail("not built yet"); }

Result<void> SyncEngine::remove_account(const MailArchive&, const std::string&) { return fail("not built yet"); }

Result<void> SyncEngine::test_account(const Account&, std::string_view) { return fail("not built yet"); }

}  // namespace quillery
