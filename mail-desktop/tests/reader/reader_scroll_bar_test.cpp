// The reader's scroll bar on a 2 MiB mail, through the main window's own
// pointer events: a press on the track below the thumb moves one page, and
// the thumb dragged to the end of its track shows the end of the mail.
#include "../i18n/demo_program.h"
#include "heavy_mail.h"
#include "long_mail_body.h"
#include "qui/layout.h"
#include "qui/scroll_bar.h"
#include "qui/window.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

// The pointers lead into the window's element tree, which owns what they point to. The bar is a
// copy of the geometry at the time of the call, so it has to be fetched again after the page
// scrolls.
struct ReaderBody {
    qui::Element* container;
    qui::ScrollState* state;
    qui::ScrollBarGeometry bar;
};

// Empty both when no mail body is found and when the body has no vertical bar.
std::optional<ReaderBody> reader_body(qui::Window& window) {
    const auto body = long_mail_body(window);
    if (!body) return std::nullopt;
    const auto bar = qui::scroll_bar_geometry(*body->container, *body->state, qui::ScrollAxis::Vertical);
    if (!bar) return std::nullopt;
    return ReaderBody{body->container, body->state, *bar};
}

TEST(ReaderScrollBar, TheTrackPagesAndTheThumbReachesTheEndOfALongMail) {
    quillery::test::TempFolder folder;
    const auto file = folder.path() / "long-mail.html";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program reads the file.
    std::ofstream(file, std::ios::binary) << bench::limit_document();
    DemoProgram program("inbox", "it", {"--demo-html", file.string()});
    ASSERT_TRUE(program.opened());
    qui::Window& window = program.main();
    auto body = reader_body(window);
    ASSERT_TRUE(body) << "the reader shows the mail in a container that scrolls";
    // The bar is checked at full opacity only after the pointer has moved over the body.
    window.dispatch_mouse_move({body->container->geometry().clip.center(), std::nullopt, {}});
    program.settle();
    body = reader_body(window);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->state->bar.opacity, 1);
    EXPECT_GT(body->state->max_offset.y(), 50 * body->state->viewport.height()) << "a long mail";

    // Twenty pixels under the thumb's lower edge and on its centre line, so the press lands on the
    // track and not on the thumb.
    const QPointF below(body->bar.thumb.center().x(), body->bar.thumb.bottom() + 20);
    window.dispatch_mouse_move({below, std::nullopt, {}});
    window.dispatch_mouse_down({below, qui::MouseButton::Left, {}, 1});
    window.dispatch_mouse_up({below, qui::MouseButton::Left, {}, 1});
    program.settle();
    // The mail was at its top, so the offset equals one page: 0.9 of the viewport, which keeps a
    // tenth of the old view on screen.
    EXPECT_DOUBLE_EQ(body->state->offset.y(), 0.9 * body->state->viewport.height());

    // Paging has moved the thumb, and the old rectangle would give a wrong grip point.
    body = reader_body(window);
    ASSERT_TRUE(body);
    const QPointF grip = body->bar.thumb.center();
    // 200 pixels past the end of the track: the offset must stop exactly at its maximum, even
    // though the pointer goes further.
    const QPointF end(grip.x(), body->bar.track.bottom() + 200);
    window.dispatch_mouse_move({grip, std::nullopt, {}});
    window.dispatch_mouse_down({grip, qui::MouseButton::Left, {}, 1});
    // Goes through a halfway point so that the drag is made of several moves, as with a real
    // pointer.
    window.dispatch_mouse_move({(grip + end) / 2, std::nullopt, {}});
    window.dispatch_mouse_move({end, std::nullopt, {}});
    window.dispatch_mouse_up({end, qui::MouseButton::Left, {}, 1});
    program.settle();
    body = reader_body(window);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->state->offset.y(), body->state->max_offset.y());
    EXPECT_TRUE(shows_its_end({body->container, body->state})) << "the mail's last line is on screen";
}

}  // namespace
}  // namespace quillery::testing
