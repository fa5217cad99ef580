// Readable plain text out of HTML mail bodies. Never fails: any text, HTML
// or not, gives a result.
#pragma once

#include <string>
#include <string_view>

namespace quillery {

// Style, script, head and title elements removed; br tags and the ends of
// block elements turned into line feeds; other tags dropped; character
// references decoded; white space folded; the result trimmed.
std::string html_to_text(std::string_view html);

// Numeric references (decimal, and hexadecimal with a small "x") and the
// built-in named entities replaced in one pass; anything else kept as written.
std::string decode_html_entities(std::string_view text);

// True when the text holds an opening tag of one of the common body elements.
bool looks_like_html(std::string_view text);

}  // namespace quillery
