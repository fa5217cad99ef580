// Feeds arbitrary bytes to every entry point that reads fetched mail.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mime/message_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Borrows the input without copying it and has no terminating NUL, so readers must go by its
    // length.
    std::string_view raw(reinterpret_cast<const char*>(data), size);
    (void)quillery::mime::parse_body(raw);
    (void)quillery::mime::parse_inline_images(raw);
    (void)quillery::mime::extract_attachment(raw, "1.2");
    // The id and accountId agree on the account "a", and the other fields keep their defaults.
    quillery::Folder folder;
    folder.id = "a|INBOX";
    folder.accountId = "a";
    (void)quillery::mime::parse_fetched_headers(raw, folder, 1, {}, {});
    return 0;
}
