/*
 * Fixes the exact output of the text helpers: HTML turned into plain text, entity decoding, HTML
 * sniffing, snippets, escaping, word counts and the removal of quoted replies. Most checks are
 * tables of input and expected text. The helpers build on each other in places: a snippet of an
 * HTML body goes through the conversion before its quoted lines are dropped.
 */
#include "text/html_text.h"
#include "text/plain_text.h"
#include "text/quoted_reply.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

// Tags go before entities are decoded, so "&lt;b&gt;" survives as visible text. Anything from "<"
// to the next ">" counts as a tag, which turns "1 < 2 and 3 > 2" into "1 2", and an unclosed "<"
// drops the rest. A style element without its end tag loses just the tag, so the text after it is
// not lost.
TEST(HtmlToText, TagsBreaksAndBlocks) {
    const Case cases[] = {
        {"a<br>b<BR/>c", "a\nb\nc"},
        {"a<br / >b", "ab"},
        {"<p>One</p><p>Two</p>", "One\nTwo"},
        {"<td>a</td><td>b</td>", "ab"},
        {"<html><head><title>T</title><style>p{color:red}</style></head><body>Hi</body></html>", "Hi"},
        {"<style>p{}\nIntro", "p{}\nIntro"},
        {"1 < 2 and 3 > 2", "1 2"},
        {"x < y", "x"},
        {"<SCRIPT type=\"x\">alert(1)</script>Testo", "Testo"},
        {"&lt;b&gt;non grassetto&lt;/b&gt;", "<b>non grassetto</b>"},
        {"<div>Buongiorno,</div><div><br></div><div>in allegato la fattura.</div>",
         "Buongiorno,\n\nin allegato la fattura."},
        {"a<b\xff>x<style>\xfe</style>y", "axy"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html_to_text(c.input), c.expected) << c.input;
    }
}

