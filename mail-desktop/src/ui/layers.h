// The overlays a window paints above its content, bottom to top. Pop-ups
// opened from the content (dropdowns 1, context menus 2, an input's edit
// menu 10) lie under the window's own layers, which keep this order
// whatever was opened first.
#pragma once

namespace quillery::layers {

// The title strip's search field over the page: first in the tree, it lies
// under the pop-ups of the same rank that the content opens.
inline constexpr int kTitleStrip = 1;
inline constexpr int kSheet = 20;
inline constexpr int kPalette = 21;
inline constexpr int kToast = 22;
inline constexpr int kWindowControls = 23;

}  // namespace quillery::layers
