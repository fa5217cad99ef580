// The access scan's record and its prepared input: what a fresh message
// offers the banner (a one-time code, a sign-in link or both), and the
// subject and bodies cut to the sizes the scan looks at.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

struct AccessMatch {
    std::optional<std::string> code;          // ASCII digits, or the letter-and-digit code
    std::optional<std::string> matched_text;  // the code as written in the mail
    std::optional<std::string> link;

    bool operator==(const AccessMatch&) const = default;
};

struct AccessInput {
    std::string subject;              // at most 4096 bytes
    std::string body;                 // plain text, at most 6000 characters
    std::optional<std::string> html;  // at most 128 KiB

    bool operator==(const AccessInput&) const = default;
};

AccessInput prepare_access_input(std::string_view subject, std::optional<std::string_view> text_body,
                                 std::optional<std::string_view> html_body);

// The body's lines: split at LF, a CR before the LF dropped, no empty line
// after a final LF.
std::vector<std::string_view> access_body_lines(std::string_view body);

}  // namespace quillery
