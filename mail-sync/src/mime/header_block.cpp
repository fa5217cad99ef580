#include "mime/header_block.h"

#include "imap/imap_response.h"
#include "mime/gmime_support.h"

namespace quillery::mime {

Result<std::vector<HeaderField>> parse_header_block(std::string_view bytes) {
    ensure_gmime();
    GObjectPtr<GMimeStream> stream(memory_stream(bytes));
    GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    GObjectPtr<GMimeMessage> message(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!message) return fail("the header block does not parse");
    GMimeHeaderList* list = g_mime_object_get_header_list(GMIME_OBJECT(message.get()));
    std::vector<HeaderField> fields;
    int count = g_mime_header_list_get_count(list);
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(list, i);
        const char* name = g_mime_header_get_name(header);
        const char* raw = g_mime_header_get_raw_value(header);
        if (name == nullptr) continue;
        std::string value;
        // Unfold: line breaks inside a field are dropped, the blank after them stays.
        for (const char* c = raw != nullptr ? raw : ""; *c != '\0'; ++c)
            if (*c != '\r' && *c != '\n') value.push_back(*c);
        fields.push_back({name, std::string(trim_blanks(value))});
    }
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
