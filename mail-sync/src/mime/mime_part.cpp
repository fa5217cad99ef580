/*
 * Splits a message into a tree of parts and reads names, bytes and text from them on request.
 * parse_mime_part reads a part's headers, settles its media type, cuts a multipart body at its
 * boundary lines and calls itself on each piece. Bodies are views into the input, while header
 * fields and parameters are own copies. The structure is cut here, and GMime only interprets
 * header values and transfer encodings. One counter runs through the whole recursion, so the part
 * limit covers the entire message.
 */
#include "mime/mime_part.h"

#include <algorithm>

#include "core/ascii.h"
#include "mime/charset.h"
#include "mime/gmime_support.h"

namespace quillery::mime {
namespace {

// Gives the offset after the line's newline, or the end of the bytes. For a start inside the bytes
// it is larger than from, which keeps the loop in split_multipart moving.
std::size_t line_end(std::string_view bytes, std::size_t from) {
    std::size_t newline = bytes.find('\n', from);
    return newline == std::string_view::npos ? bytes.size() : newline + 1;
}

std::string_view without_line_break(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

// Sets body to the view after the header block and returns the fields.
std::vector<HeaderField> split_headers(std::string_view bytes, std::string_view& body) {
    HeaderBlock block = read_header_block(bytes);
    body = bytes.substr(block.body_start);
    return std::move(block.fields);
}

void read_params(GMimeParamList* list, std::map<std::string, std::string>& params) {
    if (list == nullptr) return;
    int count = g_mime_param_list_length(list);
    for (int i = 0; i < count; ++i) {
        GMimeParam* param = g_mime_param_list_get_parameter_at(list, i);
        const char* name = g_mime_param_get_name(param);
        const char* value = g_mime_param_get_value(param);
        // emplace keeps the first of two parameters with the same name. Names are lowered so that
        // lookups such as "boundary" find them in any spelling.
        if (name != nullptr && value != nullptr) params.emplace(ascii::to_lower(name), value);
    }
}

bool is_token_char(char c) {
    // Bytes from 0x80 up would be negative as a signed char; as unsigned they fall outside the
    // range and are refused.
    auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F && std::string_view("()<>@,;:\\\"/[]?=").find(c) == std::string_view::npos;
}

// Takes the longest run of token characters off the front of text, which may be empty.
std::string_view take_token(std::string_view& text) {
    std::size_t length = 0;
    while (length < text.size() && is_token_char(text[length])) ++length;
    std::string_view token = text.substr(0, length);
    text.remove_prefix(length);
    return token;
}

// "type/subtype" in lower case when the value starts with a well-formed
// media type, else nothing.
std::optional<std::string> media_type_of(std::string_view value) {
    // "Text/HTML; charset=utf-8" gives "text/html". "text" lacks the slash and "text/html
    // charset=utf-8" has neither a semicolon nor a comment after the subtype, so both give
    // nothing.
    value = trim_blanks(value);
    std::string_view type = take_token(value);
    if (type.empty() || !value.starts_with('/')) return std::nullopt;
    value.remove_prefix(1);
    std::string_view subtype = take_token(value);
    value = trim_blanks(value);
    if (subtype.empty() || !(value.empty() || value.starts_with(';') || value.starts_with('('))) return std::nullopt;
    return ascii::to_lower(type) + "/" + ascii::to_lower(subtype);
}

// No Content-Type defaults by context; an empty or invalid one reads as
// plain us-ascii text so that its body stays readable.
void read_content_type(MimePart& part, bool in_digest) {
    auto value = part.header("Content-Type");
    auto media_type = value ? media_type_of(*value) : std::nullopt;
    if (!media_type) {
        // Only a missing header takes the digest default; an invalid one is plain text even inside
        // a digest.
        part.media_type = !value && in_digest ? "message/rfc822" : "text/plain";
        if (part.media_type == "text/plain") part.params["charset"] = "us-ascii";
        // The parameters of an invalid type are not read, so a boundary in it has no effect.
        return;
    }
    // The type comes from the check above and only the parameters from GMime; if GMime returns
    // nothing they stay empty.
    part.media_type = std::move(*media_type);
    GObjectPtr<GMimeContentType> type(g_mime_content_type_parse(nullptr, value->c_str()));
    if (type) read_params(g_mime_content_type_get_parameters(type.get()), part.params);
}

// For the boundary "abc", "--abc" opens a part and "--abc--" closes the last, both with optional
// blanks after them; "--abcd" is no delimiter. closing has a meaning only when the result is true.
bool is_delimiter(std::string_view line, std::string_view boundary, bool& closing) {
    line = without_line_break(line);
    if (!line.starts_with("--") || line.substr(2, boundary.size()) != boundary) return false;
    std::string_view rest = line.substr(2 + boundary.size());
    closing = rest.starts_with("--");
    if (closing) rest.remove_prefix(2);
    return std::all_of(rest.begin(), rest.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// The pieces between boundary lines; a missing closing line ends the last
// piece at the end of the body, and such a piece of nothing but line breaks
// is no part.
std::vector<std::string_view> split_multipart(std::string_view body, std::string_view boundary) {
    std::vector<std::string_view> pieces;
    // Stays empty until the first delimiter, so text before it belongs to no part.
    std::optional<std::size_t> start;
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t next = line_end(body, pos);
        bool closing = false;
        if (is_delimiter(body.substr(pos, next - pos), boundary, closing)) {
            if (start) {
                std::size_t end = pos;
                // The line break before a delimiter belongs to the delimiter.
                if (end > *start && body[end - 1] == '\n') --end;
                // In "--b\r\nHi\r\n--b--" the piece starts at 5 and the closing line at 9;
                // dropping the break moves the end to 7 and leaves "Hi". The comparison with start
                // keeps an empty piece from reaching back into the delimiter line.
                if (end > *start && body[end - 1] == '\r') --end;
                pieces.push_back(body.substr(*start, end - *start));
            }
            // Whatever follows the closing line is ignored.
            if (closing) return pieces;
            start = next;
        }
        pos = next;
    }
    if (!start) return pieces;
    std::string_view last = body.substr(std::min(*start, body.size()));
    if (last.find_first_not_of("\r\n") != std::string_view::npos) pieces.push_back(last);
    return pieces;
}

}  // namespace

bool MimePart::is_attachment_disposition() const {
    // A missing or unreadable header, or any other kind such as inline, is not an attachment.
    auto value = header("Content-Disposition");
    if (!value) return false;
    ensure_gmime();
    GObjectPtr<GMimeContentDisposition> disposition(g_mime_content_disposition_parse(nullptr, value->c_str()));
    const char* kind = disposition ? g_mime_content_disposition_get_disposition(disposition.get()) : nullptr;
    return kind != nullptr && ascii::iequals(kind, "attachment");
}

std::optional<std::string> MimePart::filename() const {
    if (auto value = header("Content-Disposition")) {
        ensure_gmime();
        GObjectPtr<GMimeContentDisposition> disposition(g_mime_content_disposition_parse(nullptr, value->c_str()));
        const char* name = disposition ? g_mime_content_disposition_get_parameter(disposition.get(), "filename") : nullptr;
        // The text belongs to the disposition object, so it is copied before that object goes.
        if (name != nullptr) return std::string(name);
    }
    auto name = params.find("name");
    if (name != params.end()) return name->second;
    return std::nullopt;
}

Result<std::string> MimePart::decoded() const {
    auto name = header("Content-Transfer-Encoding");
    GMimeContentEncoding encoding =
        name ? g_mime_content_encoding_from_string(std::string(trim_blanks(*name)).c_str()) : GMIME_CONTENT_ENCODING_DEFAULT;
    // Only these three encodings change the bytes. A missing, unknown or identity encoding returns
    // the body as it stands.
    if (encoding != GMIME_CONTENT_ENCODING_BASE64 && encoding != GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE &&
        encoding != GMIME_CONTENT_ENCODING_UUENCODE)
        return std::string(body);
    GMimeEncoding state;
    g_mime_encoding_init_decode(&state, encoding);
    // The length is an upper bound for the decoder's output; the string is cut to the bytes really
    // written afterwards.
    std::string out(g_mime_encoding_outlen(&state, body.size()), '\0');
    std::size_t written = g_mime_encoding_flush(&state, body.data(), body.size(), out.data());
    out.resize(written);
    return out;
}

Result<std::string> MimePart::text() const {
    auto bytes = decoded();
    if (!bytes) return bytes;
    auto charset = params.find("charset");
    // A text part that declares no charset is read as us-ascii.
    return decode_charset(*bytes, charset == params.end() ? "us-ascii" : charset->second);
}

Result<MimePart> parse_mime_part(std::string_view bytes, bool in_digest, int depth, std::size_t& counter) {
    // Depths 0 to 32 are allowed, and containers count as parts just as leaves do.
    if (depth > kMaxDepth || counter >= kMaxParts) return fail("MIME nesting or part limit exceeded");
    ++counter;
    ensure_gmime();
    MimePart part;
    part.headers = split_headers(bytes, part.body);
    read_content_type(part, in_digest);
    auto boundary = part.params.find("boundary");
    // Without a usable boundary a multipart stays a leaf. An attached message is a leaf too, its
    // inner structure left unparsed in body.
    if (!part.media_type.starts_with("multipart/") || boundary == part.params.end() || boundary->second.empty())
        return part;
    // The digest default applies to direct children only, as each level passes its own flag.
    bool digest = part.media_type == "multipart/digest";
    for (std::string_view piece : split_multipart(part.body, boundary->second)) {
        auto child = parse_mime_part(piece, digest, depth + 1, counter);
        // One failing child fails the whole message; no partial tree is returned.
        if (!child) return std::unexpected(child.error());
        part.children.push_back(std::move(*child));
    }
    return part;
}

}  // namespace quillery::mime
