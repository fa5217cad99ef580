// The Unicode character properties and case mapping the text analysis relies
// on, through ICU.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

bool is_white_space(char32_t c);   // White_Space property
bool is_alphabetic(char32_t c);    // Alphabetic property
bool is_alphanumeric(char32_t c);  // Alphabetic or Numeric (Nd, Nl, No)
bool is_numeric(char32_t c);       // general category Nd, Nl or No

std::string_view trim_white_space(std::string_view text);
// Full Unicode lower-case mapping (final sigma included), locale-neutral.
std::string lower_case(std::string_view text);

}  // namespace quillery
