// Random tag soup from a fixed seed: the same documents on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quillery::testing {

// Calls to next_document continue one number sequence, so a document depends on how many were made
// before it, and a new object starts the series again.
class TagSoup {
public:
    std::string next_document() {
        std::string html;
        const std::uint32_t length = 20 + next() % 300;
        for (std::uint32_t i = 0; i < length; ++i) html += pieces_[next() % pieces_.size()];
        return html;
    }

private:
    std::uint32_t next() {
        // Unsigned arithmetic wraps modulo 2^32. The shift then drops the low 8 bits, which repeat
        // in short cycles in this kind of generator.
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }

    std::uint32_t seed_ = 12345;
    // Pieces are picked by index, so adding or moving one changes the documents. The bytes e2 80
    // begin a three-byte UTF-8 character and leave it incomplete.
    std::vector<std::string> pieces_ = {
        "<table>", "</table>", "<tr>", "<td colspan=3>", "</td>", "<th>", "<ul>", "<ol start=-5>", "<li value=x>", "</ul>",
        "<p>", "</p>", "<div style='display:inline-block;padding:2px;background:#fee'>", "</div>", "<span style='font:bold 9px x'>",
        "</span>", "<a href='https://x.example/'>", "</a>", "<img src='cid:a' alt=i>", "<img src='//h/x.png' width=50%>",
        "<br>", "<hr style='border:2px dotted red'>", "<blockquote>", "</blockquote>", "<pre>", "</pre>", "text ", "\xe2\x80",
        "<style>p { color: red } td > * { margin: 0 auto }</style>", "<center>", "<font size=+9>", "&amp;", "<!-- c -->",
        "<b>", "</i>", "<table align=right width=100>", "<caption>", "<tbody>", "<h1 style='margin:-5px'>", "\t\n  "};
};

}  // namespace quillery::testing
