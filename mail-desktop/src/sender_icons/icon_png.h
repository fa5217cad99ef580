// One downloaded icon made into what the sender-icon cache keeps: a
// 128 x 128 RGBA PNG with the picture scaled to fit, centred on transparency.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>

#include "platform/http_agent.h"

namespace quillery::sender_icons {

inline constexpr uint32_t kIconSide = 128;
inline constexpr std::size_t kMaxIconBytes = 2'097'152;

// Whether the start of the body is an SVG document.
bool looks_like_svg(std::string_view body);

// The body (SVG or a raster format) as the cache's PNG; none when it is 60
// bytes or less, not a picture, or smaller than 16 pixels on its longer side.
std::optional<QByteArray> convert_icon(std::string_view body);

// Downloads the icon URL (at most 2 MiB) and converts it within the budget.
std::optional<QByteArray> fetch_icon_png(HttpAgent& agent, std::string_view url, const FetchBudget& budget);

}  // namespace quillery::sender_icons
