/*
 * Runs g_mime_init once, with concurrent first callers waiting for it, and makes in-memory streams
 * for parsing.
 */
#include "mime/gmime_support.h"

#include <mutex>

namespace quillery::mime {

void ensure_gmime() {
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

GMimeStream* memory_stream(std::string_view bytes) {
    return g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size());
}

}  // namespace quillery::mime
