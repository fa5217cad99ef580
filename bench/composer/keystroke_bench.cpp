// Typing into the composer's body when it holds 100 KB of formatted text:
// one keystroke's edit, then the frame it causes (render, layout and paint
// into an image that keeps its pixels between frames, as a window's back
// buffer does). The caret sits in the middle of the text, where every later
// line has to move. Aim: under 4 ms a keystroke.
#include "composer/composer.h"
#include "input/text_input_element_field.h"
#include "phase_totals.h"
#include "qui/div.h"
#include "qui/testing.h"
#include "theme/theme.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace quillery::bench {
namespace {

constexpr QSize kWindowSize(900, 900);
constexpr std::size_t kBodyBytes = 100 * 1024;

// Paragraphs of prose with a bold, an italic and a linked stretch in each.
std::pair<std::string, RichText> rich_body() {
    const std::string prose = "Ti scrivo per il preventivo della settimana prossima: le cifre sono quelle che ci "
                              "eravamo detti, con due voci in più per il trasporto e il montaggio. ";
    std::string text;
    RichText marks;
    const auto run = [&](std::string_view piece, SpanFormat format) {
        text += piece;
        marks.runs.push_back({piece.size(), std::move(format)});
    };
    SpanFormat bold, italic, link;
    bold.bold = true;
    italic.italic = true;
    link.link = "https://esempio.it/preventivo";
    while (text.size() < kBodyBytes) {
        run(prose, {});
        run("importo finale", bold);
        run(" da confermare ", italic);
        run("entro venerdì", link);
        run(".\n\n", {});
    }
    marks.normalize_marks();
    return {std::move(text), std::move(marks)};
}

std::shared_ptr<Composer> composer_with_body() {
    auto composer = make_composer(ComposerOpening{});
    auto [text, marks] = rich_body();
    composer->body->set_input_rich_text(std::move(text), std::move(marks));
    return composer;
}

void BM_KeystrokeInRichBody(benchmark::State& state) {
    qui::testing::ensure_app();
    install_theme(build_theme(false, 0));
    const std::shared_ptr<Composer> composer = composer_with_body();
    const std::shared_ptr<TextInput> body = composer->body.shared();
    qui::testing::TestWindow window(qui::testing::view_of([body](qui::Window& w) {
                                        const Theme& theme = current_theme();
                                        return qui::into_element(
                                            qui::div().size_full().bg(theme.surface).text_color(theme.text).p(24).child(
                                                qui::div().w(640).child(text_input_field(body, w, "composer-body"))));
                                    }),
                                    kWindowSize);
    QImage target(kWindowSize, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    body->focus_handle.focus(window.window());
    body->move_to(body->text().size() / 2);
    const auto frame = [&] {
        window.window().draw();
        QPainter painter(&target);
        window.window().paint(painter);
    };
    for (int i = 0; i < 3; ++i) frame();
    qui::bench::PhaseTotals totals;
    for (auto _ : state) {
        body->replace_text(std::nullopt, "a");
        frame();
        totals.add(window.window());
    }
    totals.report(state);
    state.counters["body_bytes"] = static_cast<double>(body->text().size());
}
BENCHMARK(BM_KeystrokeInRichBody)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery::bench
