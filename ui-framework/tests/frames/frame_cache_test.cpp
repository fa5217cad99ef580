/*
 * Checks that frames drawn with the frame caches on place every element just where a frame drawn
 * without them does. CachedAndFresh gives one render callback to two windows and draws the second
 * with the caches switched off, and geometry_of flattens each tree so that the two can be
 * compared. The callbacks build their elements anew for a frame, so a test changes a captured
 * value or moves the pointer, has both windows follow, and then compares.
 */
#include "qui/div.h"
#include "qui/frame_caches.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// Every element of the last frame with where it sits, in tree order.
std::vector<std::pair<std::string, QRectF>> geometry_of(const Element& element) {
    // The element comes before its descendants, so two results are equal only if ids, rectangles
    // and tree order all agree.
    std::vector<std::pair<std::string, QRectF>> out{{element.global_id(), element.bounds()}};
    for (const auto& child : element.child_elements())
        for (auto& item : geometry_of(*child)) out.push_back(std::move(item));
    return out;
}

// A window drawn with the frame caches and one drawn from scratch, showing
// the same view.
class CachedAndFresh {
public:
    explicit CachedAndFresh(std::function<AnyElement(Window&)> render)
        : cached_(view_of(render), {400, 300}), fresh_(view_of(std::move(render)), {400, 300}) {}
    TestWindow& cached() { return cached_; }
    void redraw() {
        cached_.window().notify();
        cached_.draw();
        // The switch is not tied to a window, so it is off only while fresh_ draws. Left off, it
        // would make later frames of cached_ fresh as well, and the comparison would prove
        // nothing.
        set_frame_caches_enabled(false);
        fresh_.window().notify();
        fresh_.draw();
        set_frame_caches_enabled(true);
    }
    void move_to(QPointF at) {
        cached_.move_to(at);
        // The hover test compares layouts straight after a move, with no redraw between, so the
        // switch has to cover the move too.
        set_frame_caches_enabled(false);
        fresh_.move_to(at);
        set_frame_caches_enabled(true);
    }
    void expect_same_layout() {
        EXPECT_EQ(geometry_of(*cached_.window().root_element()), geometry_of(*fresh_.window().root_element()));
    }

private:
    TestWindow cached_, fresh_;
};

struct Step {
    const char* what;
    // The defaults describe the first frame. Steps are filled in by position, so one that changes
    // a late field must spell out those before it.
    QString label = "short";
    double text_size = 14;
    bool min_width = true;
    bool a_shown = true;
    bool reversed = false;
};

AnyElement stepped(const Step& s) {
    auto a = div().id("a").w(30).h(20).flex_shrink_0().style_with([&s](Style& style) {
        if (!s.a_shown) style.display = qui::Display::None;
    });
    auto b = div().id("b").h(10).style_with([&s](Style& style) {
        if (s.min_width) style.min_width = px(80);
    });
    auto label = div().id("label").child(text(s.label));
    // The text size is set on the row, not on the label, so the label changes size through
    // inheritance alone.
    auto row = div().id("row").flex_row().gap(6).p(4).text_size(s.text_size);
    if (s.reversed) std::move(row).child(std::move(b)).child(std::move(label)).child(std::move(a));
    else std::move(row).child(std::move(a)).child(std::move(label)).child(std::move(b));
    return into_element(div().flex_col().child(std::move(row)).child(div().id("below").h(12)));
}

TEST(FrameCaches, ChangesThatAlterSizeLayOutAgain) {
    const Step steps[] = {
        {"first frame"},
        {"longer text", "a label that is a good deal longer"},
        {"inherited font size", "a label that is a good deal longer", 22},
        {"minimum width dropped, a hidden", "short", 14, false, false},
        {"children reordered", "short", 14, true, true, true},
        {"back to the first frame"},
    };
    // The callback reads this variable by reference, so it must be assigned before redraw() for a
    // step to show.
    Step current = steps[0];
    CachedAndFresh windows([&current](Window&) { return stepped(current); });
    double last_label_width = -1;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        current = step;
        windows.redraw();
        windows.expect_same_layout();
        const double width = windows.cached().bounds("label")->width();
        if (std::string_view(step.what) == "longer text") {
            EXPECT_GT(width, last_label_width);
        }
        last_label_width = width;
    }
}

TEST(FrameCaches, HoverStyleThatAltersSizeLaysOutAgain) {
    CachedAndFresh windows([](Window&) {
        return into_element(div().flex_row().child(div().id("a").w(40).h(20).hover([](StyleSetter& s) { s.w(90).p(6); }))
                                .child(div().id("b").w(40).h(20)));
    });
    windows.redraw();
    const double b_left = windows.cached().bounds("b")->left();
    windows.move_to(windows.cached().centre_of("a"));
    windows.expect_same_layout();
    // Hovering widens "a" from 40 to 90, which pushes "b" 50 to the right; the padding of 6 is
    // expected to add nothing.
    EXPECT_EQ(windows.cached().bounds("b")->left(), b_left + 50);
    windows.move_to(QPointF(300, 200));
    windows.expect_same_layout();
    EXPECT_EQ(windows.cached().bounds("b")->left(), b_left);
}

TEST(FrameCaches, DuplicateIdsAmongSiblingsEachGetTheirOwnPlace) {
    CachedAndFresh windows([](Window&) {
        return into_element(div().flex_row().child(div().id("twin").w(20).h(10)).child(div().id("twin").w(50).h(10))
                                .child(div().id("after").w(5).h(10)));
    });
    // The second frame is the first that can reuse anything kept from an earlier one.
    for (int frame = 0; frame < 2; ++frame) {
        windows.redraw();
        windows.expect_same_layout();
        // 20 + 50 = 70. If one twin took the other's width, this would be 40 or 100.
        EXPECT_EQ(windows.cached().bounds("after")->left(), 70);
    }
}

}  // namespace
