/*
 * Cleans attachment names to three degrees, for files the program names itself, for the save
 * dialog and for staged copies, and decides from the extension whether a preview is allowed.
 * Trimming and cutting work on whole UTF-8 characters, so a sequence is not split. The preview
 * check cleans the name first and therefore judges the extension the strict form ends with.
 */
#include "attachments/attachment_file_name.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <algorithm>
#include <array>

namespace quillery {

namespace {

constexpr std::size_t kMaxNameChars = 120;
constexpr std::size_t kKeptStemChars = 100;
// Counted in bytes after the dot, unlike the two limits above, which count characters.
constexpr std::size_t kMaxKeptExtensionBytes = 10;

constexpr std::array<std::string_view, 33> kCommonExtensions = {
    "pdf", "png", "jpg", "jpeg", "gif", "webp", "heic", "heif", "bmp", "tif", "tiff",
    "txt", "csv", "rtf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods",
    "odp", "pages", "numbers", "key", "mp3", "m4a", "wav", "mp4", "mov", "m4v", "ics"};

bool is_replaced(char32_t c) {
    if (c <= 0x1f || (c >= 0x7f && c <= 0x9f)) return true;
    return std::u32string_view(U"\"*/:<>?\\|").find(c) != std::u32string_view::npos;
}

bool is_trimmed(char32_t c) { return c == U'.' || unicode::is_white_space(c); }

std::string replace_reserved(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        // Decoding comes before the test because a byte-wise one would hit continuation bytes: "È"
        // is C3 88, and 0x88 alone lies in the replaced range.
        const Utf8Char c = utf8_char_at(name, at);
        if (is_replaced(c.value)) out += '_';
        else out.append(name.substr(at, c.size));
        at += c.size;
    }
    return out;
}

// Dots and white space may alternate: " ..a.pdf. " becomes "a.pdf". The result is a view into text
// and must not outlive it.
std::string_view trim_dots_and_space(std::string_view text) {
    while (!text.empty()) {
        const Utf8Char c = utf8_char_at(text, 0);
        if (!is_trimmed(c.value)) break;
        text.remove_prefix(c.size);
    }
    while (!text.empty()) {
        const Utf8Char c = utf8_char_before(text, text.size());
        if (!is_trimmed(c.value)) break;
        text.remove_suffix(c.size);
    }
    return text;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string safe_file_name(std::string_view name) {
    const std::string replaced = replace_reserved(name);
    const std::string_view trimmed = trim_dots_and_space(replaced);
    if (trimmed.empty()) return "allegato";
    if (utf8_char_count(trimmed) <= kMaxNameChars) return std::string(trimmed);
    const std::size_t dot = trimmed.rfind('.');
    // With 130 letters and ".pdf", dot is 130 and 134 - 130 - 1 = 3 bytes follow it, so the result
    // is 100 letters plus ".pdf". A longer extension gets no special treatment and the name is cut
    // at 120 characters.
    if (dot != std::string_view::npos && trimmed.size() - dot - 1 <= kMaxKeptExtensionBytes)
        return std::string(utf8_first_chars(trimmed.substr(0, dot), kKeptStemChars)) + std::string(trimmed.substr(dot));
    return std::string(utf8_first_chars(trimmed, kMaxNameChars));
}

std::string suggested_file_name(std::string_view name) {
    std::string out(name);
    // Going byte by byte is fine here, since ASCII values do not occur inside a multi-byte UTF-8
    // sequence.
    for (char& c : out) {
        if (c == '/' || c == ':' || c == '\\' || c == '\0') c = '_';
    }
    return out;
}

std::string staged_file_name(std::string_view name) {
    const std::string suggested = suggested_file_name(name);
    const std::size_t first = suggested.find_first_not_of('.');
    // Reached by an empty name and by one made of dots alone, such as "..".
    if (first == std::string::npos) return "allegato";
    return std::string(utf8_first_chars(std::string_view(suggested).substr(first), kMaxNameChars));
}

bool is_common_attachment_type(std::string_view name) {
    const std::string safe = safe_file_name(name);
    // The last dot decides: "invoice.pdf.exe" has the extension "exe" and is refused.
    const std::size_t dot = safe.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = safe.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(), ascii_lower);
    if (extension.empty()) return false;
    return std::find(kCommonExtensions.begin(), kCommonExtensions.end(), extension) != kCommonExtensions.end();
}

}  // namespace quillery
