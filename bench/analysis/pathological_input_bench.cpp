// Mail analysis on hostile input: a 10 MB HTML body, deeply nested tags,
// long lines without spaces, unclosed elements and anchors. Every case must
// stay linear in the input size; the reported byte rates show it.
#include "access/sign_in_link.h"
#include "style/style_analysis.h"
#include "text/html_text.h"
#include "text/plain_text.h"
#include "text/quoted_reply.h"

#include <benchmark/benchmark.h>

#include <string>

namespace quillery {
namespace {

// Each case pairs a generator of repeated text with one analysis call, and run times the pair.
// Generators repeat a short piece up to a byte target, so a case is described by its piece and its
// size. Sizes differ between cases, which makes bytes per second the figure to compare rather than
// the time of a pass.
constexpr std::size_t kTenMegabytes = 10 * 1024 * 1024;

// Appends whole pieces until the target is reached, so the text can run over by less than one
// piece, which the reserve allows for: "1234-" for 131072 bytes gives 26215 pieces, 131075 bytes.
// The piece must not be empty, or the loop would never end.
std::string repeated(std::string_view piece, std::size_t total_bytes) {
    std::string text;
    text.reserve(total_bytes + piece.size());
    while (text.size() < total_bytes) text += piece;
    return text;
}

std::string large_newsletter() {
    return "<html><head><style>p{color:red}</style></head><body>" +
           repeated("<table><tr><td><p>Offerta &amp; sconto&nbsp;del <b>20%</b></p></td></tr></table>\n",
                    kTenMegabytes) +
           "</body></html>";
}

// No tag is ever closed: 748983 pieces leave about 2.2 million elements open before the only word.
std::string nested_tags() { return repeated("<div><span><b>", kTenMegabytes) + "testo"; }
// With no closing tag anywhere, a scan to the end for each opening one would make the cost
// quadratic.
std::string unclosed_styles() { return repeated("<style>x", kTenMegabytes); }
std::string long_line() { return repeated("abcdefghij0123456789", kTenMegabytes); }
std::string lone_brackets() { return repeated("< a &#x", kTenMegabytes); }
// 3856 links, none of them closed, so a search for an anchor's end finds nothing.
std::string unclosed_anchors() { return repeated("<a href=\"https://e.example/login\">", 128 * 1024); }

// The input is built before the loop and stays out of the timing. The work receives it by const
// reference, so every pass sees the same text.
template <class Input, class Work>
void run(benchmark::State& state, Input make_input, Work work) {
    const std::string input = make_input();
    for (auto _ : state) {
        benchmark::DoNotOptimize(work(input));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_HtmlToText_LargeNewsletter(benchmark::State& s) { run(s, large_newsletter, [](const std::string& t) { return html_to_text(t); }); }
void BM_HtmlToText_NestedTags(benchmark::State& s) { run(s, nested_tags, [](const std::string& t) { return html_to_text(t); }); }
void BM_HtmlToText_UnclosedStyles(benchmark::State& s) { run(s, unclosed_styles, [](const std::string& t) { return html_to_text(t); }); }
void BM_HtmlToText_LoneBrackets(benchmark::State& s) { run(s, lone_brackets, [](const std::string& t) { return html_to_text(t); }); }
// Only 160 is asked for, yet the rate counts the whole input, so work that stops early shows as a
// very high rate.
void BM_Snippet_LongLine(benchmark::State& s) { run(s, long_line, [](const std::string& t) { return snippet(t, 160); }); }
void BM_Snippet_LargeNewsletter(benchmark::State& s) { run(s, large_newsletter, [](const std::string& t) { return snippet(t, 160); }); }
void BM_StripQuotedReply_LongLine(benchmark::State& s) { run(s, long_line, [](const std::string& t) { return strip_quoted_reply(t, std::nullopt); }); }
// The same markup goes in as both the second and the third argument, so each is large at once.
void BM_AccessMatches_LargeNewsletter(benchmark::State& s) {
    run(s, large_newsletter, [](const std::string& t) { return access_matches("Il tuo codice di accesso", t, t); });
}
void BM_AccessMatches_UnclosedAnchors(benchmark::State& s) {
    run(s, unclosed_anchors, [](const std::string& t) { return access_matches("Accedi", std::nullopt, t); });
}
// Digit groups joined by dashes, with no space or line break to split them.
void BM_AccessMatches_DigitLine(benchmark::State& s) {
    run(s, [] { return repeated("1234-", 128 * 1024); },
        [](const std::string& t) { return access_matches("Codice", t, std::nullopt); });
}
void BM_StyleAnalysis_LongMessages(benchmark::State& s) {
    run(s, [] { return repeated("Ciao Lei ti scrivo per dirti che puoi venire. ", 1024 * 1024); },
        [](const std::string& t) {
            std::vector<MailMessage> messages(4);
            // Copied inside the timed call, so the four copies are part of the measure.
            for (auto& m : messages) m.textBody = t;
            return analyze_writing_style(messages, std::optional<std::string>());
        });
}

BENCHMARK(BM_HtmlToText_LargeNewsletter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlToText_NestedTags)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlToText_UnclosedStyles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlToText_LoneBrackets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snippet_LongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Snippet_LargeNewsletter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StripQuotedReply_LongLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccessMatches_LargeNewsletter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccessMatches_UnclosedAnchors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccessMatches_DigitLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StyleAnalysis_LongMessages)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
