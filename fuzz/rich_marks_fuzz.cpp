// Feeds arbitrary text to the rich-text marks reader; what it reads must
// write back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "rich/rich_text_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto marks = quillery::marks_from_json(text);
    if (!marks) return 0;
    (void)quillery::marks_fit(*marks, text);
    auto again = quillery::marks_from_json(quillery::marks_to_json(*marks));
    if (!again || !(*again == *marks)) std::abort();
    return 0;
}
