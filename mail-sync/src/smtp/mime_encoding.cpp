/*
 * Turns text and bytes into forms fit for a mail's headers and bodies. For a body part,
 * choose_transfer_encoding picks the encoding and encode_body writes it; both must get the same
 * content, and an attachment in the first is `text` false in the second, since the 7bit choice
 * rests on what encode_body will then do. The header functions try a plain form first and fall
 * back to an encoded one where characters or length demand it. No state is kept between calls.
 */
#include "smtp/mime_encoding.h"

#include <openssl/evp.h>

#include <fmt/core.h>

namespace quillery::smtp {
namespace {

constexpr std::size_t kMaxSevenBitLine = 75;
// 52 characters of base64: an encoded word stays within the 78 bytes of a
// line even right after "Subject: ".
constexpr std::size_t kEncodedWordBytes = 39;
constexpr std::size_t kFoldColumn = 78;
// "From: ", the longest start of a line a mailbox is written after.
constexpr std::size_t kLongestFieldStart = 6;
constexpr std::size_t kFilenamePiece = 60;

bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Every piece gets a CRLF, the last too: 100 characters at width 76 give lines of 76 and 24. A
// width of zero would never end.
std::string wrap(std::string_view text, std::size_t width) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); i += width) {
        out.append(text.substr(i, width));
        out.append("\r\n");
    }
    return out;
}

std::string normalise_line_breaks(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            out.append("\r\n");
            // Takes the LF of a pair along with its CR, or "a\r\nb" would gain an empty line.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out.append("\r\n");
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Without `text`, CR and LF are escaped as =0D and =0A, so the breaks written are soft ones, which
// decoding removes, and the closing CRLF.
std::string quoted_printable(std::string_view content, bool text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t column = 0;
    auto put = [&](std::string_view piece) {
        // 75 leaves room for the "=" of a soft break in a line of 76. An escape arrives as one
        // piece, so =C3 at column 73 moves whole to the next line.
        if (column + piece.size() > 75) {
            out.append("=\r\n");
            column = 0;
        }
        out.append(piece);
        column += piece.size();
    };
    for (std::size_t i = 0; i < content.size(); ++i) {
        auto byte = static_cast<unsigned char>(content[i]);
        if (text && (byte == '\r' || byte == '\n')) {
            if (byte == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
            out.append("\r\n");
            column = 0;
            continue;
        }
        bool line_end_follows = i + 1 == content.size() || content[i + 1] == '\r' || content[i + 1] == '\n';
        // A blank at the end of a line may be stripped in transit, so it is escaped there. In
        // attachment data one before CR or LF may stay, as the break itself becomes an escape and
        // the line goes on.
        bool literal = (byte >= 33 && byte <= 126 && byte != '=') ||
                       ((byte == ' ' || byte == '\t') && !(text && line_end_follows) && i + 1 != content.size());
        if (literal) {
            char c = static_cast<char>(byte);
            put(std::string_view(&c, 1));
        } else {
            char escaped[3] = {'=', hex[byte >> 4], hex[byte & 15]};
            put(std::string_view(escaped, 3));
        }
    }
    if (!out.ends_with("\r\n")) out.append("\r\n");
    return out;
}

std::string encoded_words(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        // Each word must decode by itself, so no cut may fall inside a character. Of 30 two-byte
        // characters the first word could take 39 bytes, but the byte at 39 continues a character:
        // `end` steps back to 38 and the second word takes the other 22.
        std::size_t end = std::min(text.size(), start + kEncodedWordBytes);
        while (end < text.size() && end > start + 1 && is_utf8_continuation(text[end])) --end;
        if (!out.empty()) out.append("\r\n ");
        out.append("=?utf-8?b?").append(base64(text.substr(start, end - start))).append("?=");
        start = end;
    }
    return out;
}

std::size_t longest_line(std::string_view text) {
    std::size_t longest = 0;
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = std::min(text.find("\r\n", start), text.size());
        longest = std::max(longest, end - start);
        start = end + 2;
    }
    return longest;
}

// Whether a name may stand without quotes. The dot is not in the set, so "J. Doe" gets quoted, and
// a blank at either edge would be lost outside quotes.
bool is_atom_text(std::string_view text) {
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                  std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
        if (!ok) return false;
    }
    return !text.empty() && text.front() != ' ' && text.back() != ' ';
}

std::string quoted_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace

std::string_view transfer_encoding_name(TransferEncoding encoding) {
    switch (encoding) {
        case TransferEncoding::seven_bit: return "7bit";
        case TransferEncoding::quoted_printable: return "quoted-printable";
        case TransferEncoding::base64: return "base64";
    }
    return "base64";
}

// Bytes from 0x80 up fail whether char is signed or not: as negative values they lie below 0x20,
// as positive ones above 0x7E. CR and LF fail too, while empty text passes.
bool is_printable_ascii(std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

TransferEncoding choose_transfer_encoding(std::string_view content, bool attachment) {
    bool ascii = true;
    std::size_t outside = 0;
    std::size_t line = 0;
    std::size_t longest = 0;
    for (char c : content) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) ascii = false;
        if (byte == '\n' || byte == '\r') {
            line = 0;
        } else {
            longest = std::max(longest, ++line);
        }
        bool printable = (byte >= 0x20 && byte <= 0x7E) || byte == '\t';
        if (!printable) ++outside;
        if (byte == 0) ascii = false;
    }
    if (attachment && !ascii) return TransferEncoding::base64;
    if (ascii && longest <= kMaxSevenBitLine) {
        // Bytes are kept exactly in attachments: 7bit only when every line ends in CRLF.
        bool bare_breaks = false;
        for (std::size_t i = 0; i < content.size() && attachment; ++i) {
            if (content[i] == '\r' && (i + 1 == content.size() || content[i + 1] != '\n')) bare_breaks = true;
            if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) bare_breaks = true;
        }
        // An attachment must also end in CRLF, since encode_body would otherwise append one and
        // change its bytes. Text needs no such check, as its breaks are normalised there.
        if (!bare_breaks && (!attachment || content.empty() || content.ends_with("\r\n"))) return TransferEncoding::seven_bit;
    }
    // Two bytes outside among six give quoted-printable, as 2 * 3 is not more than 6; two among
    // five give base64.
    return outside * 3 > content.size() ? TransferEncoding::base64 : TransferEncoding::quoted_printable;
}

