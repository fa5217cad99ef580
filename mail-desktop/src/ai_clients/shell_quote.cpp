/*
 * Builds single-quoted shell arguments, rewriting the quotes inside a text so that none of them
 * ends the argument early. The platform's form is chosen at compile time.
 */
#include "ai_clients/shell_quote.h"

namespace quillery {

namespace {

// With the POSIX replacement, `it's` becomes `'it'\''s'`: close, escaped quote, reopen.
std::string single_quoted(std::string_view text, std::string_view quote_inside) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += quote_inside;
        else
            out += c;
    }
    return out + "'";
}

}  // namespace

std::string posix_shell_quoted(std::string_view text) { return single_quoted(text, "'\\''"); }

std::string powershell_quoted(std::string_view text) {
    // PowerShell also closes a single-quoted string at the typographic quotes.
    std::string out = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        if (text[i] == '\'') {
            out += "''";
        } else if (rest.starts_with("\xE2\x80\x98") || rest.starts_with("\xE2\x80\x99") ||
                   rest.starts_with("\xE2\x80\x9A") || rest.starts_with("\xE2\x80\x9B")) {
            // Each of these quotes takes three bytes in UTF-8, so all three are doubled, and `i +=
            // 2` with the loop's own step moves past them.
            out += std::string(rest.substr(0, 3)) + std::string(rest.substr(0, 3));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out + "'";
}

std::string terminal_quoted(std::string_view text) {
#ifdef _WIN32
    return powershell_quoted(text);
#else
    return posix_shell_quoted(text);
#endif
}

}  // namespace quillery
