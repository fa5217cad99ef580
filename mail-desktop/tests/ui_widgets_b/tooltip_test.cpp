#include "ui/page_blocks.h"
#include "ui/tooltip.h"
#include "widget_fixture.h"

namespace quillery {
namespace {

using testing::expect_color;
using testing::WidgetWindow;

TEST(Tooltip, LongTextWrapsWithinTheBoxAndDarkColours) {
    for (const bool dark : {false, true}) {
        const QString long_text = QString("Archivia la conversazione selezionata e passa alla successiva ").repeated(3);
        auto tip = std::make_shared<Tooltip>(long_text);
        WidgetWindow w(dark, [&] { return qui::into_element(tip); });
        w.save(dark ? "tooltip_dark" : "tooltip_light");
        const Theme& theme = current_theme();
        qui::Element& label = w.get("tooltip-label");
        EXPECT_EQ(label.bounds().left(), 8);
        EXPECT_EQ(label.bounds().top(), 10);
        EXPECT_LE(label.bounds().width(), 320 + 2);
        EXPECT_GT(label.bounds().height(), 40);
        expect_color(label.style().border_color, dark ? qui::white().alpha_mul(0.12f) : theme.ink.alpha_mul(0.12f));
        ASSERT_EQ(label.style().shadows.size(), 3u);
        const float alphas[] = {0.08f, 0.07f, 0.04f};
        for (std::size_t i = 0; i < 3; ++i) expect_color(label.style().shadows[i].color, theme.ink.alpha_mul(alphas[i]));
        EXPECT_EQ(label.style().shadows[2].offset_y, 26);
        EXPECT_EQ(label.style().text.font_size, 12);
    }
}

// The framework paints tooltips in their own layer, outside the element tree,
// so this looks at the pixels just below and right of the pointer.
TEST(Tooltip, ShownBesideTheNoticeDismissButtonAfterARest) {
    WidgetWindow w(false, [] {
        return qui::into_element(qui::div().items_start().child(qui::div().w(360).child(
            notice_card("home-notice-style", "sparkles", "Titolo", "Testo", {}, [](qui::Window&) {}))));
    });
    w->advance_clock(std::chrono::milliseconds(0));
    w->hover("home-notice-style-dismiss");
    const QPointF pointer = w->centre_of("home-notice-style-dismiss");
    const QPoint inside_label = (pointer + QPointF(40, 12)).toPoint();
    const QRgb surface = current_theme().surface.to_qcolor().rgb();
    EXPECT_NE(w->render().pixelColor(inside_label).rgb(), surface);
    w->advance_clock(std::chrono::milliseconds(600));
    EXPECT_EQ(w->render().pixelColor(inside_label).rgb(), surface);
    w.save("tooltip_on_notice");
}

}  // namespace
}  // namespace quillery
