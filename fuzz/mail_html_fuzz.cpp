// Feeds arbitrary bytes to the mail HTML parser, with one inline image that
// "cid:" references can find.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail_html/parse_mail_html.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const quillery::InlineImages images{{"logo@x", "GIF89a"}};
    (void)quillery::parse_mail_html(std::string_view(reinterpret_cast<const char*>(data), size), images);
    return 0;
}
