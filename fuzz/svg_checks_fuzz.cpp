// Feeds arbitrary bytes to the SVG checks that run before any SVG reaches
// the renderer: the bounded parse, the reference walk and the rewrite.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "images/svg_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto document = quillery::parse_svg(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document || !quillery::references_are_bounded(*document)) return 0;
    (void)quillery::write_renderable_svg(*document, [](const QByteArray& embedded) -> std::optional<QByteArray> {
        if (embedded.isEmpty()) return std::nullopt;
        return embedded.left(16);
    });
    return 0;
}
