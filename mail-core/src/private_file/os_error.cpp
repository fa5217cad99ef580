/*
 * Turns system error codes into error values with readable text.
 */
#include "private_file/os_error.h"

#include <fmt/format.h>

#include <cerrno>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillery {

// On Linux, code 2 gives "No such file or directory (os error 2)".
Error os_error(int code) {
#ifdef _WIN32
    const std::string text = std::system_category().message(code);
#else
    const std::string text = std::generic_category().message(code);
#endif
    return Error(fmt::format("{} (os error {})", text, code));
}

// Call it directly after the failing call, before another can change the code.
Error last_os_error() {
#ifdef _WIN32
    return os_error(static_cast<int>(::GetLastError()));
#else
    return os_error(errno);
#endif
}

}  // namespace quillery
