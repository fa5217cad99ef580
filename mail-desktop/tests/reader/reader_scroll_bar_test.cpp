// The reader's scroll bar on a 2 MiB mail, through the main window's own
// pointer events: a press on the track below the thumb moves one page, and
// the thumb dragged to the end of its track shows the end of the mail.
#include "../i18n/demo_program.h"
#include "heavy_mail.h"
#include "qui/layout.h"
#include "qui/scroll_bar.h"
#include "qui/text.h"
#include "qui/window.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

qui::Element* find_prefixed(qui::Element& element, std::string_view prefix) {
    if (element.element_id().starts_with(prefix)) return &element;
    for (auto& child : element.child_elements())
        if (qui::Element* found = find_prefixed(*child, prefix)) return found;
    return nullptr;
}

const qui::Text* last_text(const qui::Element& element) {
    for (auto it = element.child_elements().rbegin(); it != element.child_elements().rend(); ++it)
        if (const qui::Text* text = last_text(**it)) return text;
    return dynamic_cast<const qui::Text*>(&element);
}

struct ReaderBody {
    qui::Element* container;
    qui::ScrollState* state;
    qui::ScrollBarGeometry bar;
};

std::optional<ReaderBody> reader_body(qui::Window& window) {
    qui::Element* container = find_prefixed(*window.root_element(), "message-body-");
    if (!container || !container->interactivity_if_any() || !container->interactivity_if_any()->scroll) return std::nullopt;
    qui::ScrollState* state = container->interactivity_if_any()->scroll.get();
    const auto bar = qui::scroll_bar_geometry(*container, *state, qui::ScrollAxis::Vertical);
    if (!bar) return std::nullopt;
    return ReaderBody{container, state, *bar};
}

TEST(ReaderScrollBar, TheTrackPagesAndTheThumbReachesTheEndOfALongMail) {
    quillery::test::TempFolder folder;
    const auto file = folder.path() / "long-mail.html";
    std::ofstream(file, std::ios::binary) << bench::limit_document();
    DemoProgram program("inbox", "it", {"--demo-html", file.string()});
    ASSERT_TRUE(program.opened());
    qui::Window& window = program.main();
    auto body = reader_body(window);
    ASSERT_TRUE(body) << "the reader shows the mail in a container that scrolls";
    window.dispatch_mouse_move({body->container->geometry().clip.center(), std::nullopt, {}});
    program.settle();
    body = reader_body(window);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->state->bar.opacity, 1);
    EXPECT_GT(body->state->max_offset.y(), 50 * body->state->viewport.height()) << "a long mail";

    const QPointF below(body->bar.thumb.center().x(), body->bar.thumb.bottom() + 20);
    window.dispatch_mouse_move({below, std::nullopt, {}});
    window.dispatch_mouse_down({below, qui::MouseButton::Left, {}, 1});
    window.dispatch_mouse_up({below, qui::MouseButton::Left, {}, 1});
    program.settle();
    EXPECT_DOUBLE_EQ(body->state->offset.y(), 0.9 * body->state->viewport.height());

    body = reader_body(window);
    ASSERT_TRUE(body);
    const QPointF grip = body->bar.thumb.center();
    const QPointF end(grip.x(), body->bar.track.bottom() + 200);
    window.dispatch_mouse_move({grip, std::nullopt, {}});
    window.dispatch_mouse_down({grip, qui::MouseButton::Left, {}, 1});
    window.dispatch_mouse_move({(grip + end) / 2, std::nullopt, {}});
    window.dispatch_mouse_move({end, std::nullopt, {}});
    window.dispatch_mouse_up({end, qui::MouseButton::Left, {}, 1});
    program.settle();
    body = reader_body(window);
    ASSERT_TRUE(body);
    EXPECT_EQ(body->state->offset.y(), body->state->max_offset.y());
    const qui::Text* last = last_text(*body->container);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->content().endsWith("end")) << last->content().right(40).toStdString();
    const QRectF shows = body->container->geometry().clip;
    EXPECT_GE(last->bounds().top(), shows.top());
    EXPECT_LE(last->bounds().bottom(), shows.bottom() + 0.5) << "the mail's last line is on screen";
}

}  // namespace
}  // namespace quillery::testing
