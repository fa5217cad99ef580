/*
 * Builds five sample views and puts them to two uses: comparing the pixels of a window that keeps
 * frame caches with those of one drawn without them, and saving each view as PNG at 1x and 2x. The
 * builders share one signature, so both tests take them as function pointers and call them again
 * whenever a view is built. The cache switch belongs to no single window, so the comparison turns
 * it off only around the uncached renders and back on before the cached window draws again.
 */
#include "qui/div.h"
#include "qui/icon.h"
#include "qui/frame_caches.h"
#include "qui/overlay.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "qui/uniform_list.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

QString family() { return qui::testing::font_family_from(QUI_FONT_FILE); }

// Read again on each build of the card; a file that does not open gives an empty array instead of
// a failure here.
QByteArray bell() {
    QFile file(QUI_ICON_FILE);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Both colours are opaque, so alpha_mul sets the final alpha directly: kInk.alpha_mul(0.12f) has
// alpha 0.12.
const Hsla kInk = hsla(0.62f, 0.2f, 0.15f, 1);
const Hsla kAccent = hsla(0.62f, 0.85f, 0.5f, 1);

// rounded(20) sets every corner and rounded_br(4) then changes one, so their order matters.
// Hovering the button changes its padding from 16 to 18 as well as its colour, making it 4 px
// wider, so a layout kept from the frame before no longer fits.
AnyElement card() {
    return into_element(div().size_full().p(40).bg(hsla(0.6f, 0.2f, 0.96f, 1)).font_family(family()).child(
        div().id("card").w(320).flex_col().gap(10).p(20).bg(white()).rounded(20).rounded_br(4).border(1)
            .border_color(kInk.alpha_mul(0.12f))
            .shadow({{kInk.alpha_mul(0.08f), 0, 3, 6, 0, false}, {kInk.alpha_mul(0.07f), 0, 11, 11, 0, false},
                     {kInk.alpha_mul(0.04f), 0, 26, 15, 0, false}})
            .child(div().flex_row().items_center().gap(8).text_color(kAccent)
                       .child(icon(bell(), 18))
                       .child(text("Notifications").text_size(16).font_weight(600)))
            .child(text("Three new messages arrived while you were away.").text_color(kInk.alpha_mul(0.7f)).text_size(13))
            .child(div().id("primary").self_start().px(16).h(38).items_center().rounded(14).bg(kAccent).text_color(white())
                       .shadow({{hsla(0.62f, 0.9f, 0.8f, 0.48f), 0, 6, 14, 0, true}})
                       .hover([](StyleSetter& s) { s.bg(kAccent.alpha_mul(0.85f)).px(18); })
                       .child(text("Open inbox")))));
}

AnyElement long_list() {
    // The callback builds only the rows from begin up to, but not including, end. At 32 px a row,
    // a 400 px high window shows about 12.5 of the 10,000. Ids count from 0 and labels from 1, so
    // row3 reads "Message 4 of 10,000".
    return into_element(div().size_full().font_family(family()).child(
        uniform_list("rows", 10000, [](std::size_t begin, std::size_t end, Window&) {
            std::vector<AnyElement> rows;
            for (std::size_t i = begin; i < end; ++i)
                rows.push_back(into_element(div().id("row" + std::to_string(i)).h(32).px(12).items_center()
                                                .bg(i % 2 ? white() : hsla(0.6f, 0.2f, 0.97f, 1))
                                                .hover([](StyleSetter& s) { s.bg(hsla(0.6f, 0.4f, 0.9f, 1)); })
                                                .child(text("Message " + std::to_string(i + 1) + " of 10,000"))));
            return rows;
        }).size_full()));
}

AnyElement menu_over_content() {
    auto content = div().size_full().flex_col().gap(8).p(16).font_family(family()).bg(white());
    for (int i = 0; i < 8; ++i) std::move(content).child(div().h(28).rounded(8).bg(hsla(0.6f, 0.2f, 0.93f, 1)));
    auto panel = div().id("panel").w(220).flex_col().p(8).bg(white()).rounded(20).border(1).border_color(kInk.alpha_mul(0.14f))
                     .shadow({{kInk.alpha_mul(0.08f), 0, 3, 6, 0, false}, {kInk.alpha_mul(0.07f), 0, 11, 11, 0, false}})
                     .text_size(14);
    // The label doubles as the element's id, which the cache test uses to find the entry to hover.
    for (const char* label : {"Archive", "Mark as read", "Move to…", "Delete"})
        std::move(panel).child(div().id(label).px(12).py(10).rounded(12)
                                   .hover([](StyleSetter& s) { s.bg(hsla(0.6f, 0.2f, 0.93f, 1)); })
                                   .child(text(label)));
    // The panel hangs from a box of no size at (200, 60). With its top right corner there, a 220
    // px wide panel would start at x -20, so snapping with a margin of 8 has to push it right, to
    // x 8.
    return into_element(div().size_full().relative().child(std::move(content))
                            .child(div().absolute().top(60).left(200).w(0).h(0).child(
                                deferred(anchored().anchor(Corner::TopRight).snap_to_window_with_margin(8).child(std::move(panel)))
                                    .with_priority(1))));
}

AnyElement mixed_runs() {
    TextStyle bold, link, strike, mark;
    bold.font_weight = 700;
    link.color = kAccent;
    link.underline = true;
    strike.strikethrough = true;
    mark.background = hsla(0.15f, 1, 0.7f, 1);
    const QString body = "Bold, a link, struck text and a highlight in one paragraph that wraps and then gets cut short";
    // Each run is a length in characters and a style, laid end to end from the start of the body:
    // 4 for "Bold", 2 for ", ", 6 for "a link" and so on. They cover the first 41 characters and
    // leave the rest without a run, so a change to the wording must change the lengths too.
    return into_element(div().size_full().p(20).flex_col().gap(12).font_family(family()).bg(white()).text_color(kInk).child(
        div().w(260).child(styled_text(body, {{4, bold}, {2, {}}, {6, link}, {2, {}}, {11, strike}, {7, {}}, {9, mark}}).line_clamp(2)))
        .child(div().w(200).truncate().child(text("A single line that is much too long for its box"))));
}

// Opaque boxes over opaque boxes, placed between pixels, beside what hides
// nothing beneath it: a translucent box, a faded one, a turned one, a
// square box in a rounded clip and rounded corners.
AnyElement layers() {
    const Hsla page = hsla(0.6f, 0.2f, 0.94f, 1);
    const Hsla sand = hsla(0.1f, 0.3f, 0.88f, 1);
    const auto tile = [](const Hsla& colour) { return div().size_full().bg(colour); };
    // In the first three boxes an opaque tile fills its parent, yet the sand behind still shows
    // through the fade, past the rounded clip or beside the turned edges. Treating such a tile as
    // covering its whole box would lose those pixels.
    auto row = div().h(70.25).flex_row().gap(5.5)
                   .child(div().w(80.5).opacity(0.6).child(tile(kAccent)))
                   .child(div().w(80.5).overflow_hidden().rounded(16).bg(kAccent).child(tile(white())))
                   .child(div().w(80.5).transform({3.5, 2.25, 1, 1, 4}).child(tile(white())))
                   .child(div().w(60).bg(white().alpha_mul(0.5f)));
    // Quarter pixels stay between device pixels at 2x as well: left 12.25 becomes 24.5, whereas
    // top 10.5 becomes a whole 21.
    auto panel = div().id("panel").absolute().top(10.5).left(12.25).w(330.5).h(270.75).p(9.5).flex_col().gap(7.5)
                     .bg(sand).rounded_tl(12)
                     .child(div().flex_col().child(div().id("sheet").h(100.5).bg(white()).rounded(14).border(1)
                                                       .border_color(kInk.alpha_mul(0.12f))
                                                       .hover([](StyleSetter& s) { s.bg(hsla(0.6f, 0.4f, 0.9f, 1)); })))
                     .child(std::move(row))
                     .child(div().flex_1().bg(page).child(div().m(4.75).flex_1().bg(white())));
    return into_element(div().size_full().bg(page).child(std::move(panel)));
}

void render_sample(const char* name, AnyElement (*build)(), QSize size) {
    // QImage::save creates no directories, so the folder has to exist before the first image is
    // written.
    QDir().mkpath(QUI_ARTEFACT_DIR);
    TestWindow t(view_of([build](Window&) { return build(); }), size);
    for (double dpr : {1.0, 2.0}) {
        const QString path = QString("%1/%2@%3x.png").arg(QUI_ARTEFACT_DIR, name).arg(static_cast<int>(dpr));
        const QImage image = t.render(dpr);
        EXPECT_EQ(image.size(), size * dpr);
        EXPECT_TRUE(image.save(path)) << path.toStdString();
    }
}

// Frames drawn from kept layouts, shapes and paths, painting backgrounds only
// where no opaque child hides them and repainting only where they changed,
// match frames drawn from scratch pixel for pixel, at 1x and 2x: the first
// frame, a frame after the pointer moved onto each element with an id, and
// a frame after it left again.
TEST(Samples, SameWithAndWithoutFrameCaches) {
    struct Case {
        const char* name;
        AnyElement (*build)();
        QSize size;
        // Hovered in this order, each step starting from the pixels the one before left. Going
        // from row3 to row4 therefore has to clear one row and mark the other in a single frame.
        std::vector<std::string> hover_ids;
    };
    const Case cases[] = {{"card", card, QSize(420, 300), {"card", "card/primary"}},
                          {"list", long_list, QSize(320, 400), {"rows/row3", "rows/row4"}},
                          {"menu", menu_over_content, QSize(320, 320), {"panel/Archive", "panel/Delete"}},
                          {"runs", mixed_runs, QSize(320, 160), {}},
                          {"layers", layers, QSize(360, 300), {"panel/sheet"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWindow cached(view_of([&c](Window&) { return c.build(); }), c.size);
        TestWindow fresh(view_of([&c](Window&) { return c.build(); }), c.size);
        // Painted over at each step and not cleared in between, so a changed area that the window
        // fails to repaint keeps its old pixels and shows up as a difference. The first fill is
        // needed because a new QImage starts with undefined contents.
        QImage kept(c.size, QImage::Format_ARGB32_Premultiplied);
        kept.fill(Qt::transparent);
        const auto compare = [&](const char* step) {
            SCOPED_TRACE(step);
            cached.draw();
            {
                // The inner scope ends the painter before the image is compared or painted again.
                QPainter painter(&kept);
                cached.window().paint(painter);
            }
            // Both uncached renders happen while the switch is off; it must be on again before the
            // cached window renders below.
            set_frame_caches_enabled(false);
            const QImage expected = fresh.render();
            const QImage expected_at_2x = fresh.render(2);
            set_frame_caches_enabled(true);
            EXPECT_EQ(cached.render(), expected);
            EXPECT_EQ(cached.render(2), expected_at_2x);
            EXPECT_EQ(kept, expected);
        };
        compare("first frame");
        for (const auto& id : c.hover_ids) {
            // Takes the part after the last slash: "card/primary" gives "primary". Without a slash
            // rfind returns npos, and npos + 1 wraps to 0, so the whole id is kept. One point
            // serves both windows, so their pointers agree.
            const QPointF at = fresh.centre_of(id.substr(id.rfind('/') + 1));
            cached.move_to(at);
            fresh.move_to(at);
            compare(id.c_str());
        }
        cached.mouse_exit();
        fresh.mouse_exit();
        compare("pointer gone");
    }
}

// These images are for looking at: no reference is compared, and only the size and the saving are
// checked.
TEST(Samples, RenderToPng) {
    render_sample("card", card, QSize(420, 300));
    render_sample("list-10000", long_list, QSize(320, 400));
    render_sample("menu-over-content", menu_over_content, QSize(320, 320));
    render_sample("text-runs", mixed_runs, QSize(320, 160));
    render_sample("layers", layers, QSize(360, 300));
}

}  // namespace
