#ifdef _WIN32

#include "qui/desktop_settings.h"

#include <windows.h>

namespace qui::detail {

// "Automatically hide scroll bars in Windows" off (0) asks for bars that stay.
std::optional<bool> read_permanent_scroll_bars() {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Accessibility", L"DynamicScrollbars",
                                          RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return value == 0;
}

}  // namespace qui::detail

#endif  // _WIN32
