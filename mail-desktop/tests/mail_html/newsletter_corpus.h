// Mail shaped like what arrives in real inboxes, written for these tests:
// table layouts inside tables, media queries, inline styles, spacer images,
// hidden preheaders and tracking pixels.
#pragma once

#include <string>
#include <vector>

namespace quillery::testing {

// Builds seven complete mails as HTML text, each paired with what a test can hold the rendered
// result against: a text to find, a text that must be missing, a declared width and part of a
// pixel's address. newsletter_corpus() fills the entries by position and returns them by value in
// a fixed order, so callers share no state and may change their copy. Nothing here checks an entry
// against its HTML, so the two must be kept in step by hand.
struct CorpusMail {
    // A short label, different for each of the seven, fit for telling which mail a failure came
    // from. It need not occur in the HTML: receipt does not appear in its own mail.
    std::string name;
    // Kept in plain ASCII. Characters beyond it are written as entities, such as the euro sign and
    // the middle dot, so decoding them is left to the parser and the encoding this header is
    // compiled with does not matter.
    std::string html;
    // Stands in the HTML as one unbroken stretch, with no tag or entity inside, so a plain search
    // can find it. "reached 80%" in the newsletter would not do, as the number is in bold and so
    // in a separate element. "Canvas sneakers" is both a cell's text and the alt text of a
    // picture, so a match may come from either.
    std::string visible;  // a text that must be shown
    // Must not occur in the shown part of the same mail, or a correct rendering would fail. None
    // is empty, which matters because an empty string is found in any text. The mails hide it in
    // different ways: display:none inline or through a class, font-size:0, visibility:hidden, and
    // max-height:0 with overflow:hidden. A renderer that knew only display:none would show some of
    // them.
    std::string hidden;   // a text that must never be shown
    // In CSS pixels. Newsletter, receipt, promotion and security take it from the width attribute
    // of a table, digest from a max-width in its style sheet. A width of 100% depends on the
    // window and does not count, so notification has 0; so does office-reply, whose only page size
    // is in an @page rule, which is for print.
    float width = 0;      // the width the mail's layout declares for its content, 0 when none
    // Long enough to match the pixel and nothing else. In security the host also serves the shield
    // picture, and 7f3a also ends the review link, so the part is /o/7f3a; newsletter and
    // promotion have a separate host for the pixel, so the host is enough. Test for empty before
    // searching, since an empty part is found in any address.
    std::string pixel;    // a part of the address of its tracking pixel, empty when none
};

// The picture travels inside the address, so showing it needs no network, unlike the logos. Its
// size on the page comes from the attributes around it: the newsletter asks for width 1 and height
// 20, which turns one pixel into a 20 pixel gap. The std::string result is what lets it be joined
// between two raw literals with +, as two bare literals cannot be added.
inline std::string spacer_gif() {
    // A 1 x 1 transparent GIF, the classic spacer.
    return "data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7";
}

// The fields go in by position, so swapping the shown and the hidden text still compiles but turns
// the checks round. A bare raw literal ends at the first closing parenthesis followed by a double
// quote; HTML holding that pair needs a delimiter such as html. Office-reply has it in its
// generator line, where "(filtered medium)" comes right before the attribute's closing quote. Each
// call builds all the mails again, so hold on to the result when looping.
inline std::vector<CorpusMail> newsletter_corpus() {
    // Entries do not refer to one another, so one can be added or removed alone. In promotion, the
    // table tags inside conditional comments are plain comments to an HTML parser and must add no
    // tables or cells. What remains are two floating columns of 290, together 580, which is
    // exactly the 600 of the container less 10 of padding on each side; any extra width would push
    // the second column below the first.
    std::vector<CorpusMail> corpus;
    // The first literal stops just after the opening quote of a src attribute and the next begins
    // with the closing quote, so the spacer's address lands between them. Three levels of tables
    // nest: the full-width wrapper, the 600 pixel container and, inside it, a table of two halves.
    // With 32 of padding on each side the halves share 600 - 64 = 536, so 268 each, of which 8 is
    // padding and 260 is left for text.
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
                      "Your week in review", "Preheader secret", 600, "track.example.com"});

    // The preview is hidden four ways at once, of which display:none alone is enough, so this mail
    // does not show whether the others are understood. The pixel is 0 by 0, not 1 by 1, so a test
    // for exactly one pixel would miss it, and it shares its host with the links, hence the path
    // as its mark. The expected text sits in a blockquote, so a renderer that dropped quotes would
    // fail here.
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
                      "Looks good to me", "hidden preview", 0, "pixel/abc"});

    // The one mail here with no image at all, so its pixel is empty. The hidden paragraph has no
    // display:none; only its zero font size and line height keep it out of sight. The total row
    // has two cells, but the first spans Item and Qty: 2 + 1 = 3 columns, which keeps the sum
    // under Price. Prices are per line, not per piece: 9.80 + 7.50 = 17.30.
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
                      "Fountain pen ink", "zero sized text", 480, ""});

    // A shop promotion in the hybrid layout: conditional comments for one
    // desktop client, two floating product columns that stack on phones.
    corpus.push_back({"promotion", R"html(<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Transitional//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd">
<html xmlns="http://www.w3.org/1999/xhtml" xmlns:o="urn:schemas-microsoft-com:office:office"><head>
<meta http-equiv="Content-Type" content="text/html; charset=UTF-8"><meta name="viewport" content="width=device-width, initial-scale=1.0">
<!--[if gte mso 9]><xml><o:OfficeDocumentSettings><o:PixelsPerInch>96</o:PixelsPerInch></o:OfficeDocumentSettings></xml><![endif]-->
<style type="text/css">
  #outlook a { padding:0; }
  body { margin:0 !important; padding:0 !important; -webkit-text-size-adjust:100%; }
  table, td { border-collapse:collapse; mso-table-lspace:0pt; mso-table-rspace:0pt; }
  img { border:0; outline:none; text-decoration:none; -ms-interpolation-mode:bicubic; }
  .preheader { display:none !important; visibility:hidden; mso-hide:all; font-size:1px; line-height:1px; max-height:0; max-width:0; opacity:0; overflow:hidden; }
  .price { color:#d0021b; font-weight:bold; }
  @media screen and (max-width:600px) {
    .container { width:100% !important; }
    .column { width:100% !important; display:block !important; }
  }
  @media (prefers-color-scheme: dark) { .container { background:#111111 !important; } }
</style></head>
<body style="margin:0;padding:0;background-color:#eeeeee;">
<span class="preheader">Only this weekend: thirty percent off the spring collection</span>
<div style="display:none;max-height:0px;overflow:hidden;">&#847; &zwnj; &nbsp; &#847; &zwnj; &nbsp; &#847; &zwnj; &nbsp;</div>
<center style="width:100%;background-color:#eeeeee;">
<!--[if mso]><table role="presentation" width="600" align="center"><tr><td><![endif]-->
<table role="presentation" class="container" width="600" cellpadding="0" cellspacing="0" border="0" style="margin:0 auto;background-color:#ffffff;">
 <tr><td style="padding:20px 0;text-align:center"><a href="https://shop.example.com/?utm_source=mail"><img src="https://cdn.shop.example.com/logo.png" width="140" height="40" alt="Shop Example" style="display:block;margin:0 auto;border:0"></a></td></tr>
 <tr><td><img src="https://cdn.shop.example.com/hero.jpg" width="600" height="300" alt="Spring collection" style="width:100%;max-width:600px;display:block"></td></tr>
 <tr><td style="padding:30px 40px 10px;font-family:Georgia,serif;font-size:28px;line-height:34px;color:#222222;text-align:center">Spring is here</td></tr>
 <tr><td style="padding:0 40px 20px;font-family:Arial,sans-serif;font-size:15px;line-height:22px;color:#555555;text-align:center">Fresh colours, light fabrics and our best prices of the season. Use the code <strong>SPRING30</strong> at checkout.</td></tr>
 <tr><td height="20" style="font-size:0;line-height:0">&nbsp;</td></tr>
 <tr><td style="padding:0 10px">
  <!--[if mso]><table role="presentation" width="100%"><tr><td width="290" valign="top"><![endif]-->
  <table role="presentation" class="column" width="290" align="left" cellpadding="0" cellspacing="0" border="0">
   <tr><td style="padding:10px"><img src="https://cdn.shop.example.com/p/linen-shirt.jpg" width="270" height="270" alt="Linen shirt" style="display:block;width:100%"></td></tr>
   <tr><td style="padding:0 10px;font-family:Arial,sans-serif;font-size:16px;color:#222222">Linen shirt</td></tr>
   <tr><td style="padding:4px 10px 10px;font-family:Arial,sans-serif;font-size:15px"><span class="price">&euro; 39.90</span> <s style="color:#999999">&euro; 57.00</s></td></tr>
  </table>
  <!--[if mso]></td><td width="290" valign="top"><![endif]-->
  <table role="presentation" class="column" width="290" align="right" cellpadding="0" cellspacing="0" border="0">
   <tr><td style="padding:10px"><img src="https://cdn.shop.example.com/p/canvas-sneakers.jpg" width="270" height="270" alt="Canvas sneakers" style="display:block;width:100%"></td></tr>
   <tr><td style="padding:0 10px;font-family:Arial,sans-serif;font-size:16px;color:#222222">Canvas sneakers</td></tr>
   <tr><td style="padding:4px 10px 10px;font-family:Arial,sans-serif;font-size:15px"><span class="price">&euro; 49.00</span> <s style="color:#999999">&euro; 70.00</s></td></tr>
  </table>
  <!--[if mso]></td></tr></table><![endif]-->
 </td></tr>
 <tr><td align="center" style="padding:20px 40px 30px">
  <table role="presentation" cellpadding="0" cellspacing="0" border="0"><tr><td bgcolor="#d0021b" style="border-radius:24px;padding:12px 28px"><a href="https://shop.example.com/spring" style="font-family:Arial,sans-serif;font-size:16px;color:#ffffff;text-decoration:none;font-weight:bold">Shop the collection</a></td></tr></table>
 </td></tr>
 <tr><td style="padding:20px 40px;background-color:#f6f6f6;font-family:Arial,sans-serif;font-size:11px;line-height:16px;color:#888888;text-align:center">You receive this mail because you signed up at shop.example.com.<br><a href="https://shop.example.com/unsubscribe?u=8841" style="color:#888888">Unsubscribe</a> &middot; <a href="https://shop.example.com/preferences" style="color:#888888">Preferences</a></td></tr>
</table>
<!--[if mso]></td></tr></table><![endif]-->
</center>
<img src="https://click.shop.example.com/open?u=8841" width="1" height="1" border="0" alt="" style="height:1px !important;width:1px !important;border-width:0 !important;margin:0 !important;padding:0 !important">
</body></html>)html",
                      "Canvas sneakers", "thirty percent off", 600, "click.shop.example.com"});

    // A daily digest of a code host: the design lives in classes, the page is a
    // centred div with a maximum width, avatars are inline parts.
    corpus.push_back({"digest", R"html(<html><head><meta name="color-scheme" content="light dark"><style>
.wrapper { max-width:560px; margin:0 auto; font-family:-apple-system,"Segoe UI",Helvetica,Arial,sans-serif; color:#24292e; }
.title { font-size:20px; font-weight:600; margin:24px 0 4px; }
.muted { color:#6a737d; font-size:12px; }
table.items td { padding:8px 0; border-bottom:1px solid #e1e4e8; vertical-align:top; }
.avatar { border-radius:16px; }
.badge { background-color:#dbedff; color:#032f62; padding:1px 6px; border-radius:10px; font-size:11px; }
@media (max-width:480px) { .wrapper { padding:0 8px !important; } .avatar { display:none; } }
@supports (display:grid) { .wrapper { display:grid; } }
</style></head><body>
<div style="max-height:0;overflow:hidden;mso-hide:all" aria-hidden="true">Three new comments and one review request since yesterday</div>
<div class="wrapper">
 <p class="title">Your daily digest</p>
 <p class="muted" style="margin:0 0 16px">quillery/quillery &middot; Tuesday</p>
 <table class="items" width="100%" cellpadding="0" cellspacing="0">
  <tr><td width="44"><img class="avatar" src="cid:avatar-ada@example" width="32" height="32" alt="Ada"></td>
      <td><b>Ada</b> commented on <a href="https://code.example.com/q/pull/812">#812 Faster folder sync</a> <span class="badge">review</span><br>
      <span class="muted">&ldquo;The batching looks right; can we keep the old path behind a flag for one release?&rdquo;</span></td></tr>
  <tr><td width="44"><img class="avatar" src="cid:avatar-linus@example" width="32" height="32" alt="Linus"></td>
      <td><b>Linus</b> requested your review on <a href="https://code.example.com/q/pull/815">#815 Thread view keyboard shortcuts</a></td></tr>
  <tr><td width="44"><img class="avatar" src="cid:avatar-grace@example" width="32" height="32" alt="Grace"></td>
      <td><b>Grace</b> closed <a href="https://code.example.com/q/issues/790">#790 Crash when the server drops IDLE</a></td></tr>
 </table>
 <img src="data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7" width="1" height="16" alt="" style="display:block">
 <p class="muted">You are receiving this because you watch this repository. <a href="https://code.example.com/settings/notifications">Notification settings</a></p>
</div>
<img src="https://code.example.com/notifications/beacon/AB12.gif" height="1" width="1" alt="">
</body></html>)html",
                      "Thread view keyboard shortcuts", "review request since yesterday", 560, "beacon"});

    // A security notice: one narrow column, a button made of a table cell,
    // a code in large monospace, a preheader hidden by visibility.
    corpus.push_back({"security", R"html(<!doctype html><html lang="en"><head><meta charset="utf-8"><title>New sign-in</title></head>
<body style="margin:0;background:#f5f6f8">
<div style="visibility:hidden;mso-hide:all;font-size:1px;color:#f5f6f8;line-height:1px;height:0;overflow:hidden">We noticed a new sign-in to your account from a new device</div>
<table width="100%" cellpadding="0" cellspacing="0" border="0" style="background:#f5f6f8"><tr><td align="center" style="padding:32px 12px">
 <table width="480" cellpadding="0" cellspacing="0" border="0" style="background:#ffffff;border:1px solid #e3e5e8;border-radius:12px">
  <tr><td style="padding:28px 32px 0"><img src="https://id.example.net/static/shield.png" width="40" height="40" alt=""></td></tr>
  <tr><td style="padding:16px 32px 0;font:600 20px/28px Helvetica,Arial,sans-serif;color:#111111">Was this you?</td></tr>
  <tr><td style="padding:8px 32px 0;font:15px/22px Helvetica,Arial,sans-serif;color:#3c4043">Someone signed in to <b>sam@example.net</b> from Firefox on Linux in Milan, Italy. Enter this code to confirm:</td></tr>
  <tr><td align="center" style="padding:20px 32px"><div style="font-family:'Courier New',monospace;font-size:30px;letter-spacing:8px;font-weight:bold;color:#111111;background:#f1f3f4;border-radius:8px;padding:12px 0">482 913</div></td></tr>
  <tr><td align="center" style="padding:0 32px 28px">
   <table cellpadding="0" cellspacing="0" border="0"><tr>
    <td style="background:#1a73e8;border-radius:6px"><a href="https://id.example.net/review?s=7f3a" style="display:inline-block;padding:10px 22px;font:600 14px Helvetica,Arial,sans-serif;color:#ffffff;text-decoration:none">Review activity</a></td>
   </tr></table>
  </td></tr>
  <tr><td style="padding:16px 32px;border-top:1px solid #e3e5e8;font:12px/18px Helvetica,Arial,sans-serif;color:#80868b">If this was you, you can ignore this mail. This code expires in 10 minutes.</td></tr>
 </table>
 <p style="font:11px Helvetica,Arial,sans-serif;color:#9aa0a6;margin:16px 0 0">Example ID, Via Roma 1, 20100 Milano</p>
</td></tr></table>
<img alt="" src="https://id.example.net/o/7f3a.gif" style="width:1px;height:1px;border:0">
</body></html>)html",
                      "482 913", "noticed a new sign-in", 480, "/o/7f3a"});

    // A reply written in a desktop word processor: class-styled paragraphs,
    // lengths in points and centimetres, a quoted header block and empty
    // office paragraphs.
    corpus.push_back({"office-reply", R"html(<html xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:w="urn:schemas-microsoft-com:office:word"><head>
<meta name=Generator content="Microsoft Word 15 (filtered medium)">
<style><!--
@font-face {font-family:Calibri; panose-1:2 15 5 2 2 2 4 3 2 4;}
p.MsoNormal, li.MsoNormal, div.MsoNormal {margin:0cm; font-size:11.0pt; font-family:"Calibri",sans-serif;}
a:link, span.MsoHyperlink {mso-style-priority:99; color:#0563C1; text-decoration:underline;}
span.EmailStyle18 {mso-style-type:personal-reply; font-family:"Calibri",sans-serif; color:windowtext;}
@page WordSection1 {size:612.0pt 792.0pt; margin:72.0pt 72.0pt 72.0pt 72.0pt;}
div.WordSection1 {page:WordSection1;}
--></style></head>
<body lang=IT link="#0563C1" vlink="#954F72" style='word-wrap:break-word'>
<div class=WordSection1>
<p class=MsoNormal>Hi Marta,<o:p></o:p></p>
<p class=MsoNormal><o:p>&nbsp;</o:p></p>
<p class=MsoNormal>Thursday at 10 works for me. I will bring the printed budget for the third quarter.<o:p></o:p></p>
<p class=MsoNormal><o:p>&nbsp;</o:p></p>
<p class=MsoNormal>Kind regards,<o:p></o:p></p>
<p class=MsoNormal><b><span style='font-size:10.0pt;color:#1F3864'>Paolo Bianchi</span></b><span style='font-size:10.0pt;color:#1F3864'><br>Finance office<o:p></o:p></span></p>
<p class=MsoNormal><o:p>&nbsp;</o:p></p>
<div style='border:none;border-top:solid #E1E1E1 1.0pt;padding:3.0pt 0cm 0cm 0cm'>
<p class=MsoNormal><b>From:</b> Marta Rossi &lt;marta@example.org&gt;<br><b>Sent:</b> Tuesday 14 May 2024 17:02<br><b>To:</b> Paolo Bianchi &lt;paolo@example.org&gt;<br><b>Subject:</b> Budget review<o:p></o:p></p>
</div>
<p class=MsoNormal><o:p>&nbsp;</o:p></p>
<p class=MsoNormal style='margin-left:36.0pt'>Could we go through the numbers this week?<o:p></o:p></p>
<p class=MsoNormal style='display:none;mso-hide:all'>Internal routing note 44-B<o:p></o:p></p>
</div>
</body></html>)html",
                      "Thursday at 10 works", "routing note", 0, ""});
    // Two of the later mails have traits worth knowing before a change. The avatars in digest use
    // cid: addresses, which name parts of the mail itself, and its spacer is a data: address, so
    // the beacon is its only remote image. Office-reply wraps its style sheet in HTML comment
    // marks, which CSS skips at the top level, so the rules inside still count; its indented line
    // is set in points, and 36pt is 48 CSS pixels.
    return corpus;
}

}  // namespace quillery::testing
