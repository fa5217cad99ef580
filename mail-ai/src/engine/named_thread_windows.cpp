/*
 * Names the current thread on Windows, measuring the UTF-8 name first and then converting it to
 * UTF-16; the name is not shortened here.
 */
#include "engine/named_thread.h"

#include <windows.h>

#include <string>

namespace quillery {

void set_current_thread_name(std::string_view name) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide.data(), size);
    SetThreadDescription(GetCurrentThread(), wide.c_str());
}

}  // namespace quillery