std::string encode_body(std::string_view content, TransferEncoding encoding, bool text) {
    switch (encoding) {
        case TransferEncoding::seven_bit: {
            std::string out = text ? normalise_line_breaks(content) : std::string(content);
            if (!out.empty() && !out.ends_with("\r\n")) out.append("\r\n");
            return out;
        }
        case TransferEncoding::quoted_printable: return quoted_printable(content, text);
        case TransferEncoding::base64:
            // Text is normalised before encoding because base64 carries line breaks as plain data.
            return wrap(base64(text ? normalise_line_breaks(content) : std::string(content)), 76);
    }
    return {};
}

std::string base64(std::string_view bytes) {
    // Each started group of three bytes takes four characters, so 4 bytes give 8. EVP_EncodeBlock
    // also writes a NUL behind them, which lands on the terminator the string keeps past its size.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) return {};
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::string fold_at_blanks(std::string_view text, std::size_t column) {
    std::string out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t space = text.find(' ', start + 1);
        std::string_view word = text.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start);
        // The break goes before the blank that opens the word, so removing the CRLFs gives back
        // the exact text. With 69 columns used, " recipient" would reach 79 and starts a new line.
        if (!out.empty() && column + word.size() > kFoldColumn && word.starts_with(' ')) {
            out.append("\r\n");
            column = 0;
        }
        out.append(word);
        column += word.size();
        if (space == std::string_view::npos) break;
        start = space;
    }
    return out;
}

std::string text_header(std::string_view name, std::string_view text) {
    const std::string prefix = fmt::format("{}: ", name);
    // Readers decode "=?" words wherever they stand, so such text is
    // encoded, as is text with a word too long for a line.
    if (is_printable_ascii(text) && text.find("=?") == std::string_view::npos) {
        std::string field = prefix + fold_at_blanks(text, prefix.size());
        // A single word cannot be folded: after "Subject: " one of 69 characters just fits, one of
        // 70 goes on to encoded words.
        if (longest_line(field) <= kFoldColumn) return field + "\r\n";
    }
    return prefix + encoded_words(text) + "\r\n";
}

std::string name_and_address(std::string_view name, std::string_view address) {
    // Readers decode "=?" words in a name as in any header text, and a name
    // that fills a line is split: both go out as encoded words, as does
    // non-ASCII text.
    const bool plain = is_printable_ascii(name) && name.find("=?") == std::string_view::npos;
    std::string written = !plain ? std::string() : is_atom_text(name) ? std::string(name) : quoted_string(name);
    if (!plain || kLongestFieldStart + written.size() > kFoldColumn) written = encoded_words(name);
    // The address follows on the name's last line where that line, and the
    // comma of a list, still fit.
    const std::size_t break_at = written.rfind('\n');
    const std::size_t last_line = break_at == std::string::npos ? written.size() : written.size() - break_at - 1;
    // The 4 are the blank, both angle brackets and the comma. A name of 20 fits with an address of
    // 48, which makes 78, but not with one of 49.
    const bool fits = kLongestFieldStart + last_line + address.size() + 4 <= kFoldColumn;
    return fmt::format("{}{}<{}>", written, fits ? " " : "\r\n ", address);
}

std::string filename_parameter(std::string_view name) {
    if (is_printable_ascii(name)) {
        if (name.size() <= kFilenamePiece) return "filename=" + quoted_string(name);
        std::string out;
        // Cut first and quoted afterwards, so a backslash stays with the character it escapes. A
        // name of 130 characters gives pieces of 60, 60 and 10.
        for (std::size_t i = 0, n = 0; i < name.size(); i += kFilenamePiece, ++n)
            out += fmt::format("{}filename*{}={}", n == 0 ? "" : ";\r\n ", n, quoted_string(name.substr(i, kFilenamePiece)));
        return out;
    }
    std::string encoded;
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        // The characters *, ' and % have a meaning of their own in this form, so they are escaped
        // like non-ASCII bytes.
        bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                     std::string_view("!#$&+-.^_`|~").find(c) != std::string_view::npos;
        encoded += plain ? std::string(1, c) : fmt::format("%{:02X}", byte);
    }
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < encoded.size(); ++n) {
        std::size_t end = std::min(encoded.size(), i + kFilenamePiece);
        // Never split a %XX escape.
        if (end < encoded.size()) {
            // A literal % was written as %25, so each % here starts an escape of three. One at 59
            // moves a cut at 60 back to 59, one at 58 moves it to 58; the loop still advances.
            if (encoded[end - 1] == '%') end -= 1;
            else if (end >= 2 && encoded[end - 2] == '%') end -= 2;
        }
        // The charset label stands in the first piece alone, while the `*` before "=" marks each
        // piece as percent-encoded.
        out += fmt::format("{}filename*{}*={}{}", n == 0 ? "" : ";\r\n ", n, n == 0 ? "utf-8''" : "",
                           encoded.substr(i, end - i));
        i = end;
    }
    return out;
}

}  // namespace quillery::smtp
