// Fetched messages turned into records: bodies and attachments of a whole
// message, its inline images, one attachment's bytes, and the MailMessage of
// a fetched header block.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "models/address.h"
#include "models/folder.h"
#include "models/message.h"
#include "models/store_time.h"

namespace quillery::mime {

struct ParsedBody {
    std::vector<AttachmentInfo> attachments;
    std::optional<std::string> text;
    std::optional<std::string> html;
};

struct InlineImage {
    std::string content_id;
    std::string section;
    std::string data;
};

inline constexpr std::size_t kMaxInlineImages = 64;
inline constexpr std::size_t kMaxInlineImageBytes = 5'242'880;
inline constexpr std::size_t kMaxInlineImagesTotal = 20'971'520;
inline constexpr std::size_t kMaxContentId = 512;

Result<ParsedBody> parse_body(std::string_view raw);
Result<std::vector<InlineImage>> parse_inline_images(std::string_view raw);
Result<std::string> extract_attachment(std::string_view raw, std::string_view section);
Result<std::vector<MailAddress>> parse_address_list(std::string_view text);

using FetchedFlags = MessageFlags;

// Never fails: every problem falls back to an empty or given value.
MailMessage parse_fetched_headers(std::string_view header, const Folder& folder, std::int64_t uid,
                                  UtcTime internal_date, FetchedFlags flags);

}  // namespace quillery::mime
