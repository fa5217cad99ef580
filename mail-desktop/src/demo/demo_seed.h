// The sample data of demo mode, written into a fresh (in-memory) store:
// three accounts with six folders each, 18 received and 10 sent messages,
// the writing-style profile learnt from the sent ones, nine tasks, four
// labels, and the traces of outside agents (access policy, a pending draft,
// five audit entries) and two outbox items. All times are relative to the moment of seeding.
#pragma once

#include "core/error.h"
#include "store/mail_archive.h"

#include <string_view>

namespace quillery {

inline constexpr std::string_view kDemoWorkAccountId = "demo-studio";
inline constexpr std::string_view kDemoPersonalAccountId = "demo-gmail";
inline constexpr std::string_view kDemoFamilyAccountId = "demo-icloud";

// Seeds the store; a store that already holds an account is left as it is.
// The first store error stops the seed and is returned (what was saved
// before stays).
Result<void> seed_demo_data(const MailArchive& store);

}  // namespace quillery
