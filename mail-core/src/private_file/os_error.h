// Operating-system failures as error values: the system's message and its code.
#pragma once

#include "core/error.h"

namespace quillery {

// The error for a POSIX errno value (or a Windows error code on Windows).
Error os_error(int code);

// The error for the calling thread's last failure (errno, or GetLastError on Windows).
Error last_os_error();

}  // namespace quillery
