/*
 * Checks Yoga's flex layout by building a small tree, calculating it once and comparing the
 * resulting frames with sizes worked out by hand.
 */
#include <gtest/gtest.h>
#include <yoga/Yoga.h>

namespace {

struct Frame {
    float left, top, width, height;
    // Exact float comparison works here because all expected values are whole numbers.
    bool operator==(const Frame&) const = default;
};

Frame frame_of(YGNodeConstRef node) {
    return {YGNodeLayoutGetLeft(node), YGNodeLayoutGetTop(node), YGNodeLayoutGetWidth(node),
            YGNodeLayoutGetHeight(node)};
}

// A 300x200 column with padding 10 and gap 8: a fixed 40-high header, then a
// row (gap 4) holding a 50-wide sidebar and a growing content pane.
TEST(Yoga, LaysOutRowsAndColumnsWithGapAndPadding) {
    YGNodeRef root = YGNodeNew();
    YGNodeStyleSetWidth(root, 300);
    YGNodeStyleSetHeight(root, 200);
    YGNodeStyleSetFlexDirection(root, YGFlexDirectionColumn);
    YGNodeStyleSetPadding(root, YGEdgeAll, 10);
    // The row gutter separates items stacked in a column; the column gutter used below separates
    // items side by side.
    YGNodeStyleSetGap(root, YGGutterRow, 8);

    YGNodeRef header = YGNodeNew();
    YGNodeStyleSetHeight(header, 40);
    YGNodeRef body = YGNodeNew();
    YGNodeStyleSetFlexGrow(body, 1);
    YGNodeStyleSetFlexDirection(body, YGFlexDirectionRow);
    YGNodeStyleSetGap(body, YGGutterColumn, 4);
    YGNodeRef sidebar = YGNodeNew();
    YGNodeStyleSetWidth(sidebar, 50);
    YGNodeRef content = YGNodeNew();
    YGNodeStyleSetFlexGrow(content, 1);

    YGNodeInsertChild(root, header, 0);
    YGNodeInsertChild(root, body, 1);
    YGNodeInsertChild(body, sidebar, 0);
    YGNodeInsertChild(body, content, 1);
    YGNodeCalculateLayout(root, YGUndefined, YGUndefined, YGDirectionLTR);

    EXPECT_EQ(frame_of(header), (Frame{10, 10, 280, 40}));
    // Top is 10 + 40 + 8 = 58, and the height left to grow into is 200 - 20 - 40 - 8 = 132.
    EXPECT_EQ(frame_of(body), (Frame{10, 58, 280, 132}));
    EXPECT_EQ(frame_of(sidebar), (Frame{0, 0, 50, 132}));
    // Positions are relative to the parent, so left is 50 + 4 = 54, and the width is 280 - 54 =
    // 226.
    EXPECT_EQ(frame_of(content), (Frame{54, 0, 226, 132}));
    // Frees the children along with the root, so they must not be freed separately.
    YGNodeFreeRecursive(root);
}

}  // namespace
