#include "engine/sync_engine.h"

namespace quillery {

Result<SendOutcome> SyncEngine::send_mail(const MailArchive&, const OutgoingMail&, const std::optional<MailMessage>&) { return fail("not built yet"); }

}  // namespace quillery
