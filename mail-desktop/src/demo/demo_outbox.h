// The sample outbox of demo mode: a mail scheduled for tomorrow morning and
// one whose send failed, so the outbox page has something to show.
#pragma once

#include "core/error.h"
#include "models/store_time.h"
#include "store/mail_archive.h"

namespace quillery {

Result<void> seed_demo_outbox(const MailArchive& store, UtcTime now);

}  // namespace quillery
