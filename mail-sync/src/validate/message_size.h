// The size limit of one message, whether fetched, parsed or sent, and the
// error that reports a message beyond it.
#pragma once

#include <cstdint>

#include "core/error.h"

namespace quillery {

inline constexpr std::uint64_t kMaxMessageBytes = 52'428'800;

inline Error message_over_limit() { return Error(ErrorKind::over_limit, "Email superiore al limite di 50 MiB"); }

}  // namespace quillery
