/*
 * Splits the head of a message into unfolded fields and finds where the body starts.
 * read_header_block does the scanning and reports no error, only a flag for a line that is no
 * field. The other functions build on its result, and lookups return the first field whose name
 * matches.
 */
#include "mime/header_block.h"

#include <algorithm>

#include "core/ascii.h"

namespace quillery::mime {
namespace {

std::string_view without_line_break(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// The field name of a line, or nothing when the line is no field.
std::optional<std::string_view> field_name(std::string_view line) {
    std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    std::string_view name = line.substr(0, colon);
    bool printable = std::all_of(name.begin(), name.end(), [](char c) {
        // Space is excluded, so "Subject : x" is no field.
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    if (!printable) return std::nullopt;
    return name;
}

}  // namespace

HeaderBlock read_header_block(std::string_view bytes) {
    HeaderBlock block;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t newline = bytes.find('\n', pos);
        // A last line without '\n' runs to the end of the input, so each step moves forward.
        std::size_t next = newline == std::string_view::npos ? bytes.size() : newline + 1;
        std::string_view line = without_line_break(bytes.substr(pos, next - pos));
        if (line.empty()) {
            pos = next;
            break;
        }
        if ((line.front() == ' ' || line.front() == '\t') && !block.fields.empty()) {
            // The leading blank stays as the separator: "Subject: a" followed by " b" gives "a b"
            // after the final trim.
            block.fields.back().value.append(line);
            pos = next;
            continue;
        }
        auto name = field_name(line);
        // An mbox separator is accepted only as the very first line. The colons in its time do not
        // make it a field, as the text before them contains spaces.
        if (!name && pos == 0 && line.starts_with("From ")) {
            pos = next;
            continue;
        }
        if (!name) {
            block.stray_line = true;
            // The position stays put, so the body starts with the stray line itself.
            break;
        }
        block.fields.push_back({std::string(*name), std::string(line.substr(name->size() + 1))});
        pos = next;
    }
    block.body_start = pos;
    for (auto& field : block.fields) field.value = std::string(trim_blanks(field.value));
    return block;
}

Result<std::vector<HeaderField>> parse_header_block(std::string_view bytes) {
    HeaderBlock block = read_header_block(bytes);
    // Fields read before a stray line are kept; empty input gives an empty list, not an error.
    if (block.stray_line && block.fields.empty()) return fail("malformed header line");
    return std::move(block.fields);
}

std::optional<std::string> header_value(const std::vector<HeaderField>& fields, std::string_view name) {
    for (const auto& field : fields)
        if (ascii::iequals(field.name, name)) return field.value;
    return std::nullopt;
}

// An absent field is an empty optional, distinct from a present field with an empty value and from
// a malformed block.
Result<std::optional<std::string>> first_header_value(std::string_view bytes, std::string_view name) {
    auto fields = parse_header_block(bytes);
    if (!fields) return std::unexpected(fields.error());
    return header_value(*fields, name);
}

std::string_view trim_blanks(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace quillery::mime
