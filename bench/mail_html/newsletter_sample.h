// The typical newsletter the benchmarks render: a centred card of articles,
// each a picture beside its text, about 1.6 KB of markup an article; and a
// shop's table of product cells.
#pragma once

#include <cstddef>
#include <string>

namespace quillery::bench {

// A centred card of 600 px on a grey page, the common newsletter frame.
inline const char* kHead = R"(<!DOCTYPE html><html><head><meta charset="utf-8"><style>
body { margin:0; background:#f2f3f5; } .card { background:#ffffff; border-radius:6px; }
h2 { font-size:20px; color:#222; margin:0 0 8px; } .meta { color:#888; font-size:12px; margin:0; }
.cta { color:#0b5cff; font-weight:bold; text-decoration:none; }
@media (max-width:600px) { .card { width:100% !important; } }
</style></head><body><div style="display:none;max-height:0;overflow:hidden">Preview text of this edition</div>
<table class="card" width="600" align="center" cellpadding="0" cellspacing="0">)";
inline const char* kTail = "</table><img src=\"https://t.example/o.gif\" width=1 height=1 alt=\"\"></body></html>";

// One article of a newsletter: about 1.6 KB of typical markup, a picture
// beside the text in a table of its own.
inline std::string article(int i) {
    const std::string n = std::to_string(i);
    return R"(<tr><td style="padding:20px 28px;border-bottom:1px solid #eeeeee">
<table width="100%" cellpadding="0" cellspacing="0"><tr>
<td width="160" valign="top"><a href="https://news.example.com/a/)" + n + R"("><img src="https://img.example.com/t/)" + n +
           R"(.jpg" width="160" height="100" alt="Story )" + n + R"(" style="display:block;border-radius:4px"></a></td>
<td valign="top" style="padding-left:16px;font-family:Helvetica,Arial,sans-serif">
<h2>Story number )" + n + R"(: what changed this week</h2>
<p style="font-size:14px;line-height:21px;color:#444;margin:0 0 10px">A short summary of the story with <b>bold words</b>,
an <a href="https://news.example.com/l/)" + n + R"(" style="color:#0b5cff">inline link</a> and enough text to wrap over a few
lines in a reading pane of ordinary width, the way editors write them.</p>
<p class="meta">5 min read <span style="padding:0 6px">&middot;</span> Topic )" + n + R"(</p>
<p style="margin:10px 0 0"><a class="cta" href="https://news.example.com/r/)" + n + R"(">Read more &rarr;</a></p>
</td></tr></table></td></tr>)";
}

inline std::string newsletter(std::size_t target_bytes) {
    std::string html = kHead;
    for (int i = 0; html.size() + 200 < target_bytes; ++i) html += article(i);
    return html + kTail;
}

// Rows of three product cells with inline styles, directly in the card:
// what shop newsletters send.
inline std::string table_heavy(std::size_t target_bytes) {
    std::string html = kHead;
    for (int row = 0; html.size() + 900 < target_bytes; ++row) {
        html += "<tr>";
        for (int cell = 0; cell < 3; ++cell) {
            const std::string n = std::to_string(row * 3 + cell);
            html += "<td width=\"33%\" align=\"center\" valign=\"top\" style=\"font-family:Arial,sans-serif;font-size:13px;"
                    "color:#333333;padding:12px 6px;border:1px solid #e5e5e5;background-color:#ffffff\">"
                    "<img src=\"https://shop.example/p/" + n + ".jpg\" width=\"150\" height=\"150\" alt=\"Product " + n +
                    "\"><br><b>Product " + n + "</b><br><span style=\"color:#c00;font-size:15px\">&euro; " + n +
                    ".99</span></td>";
        }
        html += "</tr>";
    }
    return html + kTail;
}

}  // namespace quillery::bench
