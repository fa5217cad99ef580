// GMime set-up and small RAII helpers shared by the MIME code.
#pragma once

#include <gmime/gmime.h>

#include <string_view>

namespace quillery::mime {

// Initialises GMime once for the process.
void ensure_gmime();

template <class T>
struct GObjectPtr {
    T* ptr = nullptr;
    GObjectPtr() = default;
    explicit GObjectPtr(T* p) : ptr(p) {}
    GObjectPtr(const GObjectPtr&) = delete;
    GObjectPtr& operator=(const GObjectPtr&) = delete;
    ~GObjectPtr() {
        if (ptr != nullptr) g_object_unref(ptr);
    }
    T* get() const { return ptr; }
    explicit operator bool() const { return ptr != nullptr; }
};

// A GMime stream over a copy of the bytes.
GMimeStream* memory_stream(std::string_view bytes);

}  // namespace quillery::mime
