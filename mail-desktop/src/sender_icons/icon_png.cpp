/*
 * Turns downloaded bytes into a square PNG. fetch_icon_png downloads under a size cap and hands
 * the body to convert_icon, which sniffs it for SVG, rasterizes or decodes it, scales it with
 * lanczos3_resize and pastes it onto an empty square. No state is kept between calls, and a step
 * that fails ends the chain with nullopt. Scaling has to come before the paste, which relies on
 * sides no longer than kIconSide.
 */
#include "sender_icons/icon_png.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/utf8.h"
#include "images/pixel_budget.h"
#include "images/svg_rasterizing.h"
#include "sender_icons/lanczos_resize.h"

namespace quillery::sender_icons {
namespace {

constexpr std::size_t kMinIconBytes = 61;
constexpr uint32_t kMinIconSide = 16;
constexpr std::size_t kSniffBytes = 512;

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string lowered_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

// Rounds to the nearest pixel within 1..kIconSide. A 1000 x 3 picture has scale 0.128, so its
// height of 0.384 would round to 0 and is raised to 1.
uint32_t scaled_side(uint32_t side, float scale) {
    const long rounded = std::lround(float(side) * scale);
    return uint32_t(std::clamp(rounded, 1L, long(kIconSide)));
}

// The picture drawn onto a transparent square at the centre (offsets halved
// downwards); the square starts empty, so drawing is a plain copy.
RgbaImage centred_on_square(const RgbaImage& picture) {
    RgbaImage square{kIconSide, kIconSide, std::vector<uint8_t>(std::size_t(kIconSide) * kIconSide * 4, 0)};
    // The subtraction is unsigned, so a side longer than the square would wrap round. A 128 x 33
    // picture gets top = 95 / 2 = 47, leaving 48 empty rows below.
    const uint32_t left = (kIconSide - picture.width) / 2;
    const uint32_t top = (kIconSide - picture.height) / 2;
    for (uint32_t y = 0; y < picture.height; ++y) {
        std::memcpy(&square.pixels[(std::size_t(top + y) * kIconSide + left) * 4],
                    &picture.pixels[std::size_t(y) * picture.width * 4], std::size_t(picture.width) * 4);
    }
    return square;
}

}  // namespace

bool looks_like_svg(std::string_view body) {
    const std::string head = lowered_ascii(utf8_well_formed(body.substr(0, kSniffBytes)));
    std::string_view text = head;
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    while (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
    if (text.starts_with("<svg") || text.starts_with("<!doctype svg")) return true;
    // An XML declaration alone proves nothing, so the root tag must also appear within the sniffed
    // head.
    return text.starts_with("<?xml") && text.find("<svg") != std::string_view::npos;
}

std::optional<QByteArray> convert_icon(std::string_view body) {
    if (body.size() < kMinIconBytes) return std::nullopt;
    std::optional<RgbaImage> picture;
    if (looks_like_svg(body)) {
        picture = rasterize_svg(body, kIconSide);
    } else {
        PixelBudget budget(kFreshPixelBudget);
        picture = decode_raster_image(body, budget);
    }
    if (!picture) return std::nullopt;
    const uint32_t longer = std::max(picture->width, picture->height);
    if (longer < kMinIconSide) return std::nullopt;
    // One factor for both sides keeps the proportions: 256 x 64 shrinks by 0.5 to 128 x 32, and 32
    // x 16 grows by 4 to 128 x 64.
    const float scale = float(kIconSide) / float(longer);
    const RgbaImage resized =
        lanczos3_resize(*picture, scaled_side(picture->width, scale), scaled_side(picture->height, scale));
    return encode_png(centred_on_square(resized));
}

std::optional<QByteArray> fetch_icon_png(HttpAgent& agent, std::string_view url, const FetchBudget& budget) {
    auto fetched = agent.fetch_capped(url, kMaxIconBytes, budget);
    // The budget is asked again after the download and after the conversion, so a result that
    // comes too late is dropped.
    if (!fetched || !budget.remaining()) return std::nullopt;
    auto png = convert_icon(fetched->body);
    if (!png || !budget.remaining()) return std::nullopt;
    return png;
}

}  // namespace quillery::sender_icons
