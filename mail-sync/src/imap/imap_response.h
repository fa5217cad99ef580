// The IMAP client's view of what a server sends: one response (an untagged
// line, a continuation or the tagged completion) with its literals, and the
// tokens it parses into.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ascii.h"
#include "core/error.h"

namespace quillery::imap {

// One response as read: the text of all its lines (literal markers "{n}"
// and their line ends included) and the literal payloads in order.
struct ImapResponse {
    std::string text;
    std::vector<std::string> literals;

    bool is_untagged() const { return text.starts_with("* "); }
    bool is_continuation() const { return text.starts_with("+"); }
    // The text without its final line end.
    std::string_view trimmed() const;
};

struct ImapToken {
    enum class Kind { atom, string, list, nil };
    Kind kind = Kind::atom;
    std::string text;              // atom or string bytes
    std::vector<ImapToken> items;  // list members

    bool is_atom(std::string_view name) const;  // ASCII case-insensitive
    bool is_number() const;
    std::optional<std::uint64_t> number() const;
};

// Parses the whole response into tokens: atoms (a bracketed section such as
// BODY[HEADER] stays inside its atom), quoted strings, literals, NIL and lists.
Result<std::vector<ImapToken>> tokenize(const ImapResponse& response);

// IMAP keywords compare case-insensitively in ASCII.
using ascii::iequals;

// The IMAP quoted form of a text: backslashes doubled, then double quotes
// escaped, inside double quotes. CR or LF are refused.
Result<std::string> quote(std::string_view text);

// Parses "* <n> <NAME>" (EXISTS, EXPUNGE, FETCH ...): the number and the name.
struct NumberedResponse {
    std::uint64_t number = 0;
    std::string name;
};
std::optional<NumberedResponse> numbered(const ImapResponse& response);

}  // namespace quillery::imap