// At most one blank line is kept, but a carriage return between line feeds breaks the run, so the
// CRLF row comes back unchanged.
TEST(HtmlToText, WhiteSpaceFolding) {
    const Case cases[] = {
        {"uno&nbsp;&nbsp;due", "uno due"},
        {"uno\u00A0due", "uno due"},
        {"uno \t  due", "uno due"},
        {"uno  \n  due", "uno\ndue"},
        {"uno\n\n\n\ndue", "uno\n\ndue"},
        {"uno\r\n\r\n\r\ndue", "uno\r\n\r\n\r\ndue"},
        {"  \n testo \n ", "testo"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(html_to_text(c.input), c.expected) << c.input;
    }
}

// Decoding is a single pass, so "&amp;lt;" becomes "&lt;" and not "<". Surrogates, values above
// U+10FFFF, unknown names, a capital X, a missing semicolon and non-ASCII digits leave the text as
// it was.
TEST(DecodeHtmlEntities, NumericNamedAndUnknown) {
    const Case cases[] = {
        {"&#233;&#xE9;&#x00e9;", "ééé"},
        {"&#xD800; &#1114112; &#x110000; &bogus; &AMP; &#XE9; &amp", "&#xD800; &#1114112; &#x110000; &bogus; &AMP; &#XE9; &amp"},
        {"&amp;lt;", "&lt;"},
        {"&egrave; &Egrave; &euro; &hellip; &copy; &rsquo;", "è È € … © ’"},
        {"&#99999999999;", "&#99999999999;"},
        {"&#\u0661\u0662;", "&#\u0661\u0662;"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_html_entities(c.input), c.expected) << c.input;
    }
    // The explicit length is needed: a plain literal would end at the zero byte.
    EXPECT_EQ(decode_html_entities("a&#0;b"), std::string("a\0b", 3));
}

TEST(LooksLikeHtml, SniffsOpeningBodyTags) {
    EXPECT_TRUE(looks_like_html("<div>x</div>"));
    EXPECT_TRUE(looks_like_html("testo <BR/> testo"));
    // A no-break space ends the tag name too, while "<pre>" must not pass for "<p".
    EXPECT_TRUE(looks_like_html("<p\u00A0class=x>"));
    EXPECT_FALSE(looks_like_html("a <b>grassetto</b>"));
    EXPECT_FALSE(looks_like_html("</div>"));
    EXPECT_FALSE(looks_like_html("<pre>codice</pre>"));
}

TEST(Snippet, PlainAndHtmlBodies) {
    EXPECT_EQ(snippet("Ciao\n\n> citato\n  riga  due \n", 160), "Ciao riga  due");
    EXPECT_EQ(snippet("a <b>grassetto</b>", 160), "a <b>grassetto</b>");
    // "&gt;" is decoded first, so the second line then starts with ">" and is dropped as a quote.
    EXPECT_EQ(snippet("<div>Ciao</div><div>&gt; non citato</div>", 160), "Ciao");
    EXPECT_EQ(snippet("Riga uno\r\nRiga due\r\n", 160), "Riga uno Riga due");
    // The limit counts code points: these seven take eleven bytes.
    EXPECT_EQ(snippet("caffè 😀 ok", 7), "caffè 😀");
    EXPECT_EQ(snippet("uno due", 4), "uno ");
    EXPECT_EQ(snippet("", 160), "");
}

TEST(Escaping, HtmlLikeAndLineEnds) {
    EXPECT_EQ(escape_html("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(escape_html("&amp;"), "&amp;amp;");
    EXPECT_EQ(text_to_html("a\r\nb"), "<div>a<br>b</div>");
    EXPECT_EQ(text_to_html("1 < 2\n"), "<div>1 &lt; 2<br></div>");
    EXPECT_EQ(text_to_html(""), "<div></div>");
    // The pattern is wrapped in "%" on both sides and the wildcards inside it are escaped; empty
    // input gives "%%", which matches any text.
    EXPECT_EQ(escape_like("50%_off\\"), "%50\\%\\_off\\\\%");
    EXPECT_EQ(escape_like(""), "%%");
    EXPECT_EQ(normalize_newlines("a\r\nb\rc\n\r"), "a\nb\rc\n\r");
}

TEST(WordCount, UnicodeWhiteSpace) {
    EXPECT_EQ(word_count("  uno due\ttre\n"), 3u);
    EXPECT_EQ(word_count(""), 0u);
    EXPECT_EQ(word_count(" \t\u3000 "), 0u);
    EXPECT_EQ(word_count("uno\u00A0due\u2003tre\u000Bquattro"), 4u);
}

// The text is cut at the first line taken for a quote, a signature or an old header, and later
// lines go too, even an answer below the quote. Ten underscores cut, nine do not. "Da:" cuts when
// the next line also looks like a header, and "ora: le 10" is enough for that. "Inviato da iPhone"
// removes just its own line, so the PS stays.
TEST(StripQuotedReply, RepliesForwardsAndHeaders) {
    const Case cases[] = {
        {"Grazie, a presto.\n\nIl giorno lun 3 mar 2025 alle 10:00 Ufficio Vendite ha scritto:\n> testo",
         "Grazie, a presto."},
        {"Ok.\nIl giorno lun 3 mar 2025 alle 10:00 Ufficio\nVendite ha scritto:\n> x", "Ok."},
        {"Sure.\nOn Mon, Mar 3, 2025 at 10:00 AM Sales Team wrote:\n> hi", "Sure."},
        {"Vedi sotto\n-----Original Message-----\nFrom: a", "Vedi sotto"},
        {"Inoltro\n--- Messaggio inoltrato ---\nDa: b", "Inoltro"},
        {"Testo\n__________\nvecchio", "Testo"},
        {"Testo\n_________\nancora", "Testo\n_________\nancora"},
        {"Testo\nDa: Ufficio Vendite\nInviato: lunedì\nA: me", "Testo"},
        {"Testo\nDa: Ufficio Vendite\nnon un'intestazione", "Testo\nDa: Ufficio Vendite\nnon un'intestazione"},
        {"Testo\nDa: Ufficio Vendite\nora: le 10", "Testo"},
        {"Ecco\nInviato da iPhone\nPS: dopo", "Ecco\nPS: dopo"},
        {"Hello\nSent from my phone", "Hello"},
        {"Ecco cosa ha scritto:\nnulla", ""},
        {"Mario\n-- \nfirma", "Mario"},
        {"Mario\n--x\nfirma", "Mario\n--x\nfirma"},
        {"> ciao\nrisposta", ""},
        {"\n\nPrimo\n\nSecondo\n\n", "Primo\n\nSecondo"},
        {"Uno\r\nDue\r\n> tre", "Uno\nDue"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strip_quoted_reply(c.input, std::nullopt), c.expected) << c.input;
    }
}

TEST(StripQuotedReply, AccountSignature) {
    const std::string body = "Le invio il preventivo.\n\nUfficio Vendite\nTel 123\n";
    // The signature is trimmed before it is compared with the end of the body, but case and line
    // ends must match; a blank one is ignored.
    EXPECT_EQ(strip_quoted_reply(body, "  Ufficio Vendite\nTel 123 "), "Le invio il preventivo.");
    EXPECT_EQ(strip_quoted_reply(body, "ufficio vendite\nTel 123"), "Le invio il preventivo.\n\nUfficio Vendite\nTel 123");
    EXPECT_EQ(strip_quoted_reply(body, "Ufficio Vendite\r\nTel 123"), "Le invio il preventivo.\n\nUfficio Vendite\nTel 123");
    EXPECT_EQ(strip_quoted_reply(body, "   "), "Le invio il preventivo.\n\nUfficio Vendite\nTel 123");
}

}  // namespace
}  // namespace quillery
