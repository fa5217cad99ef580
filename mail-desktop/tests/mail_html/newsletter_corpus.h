// Mail shaped like what arrives in real inboxes, written for these tests:
// table layouts inside tables, media queries, inline styles, spacer images,
// hidden preheaders and tracking pixels.
#pragma once

#include <string>
#include <vector>

namespace quillery::testing {

struct CorpusMail {
    std::string name;
    std::string html;
    std::string visible;  // a text that must be shown
    std::string hidden;   // a text that must never be shown
};

inline std::string spacer_gif() {
    // A 1 x 1 transparent GIF, the classic spacer.
    return "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
}

inline std::vector<CorpusMail> newsletter_corpus() {
    std::vector<CorpusMail> corpus;
    corpus.push_back({"newsletter", R"(<!DOCTYPE html><html><head><meta charset="utf-8"><title>Weekly</title>
<style type="text/css">
  body { margin:0; padding:0; background:#f4f4f7; }
  .wrapper { width:100%; background:#f4f4f7; }
  .container { width:600px; background:#ffffff; border-radius:8px; }
  h1 { color:#1a1a2e; font-size:26px; margin:0 0 12px 0; }
  .lead { color:#51545e; font-size:16px; line-height:24px; }
  .button a { background:#3869d4; color:#ffffff !important; padding:10px 18px; border-radius:4px; text-decoration:none; display:inline-block; }
  .footer td { color:#a8aaaf; font-size:12px; }
  @media only screen and (max-width: 600px) { .container { width:100% !important; } }
  a:hover { color: red; }
</style></head>
<body>
<div style="display:none;max-height:0;overflow:hidden">Preheader secret text shown in inbox lists only</div>
<table class="wrapper" width="100%" cellpadding="0" cellspacing="0" role="presentation"><tr><td align="center">
  <table class="container" width="600" cellpadding="0" cellspacing="0" role="presentation">
    <tr><td style="padding:24px 32px"><img src="https://cdn.example.com/logo.png" width="120" height="36" alt="Example Co"></td></tr>
    <tr><td style="padding:0 32px">
      <h1>Your week in review</h1>
      <p class="lead">Here is what happened in your workspace this week. Three projects moved forward and two new people joined.</p>
      <table width="100%" cellpadding="0" cellspacing="0"><tr>
        <td width="50%" valign="top" style="padding-right:8px"><h3 style="margin:0">Projects</h3><p>Launch plan reached <b>80%</b>.</p></td>
        <td width="50%" valign="top" style="padding-left:8px"><h3 style="margin:0">People</h3><p>Welcome <i>Ada</i> and <i>Linus</i>.</p></td>
      </tr></table>
      <table class="button" cellpadding="0" cellspacing="0" align="center"><tr><td><a href="https://app.example.com/review">Open the review</a></td></tr></table>
      <ul><li>Read the <a href="https://example.com/notes">release notes</a></li><li>Reply to this mail</li></ul>
    </td></tr>
    <tr><td><img src=")" + spacer_gif() + R"(" width="1" height="20" alt=""></td></tr>
    <tr class="footer"><td align="center" style="padding:16px">Example Co, 1 Main Street &middot; <a href="https://example.com/unsubscribe">Unsubscribe</a></td></tr>
  </table>
</td></tr></table>
<img src="https://track.example.com/open.gif?u=123" width="1" height="1" alt="" style="display:block">
</body></html>)",
                      "Your week in review", "Preheader secret"});

    corpus.push_back({"notification", R"(<html><body style="font-family:Arial, sans-serif;color:#333">
<span style="color:transparent;display:none;opacity:0;font-size:1px">hidden preview of the notification</span>
<table cellpadding="0" cellspacing="0" border="0" width="100%"><tr><td>
<p style="font-size:15px">Hi Sam,</p>
<p style="font-size:15px"><strong>Jordan</strong> commented on <a href="https://tracker.example.com/issue/42">Issue #42</a>:</p>
<blockquote style="margin:0 0 0 8px;border-left:3px solid #dfe2e5;padding-left:12px;color:#6a737d">Looks good to me, merging after the build passes.</blockquote>
<p style="font-size:12px;color:#999">You receive this because you are subscribed. <a href="https://tracker.example.com/settings">Manage notifications</a></p>
</td></tr></table>
<img width="0" height="0" src="https://tracker.example.com/pixel/abc" alt="">
</body></html>)",
                      "Looks good to me", "hidden preview"});

    corpus.push_back({"receipt", R"(<html><body bgcolor="#ffffff">
<center><table width="480" cellpadding="6" cellspacing="0" border="1" style="border-collapse:collapse">
<tr><th align="left">Item</th><th>Qty</th><th align="right">Price</th></tr>
<tr><td>Paper notebook, A5, dotted</td><td align="center">2</td><td align="right">&euro; 9.80</td></tr>
<tr><td>Fountain pen ink, blue-black</td><td align="center">1</td><td align="right">&euro; 7.50</td></tr>
<tr><td colspan="2" align="right"><b>Total</b></td><td align="right"><b>&euro; 17.30</b></td></tr>
</table></center>
<p style="font-size:0;line-height:0">&zwnj;&nbsp;zero sized text</p>
<hr style="border:0;border-top:1px solid #ddd">
<p style="text-align:center;font-size:11px;color:#888">Questions? Write to <a href="mailto:help@shop.example">help@shop.example</a></p>
</body></html>)",
                      "Fountain pen ink", "zero sized text"});
    return corpus;
}

}  // namespace quillery::testing
