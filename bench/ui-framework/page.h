// The benchmarks' page: about 2,000 elements in 200 rows, one of which can
// change its text.
#pragma once

#include "qui/div.h"
#include "qui/text.h"

#include <QSize>
#include <string>

namespace qui::bench {

inline constexpr int kRows = 200;
inline const QSize kWindowSize(1080, 800);

// What the page shows: a row's text changes when its version does.
struct PageState {
    int changed_row = 0;
    int version = 0;
};

inline AnyElement page(const PageState& state) {
    // The hover benchmark moves the mouse to y 40 and y 100 to hit the first and second rows, so a
    // change to this padding or gap, or to the row heights, can make it miss them.
    auto root = div().size_full().flex_col().gap(4).p(12).overflow_y_scroll().id("page");
    for (int card = 0; card < kRows; ++card) {
        auto row = div().id("row" + std::to_string(card)).flex_row().items_center().gap(8).p(8).rounded(12).bg(white()).border(1)
                       .border_color(hsla(0.6f, 0.2f, 0.2f, 0.12f)).hover([](StyleSetter& s) { s.bg(hsla(0.6f, 0.3f, 0.97f, 1)); });
        // std::move only casts here: child() adds to the builder in place, so row stays usable for
        // the next calls. The hue repeats every ten rows, so card 23 gets 0.3.
        std::move(row).child(div().size(24).rounded(12).bg(hsla(0.1f * static_cast<float>(card % 10), 0.6f, 0.6f, 1)));
        auto column = div().flex_col().flex_1().gap(2);
        std::move(column).child(text("Sender " + std::to_string(card)).font_weight(600));
        // Other rows stay at 0, so raising version alters a single subject: with changed_row 3 and
        // version 5, row 3 ends in "take 5".
        const int version = card == state.changed_row ? state.version : 0;
        std::move(column).child(div().truncate().child(
            text("Subject line of message number " + std::to_string(card) + " with some more words, take " + std::to_string(version))));
        std::move(row).child(std::move(column));
        std::move(row).child(div().px(6).rounded(6).bg(hsla(0.62f, 0.8f, 0.5f, 1)).child(text("new")));
        std::move(row).child(div().size(8));
        std::move(root).child(std::move(row));
    }
    return into_element(std::move(root));
}

}  // namespace qui::bench
