// ASCII-only case operations, for protocol keywords, header names, labels
// and other machine texts. User text goes through core/unicode.h instead.
#pragma once

#include <string>
#include <string_view>

namespace quillery::ascii {

char to_lower(char c);
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);
// Equal when A-Z and a-z are taken as the same letters.
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view text, std::string_view prefix);

}  // namespace quillery::ascii
