#pragma once

#include "qui/window.h"

#include <QRectF>
#include <QString>
#include <string>
#include <vector>

namespace qui::testing {

// A place where what a window's last frame paints cannot be read or reached.
struct LayoutFault {
    enum class Kind {
        // Two texts draw over each other, neither lying on a surface painted above the other.
        OverlappingText,
        // A line box is shorter than its font's ascent and descent (by more
        // than the tenth a tight title may take): its lines overprint.
        ShortLineBox,
        // Text cut by a clipping ancestor without an ellipsis to say so.
        ClippedText,
        // A scroll container cannot scroll far enough to show the end of its content.
        UnreachableScrollEnd,
        // A text whose laid-out lines do not draw all of it, though it is
        // neither clamped nor cut with an ellipsis.
        LostText,
        // A scroll container that can scroll draws no bar under the pointer,
        // or its thumb lies outside what shows or under something else.
        MissingScrollBar,
        // A control the keyboard focused draws no focus ring, or none that shows.
        MissingFocusRing,
    };
    Kind kind;
    std::string where;  // the element's id (or that of its nearest ancestor with one) and its text
    QRectF area;        // window coordinates
};

// Looks over the window's last frame (drawn first when it is due) for texts
// that overprint or are cut, and scroll containers that do not reach their
// end. Texts under an ancestor of (almost) no opacity are not looked at.
std::vector<LayoutFault> check_layout(Window& window);

// Rests the pointer on every scroll container of the window that can scroll
// and that a press at its centre reaches, one after the other, and looks
// whether each draws its bar with a thumb a press reaches; the pointer then
// leaves the window.
std::vector<LayoutFault> check_scroll_bars(Window& window);

// Walks the keyboard's focus with Tab through the stops of the window (or of
// its open layer) once round, at most `most` of them, and looks whether each
// that is no text input (those draw a ring of their own) draws the focus
// ring where it shows. The focus is left where the walk ends.
std::vector<LayoutFault> check_focus_rings(Window& window, std::size_t most = 200);

std::string describe(const std::vector<LayoutFault>& faults);

// The characters of a text that must reach the screen: all but white space,
// line separators, format and control characters and combining marks (a
// pile of marks is drawn only up to its limit).
QString visible_characters(QStringView text);

// Whether `drawn` shows every visible character of `text`, in order.
bool draws_all_of(QStringView text, QStringView drawn);

// Scrolls every scroll container of the window's last frame as far as it
// goes, and draws until the frame settles (a list builds the rows it reaches).
void scroll_to_ends(Window& window);

}  // namespace qui::testing
