/*
 * Turns an element's src and alt into the image item a paragraph holds. build_image_item drops
 * invisible sizes, asks the image_sources map of the document, and on a miss lets resolve_source
 * choose a path by scheme. Embedded bytes from both data: and cid: sources end in decoded, which
 * draws on the pixel budget held by BuildContext. Nothing is fetched here: a remote source leaves
 * with that same budget, so its later loading counts against it too. Failures travel as
 * UnavailableImage, which still lets the alt text through.
 */
#include "mail_html/mail_images.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <QByteArray>

namespace quillery {

namespace {

// The -1 for characters outside the alphabet, '=' and white space among them, is what makes
// decode_base64 fail, so both must be removed before the decoding loop.
int base64_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Steps by whole UTF-8 characters so that white space of several bytes is dropped too. Base64 in a
// data URI may be folded over lines, which decode_base64 would reject.
std::string without_white_space(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        if (!unicode::is_white_space(c.value)) out.append(text.substr(at, c.size));
        at += c.size;
    }
    return out;
}

ImageSource decoded(BuildContext& context, ImageKind format, std::string_view bytes) {
    auto image = decode_image(format, bytes, *context.pixel_budget);
    if (!image) return UnavailableImage{};
    // The decoded image's bytes are read as PNG whatever format the source had. If that fails, the
    // whole source counts as unavailable, so a DecodedPicture always has a frame to draw.
    QImage frame = QImage::fromData(image->bytes, "PNG");
    if (frame.isNull()) return UnavailableImage{};
    return std::make_shared<const DecodedPicture>(DecodedPicture{std::move(image), std::move(frame)});
}

// Splits at the first comma: "data:image/png;base64,AAAA" gives the header "image/png;base64" and
// the payload "AAAA". Without a comma there is no payload and the source is unavailable.
ImageSource resolve_data_uri(BuildContext& context, std::string_view src) {
    const std::string_view rest = src.substr(5);
    const std::size_t comma = rest.find(',');
    if (comma == std::string_view::npos) return UnavailableImage{};
    const std::string_view payload = rest.substr(comma + 1);
    // The limit applies to the encoded text, before it is copied or decoded here.
    if (payload.size() > kMaxDataPayload) return UnavailableImage{};
    const std::string header = css::ascii_lower(rest.substr(0, comma));
    std::optional<std::string> bytes;
    if (header.ends_with(";base64")) bytes = decode_base64(without_white_space(payload));
    else bytes = percent_decode(payload);
    if (!bytes) return UnavailableImage{};
    const std::string_view mime = css::trim(std::string_view(header).substr(0, header.find(';')));
    // The bytes outrank the declared type, so a JPEG labelled image/png is still decoded as JPEG.
    // The label decides only when no signature matches, which is the one way to reach Pnm.
    auto format = image_format_of_bytes(*bytes);
    if (!format) format = image_format_of_mime(mime);
    if (!format) return UnavailableImage{};
    return decoded(context, *format, *bytes);
}

ImageSource resolve_content_id(BuildContext& context, std::string_view src) {
    std::string_view id = css::trim(src.substr(4));
    while (id.starts_with('<') || id.starts_with('>')) id.remove_prefix(1);
    while (id.ends_with('<') || id.ends_with('>')) id.remove_suffix(1);
    auto found = context.inline_images.find(std::string(id));
    // The map's keys may carry the angle brackets of a Content-ID header, so the bare id is tried
    // first and the bracketed form second.
    if (found == context.inline_images.end()) found = context.inline_images.find("<" + std::string(id) + ">");
    if (found == context.inline_images.end()) return UnavailableImage{};
    const auto format = image_format_of_bytes(found->second);
    if (!format) return UnavailableImage{};
    return decoded(context, *format, found->second);
}

// The first 8 bytes, or all of the source when byte 8 is inside a character.
std::string scheme_prefix(std::string_view src) {
    const bool cut = src.size() > 8 && (static_cast<unsigned char>(src[8]) & 0xC0) != 0x80;
    return css::ascii_lower(cut ? src.substr(0, 8) : src);
}

ImageSource resolve_source(BuildContext& context, std::string_view src) {
    const std::string prefix = scheme_prefix(src);
    if (prefix.size() >= 5 && prefix.starts_with("data:")) return resolve_data_uri(context, src);
    if (prefix.starts_with("cid:")) return resolve_content_id(context, src);
    const bool remote = prefix.starts_with("http://") || prefix.starts_with("https://") || src.starts_with("//");
    if (!remote) return UnavailableImage{};
    context.has_remote_images = true;
    std::string url = src.starts_with("//") ? "https:" + std::string(src) : std::string(src);
    return RemoteImageSource{std::move(url), context.pixel_budget};
}

// Tells spacer and tracking pixels from real images: 1 by 1 px is invisible, 1 by 40 px is not,
// and a zero in either direction is enough. A width in percent proves nothing here, so then only a
// zero height counts.
bool is_invisible_size(const ElementStyle& style) {
    const auto& w = style.width;
    const auto& h = style.min_height;
    if (w && w->is_px()) {
        if (w->value <= 2.0f && h && *h <= 2.0f) return true;
        if (w->value == 0.0f) return true;
    }
    return h && *h == 0.0f;
}

}  // namespace

