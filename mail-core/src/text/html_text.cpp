/*
 * Converts HTML to plain text by a fixed sequence of pattern replacements rather than by parsing.
 * html_to_text removes whole elements first, then turns breaks and block ends into line feeds,
 * strips the other tags, decodes references and folds the blanks; each step works on the output of
 * the one before, so their order matters. decode_html_entities can also be used alone, and
 * looks_like_html lets a caller decide whether to convert. The patterns are compiled once, on
 * first use, and then shared.
 */
#include "text/html_text.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "text/patterns.h"

#include <array>
#include <charconv>
#include <string>

namespace quillery {
namespace {

std::string element_removal(std::string_view name) {
    // The lazy .*? ends at the first closing tag, so text between two style elements survives; the
    // s flag lets the content span lines.
    return "(?is)<" + std::string(name) + "[^>]*>.*?</" + std::string(name) + ">";
}

struct HtmlPatterns {
    RE2 style{element_removal("style")};
    RE2 script{element_removal("script")};
    RE2 head{element_removal("head")};
    RE2 title{element_removal("title")};
    RE2 line_break{"(?i)<br[" + std::string(kWhiteSpaceClass) + "]*/?>"};
    RE2 block_end{"(?i)</(p|div|tr|li|h[1-6]|blockquote|table)>"};
    RE2 any_tag{"<[^>]+>"};
    // Without the m flag, $ matches just the end of the text, so this removes a tag cut off where
    // the body ends.
    RE2 unclosed_tag{"<[^>]*$"};
    RE2 blank_run{"[ \\t\\x{A0}]+"};
    RE2 line_feed_spaces{" *\\n *"};
    RE2 line_feed_run{"\\n{3,}"};
};

const HtmlPatterns& html_patterns() {
    static const HtmlPatterns patterns;
    return patterns;
}

const RE2& entity_pattern() {
    static const RE2 pattern("&(#x[0-9a-fA-F]+|#" + std::string(kDigitClass) + "+|[A-Za-z]+);");
    return pattern;
}

const RE2& sniff_pattern() {
    // The character after the name must end it, so "<p>" and "<br/>" match but "<pre>" does not.
    static const RE2 pattern("(?i)<(html|body|div|p|table|span|br|style)[" +
                             std::string(kWhiteSpaceClass) + ">/]");
    return pattern;
}

struct NamedEntity {
    std::string_view name;
    std::string_view text;
};

constexpr std::array<NamedEntity, 24> kNamedEntities{{
    {"nbsp", " "},         {"lt", "<"},           {"gt", ">"},          {"quot", "\""},
    {"apos", "'"},         {"agrave", "\u00E0"},  {"egrave", "\u00E8"}, {"eacute", "\u00E9"},
    {"igrave", "\u00EC"},  {"ograve", "\u00F2"},  {"ugrave", "\u00F9"}, {"Agrave", "\u00C0"},
    {"Egrave", "\u00C8"},  {"Eacute", "\u00C9"},  {"euro", "\u20AC"},   {"rsquo", "\u2019"},
    {"lsquo", "\u2018"},   {"ldquo", "\u201C"},   {"rdquo", "\u201D"},  {"hellip", "\u2026"},
    {"ndash", "\u2013"},   {"mdash", "\u2014"},   {"copy", "\u00A9"},   {"amp", "&"},
}};

bool is_scalar_value(std::uint64_t value) {
    // Surrogates, D800 to DFFF, are no characters of their own and have no valid UTF-8 form.
    return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

// Digits of one base, all ASCII, with no sign; fits in 32 bits.
bool parse_u32(std::string_view digits, int base, std::uint32_t& value) {
    if (digits.empty()) {
        return false;
    }
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // The whole string must be consumed. The entity pattern also admits non-ASCII digits, which
    // from_chars stops at, and a number above 32 bits sets the error; both leave the reference as
    // written.
    return error == std::errc() && end == digits.data() + digits.size();
}

// The decoded text of a reference body, or false to keep the match as written.
bool decode_reference(std::string_view body, std::string& out) {
    std::uint32_t value = 0;
    if (body.starts_with("#x")) {
        if (parse_u32(body.substr(2), 16, value) && is_scalar_value(value)) {
            append_utf8(out, value);
            return true;
        }
        return false;
    }
    if (body.starts_with("#")) {
        if (parse_u32(body.substr(1), 10, value) && is_scalar_value(value)) {
            append_utf8(out, value);
            return true;
        }
        return false;
    }
    for (const auto& entity : kNamedEntities) {
        // Case matters, since "agrave" and "Agrave" are different letters.
        if (entity.name == body) {
            out.append(entity.text);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string decode_html_entities(std::string_view text) {
    const RE2& pattern = entity_pattern();
    std::string out;
    out.reserve(text.size());
    const re2::StringPiece input(text.data(), text.size());
    re2::StringPiece groups[2];
    std::size_t pos = 0;
    while (pos < text.size() && pattern.Match(input, pos, text.size(), RE2::UNANCHORED, groups, 2)) {
        // The groups are views into text, so subtracting pointers gives the offset of the match.
        auto start = static_cast<std::size_t>(groups[0].data() - text.data());
        out.append(text.substr(pos, start - pos));
        std::string_view body(groups[1].data(), groups[1].size());
        if (!decode_reference(body, out)) {
            out.append(groups[0].data(), groups[0].size());
        }
        // Continues behind the match in the input, so decoded output is not read again: "&amp;lt;"
        // gives "&lt;", not "<".
        pos = start + groups[0].size();
    }
    out.append(text.substr(pos));
    return out;
}

bool looks_like_html(std::string_view text) {
    return RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), sniff_pattern());
}

std::string html_to_text(std::string_view html) {
    const HtmlPatterns& p = html_patterns();
    // The patterns match characters, not stray bytes: a malformed byte inside
    // a tag would otherwise keep the tag in the text.
    std::string text = utf8_well_formed(html);
    // Must run before the tags are stripped, or the CSS, script code and title would stay behind
    // as text.
    for (const RE2* element : {&p.style, &p.script, &p.head, &p.title}) {
        text = replace_all(*element, text, "");
    }
    text = replace_all(p.line_break, text, "\n");
    text = replace_all(p.block_end, text, "\n");
    text = replace_all(p.any_tag, text, "");
    text = replace_all(p.unclosed_tag, text, "");
    // Decoded after tag removal, so "&lt;b&gt;" ends up as the visible text "<b>" instead of being
    // dropped as a tag.
    text = decode_html_entities(text);
    // Follows decoding so that a non-breaking space written as "&#160;" is folded too. It also
    // turns tabs into spaces, the one blank the next pattern looks for.
    text = replace_all(p.blank_run, text, " ");
    text = replace_all(p.line_feed_spaces, text, "\n");
    // Needs the spaces around line feeds gone: "\n \n \n" is "\n\n\n" by now and shrinks to one
    // empty line.
    text = replace_all(p.line_feed_run, text, "\n\n");
    return std::string(unicode::trim(text));
}

}  // namespace quillery
