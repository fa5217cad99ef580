// Images of a mail: invisible images dropped, data: and cid: sources decoded
// once per document against its pixel budget, remote sources only recorded
// for the reading pane's loader, and each source remembered once.
#pragma once

#include "mail_html/build_context.h"
#include "mail_html/element_style.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

inline constexpr std::size_t kMaxImageSources = 128;
inline constexpr std::size_t kMaxDataPayload = 62'914'560;

std::optional<ImageKind> image_format_of_bytes(std::string_view bytes);
std::optional<ImageKind> image_format_of_mime(std::string_view mime);

// Standard-alphabet base64; padding optional, stray bits or characters fail.
std::optional<std::string> decode_base64(std::string_view text);
std::string percent_decode(std::string_view text);

std::optional<ImageItem> build_image_item(BuildContext& context, NodeId element, const ElementStyle& style,
                                          std::optional<std::uint32_t> link);

}  // namespace quillery