std::optional<ImageKind> image_format_of_bytes(std::string_view bytes) {
    if (bytes.size() >= 4) {
        if (bytes.starts_with("\x89PNG")) return ImageKind::Png;
        if (bytes.starts_with("\xFF\xD8\xFF")) return ImageKind::Jpeg;
        if (bytes.starts_with("GIF8")) return ImageKind::Gif;
        // RIFF also opens other containers such as WAV, so the tag at bytes 8 to 11 has to agree.
        if (bytes.size() > 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") return ImageKind::WebP;
        if (bytes.starts_with("BM")) return ImageKind::Bmp;
        // The length is passed explicitly because a plain literal would end at its first zero
        // byte.
        if (bytes.starts_with(std::string_view("\x00\x00\x01\x00", 4))) return ImageKind::Ico;
        if (bytes.starts_with(std::string_view("II*\x00", 4)) || bytes.starts_with(std::string_view("MM\x00*", 4)))
            return ImageKind::Tiff;
    } else if (bytes.size() == 3) {
        if (bytes == "\xFF\xD8\xFF") return ImageKind::Jpeg;
        if (bytes.starts_with("BM")) return ImageKind::Bmp;
    } else if (bytes == "BM") {
        return ImageKind::Bmp;
    }
    // SVG is text without a fixed signature, and an XML declaration or comment may come before its
    // root, so the tag is searched for in the first 512 bytes.
    const std::string head = utf8_well_formed(bytes.substr(0, 512));
    if (head.find("<svg") != std::string::npos) return ImageKind::Svg;
    return std::nullopt;
}

// The match is exact, so the caller passes a lowercase type without parameters, as
// resolve_data_uri does.
std::optional<ImageKind> image_format_of_mime(std::string_view mime) {
    constexpr std::pair<std::string_view, ImageKind> kTypes[] = {
        {"image/png", ImageKind::Png},   {"image/jpeg", ImageKind::Jpeg},   {"image/jpg", ImageKind::Jpeg},
        {"image/webp", ImageKind::WebP}, {"image/gif", ImageKind::Gif},     {"image/svg+xml", ImageKind::Svg},
        {"image/bmp", ImageKind::Bmp},   {"image/tiff", ImageKind::Tiff},   {"image/tif", ImageKind::Tiff},
        {"image/ico", ImageKind::Ico},   {"image/x-portable-anymap", ImageKind::Pnm}};
    for (const auto& [name, kind] : kTypes)
        if (name == mime) return kind;
    return std::nullopt;
}

// Collects six bits per character and emits a byte whenever eight are ready. "TWE=" gives "Ma"
// with two zero bits left over; "TWF=" leaves the bits 01 and fails.
std::optional<std::string> decode_base64(std::string_view text) {
    while (text.ends_with('=')) text.remove_suffix(1);
    std::string out;
    out.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = base64_value(c);
        if (value < 0) return std::nullopt;
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((buffer >> bits) & 0xFF);
        }
    }
    // A lone final character, or leftover bits that are not zero, is not base64.
    if (bits >= 6 || (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

// A "%" without two hex digits after it stays as it is: "%41%zz" becomes "A%zz". It therefore
// cannot fail, unlike decode_base64.
std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 2 < text.size()) {
            const int high = hex_value(text[at + 1]), low = hex_value(text[at + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                at += 2;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

std::optional<ImageItem> build_image_item(BuildContext& context, NodeId element, const ElementStyle& style,
                                          std::optional<std::uint32_t> link) {
    // Comes before the source is looked at, so an invisible image takes no slot in the map, spends
    // no budget and does not mark the mail as having remote images.
    if (is_invisible_size(style)) return std::nullopt;
    const std::string* alt_attribute = context.tree.attribute(element, "alt");
    const std::string* src_attribute = context.tree.attribute(element, "src");
    const std::string alt(alt_attribute ? unicode::trim(*alt_attribute) : std::string_view());
    const std::string src(src_attribute ? unicode::trim(*src_attribute) : std::string_view());

    ImageSource source = UnavailableImage{};
    // Failures are remembered as well, so a broken source that repeats is tried once. When the map
    // holds kMaxImageSources entries, a new source stays unavailable while known ones still
    // resolve.
    if (auto known = context.image_sources.find(src); known != context.image_sources.end()) {
        source = known->second;
    } else if (context.image_sources.size() < kMaxImageSources) {
        source = resolve_source(context, src);
        context.image_sources.emplace(src, source);
    }
    if (std::holds_alternative<UnavailableImage>(source) && alt.empty()) return std::nullopt;
    return ImageItem{style.min_height, link, style.width, share_text(alt), std::move(source)};
}

}  // namespace quillery
