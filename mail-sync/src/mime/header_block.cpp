#include "mime/header_block.h"

#include "imap/imap_response.h"
#include <algorithm>

namespace quillery::mime {

Result<std::vector<HeaderField>> parse_header_block(std::string_view bytes) {
    std::vector<HeaderField> fields;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t newline = bytes.find('\n', pos);
        std::size_t next = newline == std::string_view::npos ? bytes.size() : newline + 1;
        std::string_view line = bytes.substr(pos, next - pos);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        pos = next;
        if (line.empty()) break;
        if ((line.front() == ' ' || line.front() == '\t') && !fields.empty()) {
            fields.back().value.append(line);
            continue;
        }
        std::size_t colon = line.find(':');
        std::string_view name = colon == std::string_view::npos ? std::string_view() : line.substr(0, colon);
        bool valid_name = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
            return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
        });
        if (!valid_name) return fail("malformed header line");
        fields.push_back({std::string(name), std::string(line.substr(colon + 1))});
    }
    for (auto& field : fields) field.value = std::string(trim_blanks(field.value));
    return fields;
}

std::optional<std::string> header_value(const std::vector<HeaderField>& fields, std::string_view name) {
    for (const auto& field : fields)
        if (imap::iequals(field.name, name)) return field.value;
    return std::nullopt;
}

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
