// Sign-in links (magic links, "sign in" and "confirm" buttons, password
// resets) and the access scan that feeds the banner with codes and links.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "access/access_input.h"

namespace quillery {

// The best-scoring web link of the message that reads as a sign-in link.
std::optional<std::string> find_sign_in_link(const AccessInput& input, bool subject_has_sign_in_keyword);

// The code and, when there is a code or the subject speaks of signing in,
// the sign-in link; none when the message offers neither.
std::optional<AccessMatch> access_matches(std::string_view subject, std::optional<std::string_view> text_body,
                                          std::optional<std::string_view> html_body);

// The lower-case host under which the match's link is shown, without
// leading "www.". It is read from the same parse that admits a link as a
// sign-in link, so a shown host is always the host the link opens.
std::optional<std::string> link_host(const AccessMatch& match);

}  // namespace quillery
