// Mail written to stall a renderer, generated on the spot: one paragraph
// without a single break opportunity, elements nested thousands deep, base
// characters under thousands of combining marks, and tag soup that never
// closes a tag. `eighths` scales each from 1/8 to 8/8 of its full size, and
// the full size keeps within the parser's limits (2 MiB, 20,000 nodes). And
// a plain mail exactly at those limits.
#pragma once

#include "mail_html/parse_mail_html.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillery::bench {

enum class HeavyMail { LongWord, DeepNesting, CombiningMarks, TagSoup };

inline constexpr std::array<HeavyMail, 4> kHeavyMails = {HeavyMail::LongWord, HeavyMail::DeepNesting,
                                                          HeavyMail::CombiningMarks, HeavyMail::TagSoup};

inline std::string_view heavy_mail_name(HeavyMail kind) {
    switch (kind) {
    case HeavyMail::LongWord: return "long-word";
    case HeavyMail::DeepNesting: return "deep-nesting";
    case HeavyMail::CombiningMarks: return "combining-marks";
    case HeavyMail::TagSoup: return "tag-soup";
    }
    return "";
}

namespace heavy_detail {

// 2 MiB of letters in one paragraph: nowhere to break a line.
inline std::string long_word(std::size_t bytes) {
    std::string html = "<p>";
    const std::size_t letters = bytes - 7;
    html.reserve(bytes);
    for (std::size_t i = 0; i < letters; ++i) html += static_cast<char>('a' + i % 26);
    return html + "</p>";
}

// 10,000 levels of boxes, quotes, inline styles and tables, with a few
// words every eighth level and every tag closed at the end.
inline std::string deep_nesting(std::size_t levels) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kLevels = {{
        {"<div style=\"padding:1px 2px;border-left:1px solid #ccd\">", "</div>"},
        {"<blockquote>", "</blockquote>"},
        {"<span style=\"color:#335\">", "</span>"},
        {"<table cellpadding=\"1\"><tr><td>", "</td></tr></table>"},
        {"<section>", "</section>"},
        {"<b>", "</b>"},
        {"<center>", "</center>"},
        {"<font size=\"3\">", "</font>"},
    }};
    std::string html = "<html><body>";
    for (std::size_t level = 0; level < levels; ++level) {
        html += kLevels[level % kLevels.size()].first;
        if (level % kLevels.size() == 0) html += "level " + std::to_string(level) + " ";
    }
    html += "the bottom";
    for (std::size_t level = levels; level-- > 0;) html += kLevels[level % kLevels.size()].second;
    return html + "</body></html>";
}

// Words whose letters carry 2,000 combining marks each.
inline std::string combining_marks(std::size_t bytes) {
    constexpr std::size_t kMarks = 2000;
    std::string html = "<p>";
    for (std::size_t word = 0; html.size() + 2 * kMarks + 8 < bytes; ++word) {
        html += static_cast<char>('a' + word % 26);
        for (std::size_t m = 0; m < kMarks; ++m) {
            const char32_t mark = 0x0300 + static_cast<char32_t>((word + m) % 0x70);
            html += static_cast<char>(0xC0 | (mark >> 6));
            html += static_cast<char>(0x80 | (mark & 0x3F));
        }
        html += ' ';
    }
    return html + "</p>";
}

// Tags opened and never closed, from a fixed seed: the same soup every run.
// Paragraphs, items and cells end one another; boxes, quotes and inline
// styles pile up; a few formatting tags the parser carries from paragraph
// to paragraph.
inline std::string tag_soup(std::size_t bytes) {
    static constexpr std::array<std::string_view, 18> kOpenings = {
        "<p>", "<p style=\"margin:4px 0;color:#333\">", "<li>", "<td>", "<tr><td style=\"padding:3px\">", "<dd>",
        "<div style=\"padding:2px 4px;border-left:1px solid #ccc\">", "<blockquote>", "<center>",
        "<span style=\"color:#a33\">", "<span style=\"background:#ffd\">", "<table cellpadding=\"2\"><tr><td>",
        "<ul><li>", "<h3>", "<br>", "<b>", "<font color=\"#336699\">",
        "<a href=\"https://soup.example/page\">"};
    static constexpr std::string_view kWords =
        "unclosed words keep going over the line while the tags pile up &amp; the parser mends what it can, ";
    std::uint32_t seed = 20240611u;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::string html;
    html.reserve(bytes);
    while (html.size() + 1200 < bytes) {
        html += kOpenings[next() % kOpenings.size()];
        for (std::uint32_t words = 1 + next() % 3; words > 0; --words) html += kWords;
    }
    return html;
}

}  // namespace heavy_detail

// Exactly the size limit, just under the node limit: long paragraphs.
inline std::string limit_document() {
    std::string html = "<html><body>";
    const std::string sentence = "Plain words of a very long message that goes on and on, ";
    const std::size_t paragraphs = (kMaxMailHtmlNodes - 200) / 4;  // p, text, b, text
    const std::size_t per_paragraph = (kMaxMailHtmlBytes - 64) / paragraphs;
    for (std::size_t p = 0; p < paragraphs; ++p) {
        std::string text;
        while (text.size() + sentence.size() + 60 < per_paragraph) text += sentence;
        html += "<p style=\"margin:0 0 8px\">" + text + "<b>end</b></p>";
    }
    html += "</body></html>";
    html.resize(kMaxMailHtmlBytes, ' ');
    return html;
}

// 1 to 8 eighths of the full size.
inline std::string heavy_mail(HeavyMail kind, int eighths) {
    const auto part = [eighths](std::size_t full) { return full * static_cast<std::size_t>(eighths) / 8; };
    switch (kind) {
    case HeavyMail::LongWord: return heavy_detail::long_word(part(2'097'152));
    case HeavyMail::DeepNesting: return heavy_detail::deep_nesting(part(10'000));
    case HeavyMail::CombiningMarks: return heavy_detail::combining_marks(part(1'048'576));
    case HeavyMail::TagSoup: return heavy_detail::tag_soup(part(1'048'576));
    }
    return {};
}

}  // namespace quillery::bench
