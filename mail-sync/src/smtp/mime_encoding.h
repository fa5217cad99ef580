// The encodings the outgoing message builder writes: RFC 2047 encoded words,
// RFC 2231 file-name parameters, base64 and quoted-printable bodies, and the
// transfer-encoding choice.
#pragma once

#include <string>
#include <string_view>

namespace quillery::smtp {

enum class TransferEncoding { seven_bit, quoted_printable, base64 };

std::string_view transfer_encoding_name(TransferEncoding encoding);

// 7bit for ASCII with lines of at most 75 characters; otherwise base64 when
// more than a third of the bytes lie outside printable ASCII (line breaks
// count as outside, tab as printable), else quoted-printable. Attachment data
// holding any byte of 0x80 or above is always base64.
TransferEncoding choose_transfer_encoding(std::string_view content, bool attachment);

// The content written in the encoding, lines ending in CRLF. Text has its line
// breaks turned into CRLF; attachment bytes are kept exactly.
std::string encode_body(std::string_view content, TransferEncoding encoding, bool text);

// Text folded before blanks, the first line starting at `column`, so that
// lines stay within 78 bytes where the words allow.
std::string fold_at_blanks(std::string_view text, std::size_t column);

// "Name: text" and its CRLF: the text folded at blanks when it is printable
// ASCII holding no "=?" and every line fits 78 bytes; else UTF-8 base64
// encoded words, one per line.
std::string text_header(std::string_view name, std::string_view text);

// "name <address>": the name as an atom phrase or a quoted string, else
// (non-ASCII, holding "=?", or longer than a line) as encoded words; the
// address on a line of its own when the name's last line cannot hold it.
std::string name_and_address(std::string_view name, std::string_view address);

// `filename="..."`, RFC 2231 continuations for long ASCII names, or the
// percent-encoded UTF-8 form in numbered pieces.
std::string filename_parameter(std::string_view name);

std::string base64(std::string_view bytes);

bool is_printable_ascii(std::string_view text);

}  // namespace quillery::smtp
