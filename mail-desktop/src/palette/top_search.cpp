#include "palette/top_search.h"

#include "i18n/translator.h"
#include "palette/palette.h"
#include "qui/text.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "ui/shortcut_label.h"
#include "ui/window_controls.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr double kFieldTop = 10, kFieldHeight = kTopBandHeight - 2 * kFieldTop, kFieldWidth = 300;
// Between the message list and the field.
constexpr double kListGap = 16;
// The window's top right corner, where the caption buttons sit (the title
// strip leaves it to them too): the field ends before it.
constexpr double kCaptionArea = 140;

bool over_reading_pane(const Shell& shell) { return shell.shown_section().is_mail_list() || !shell.search_text().empty(); }

}  // namespace

double top_search_left(const Shell& shell, double sidebar_width, double list_width, double window_width) {
    const double s = std::clamp(sidebar_width, 220.0, 360.0);
    if (over_reading_pane(shell)) {
        const double list_max = std::clamp(window_width - s - 420, 300.0, 640.0);
        return s + std::clamp(list_width, 300.0, list_max) + kListGap;
    }
    return s + std::max((window_width - s - 300) * 0.5, 16.0);
}

TopSearch render_top_search(Shell& shell, PaletteState& palette, const TextInputHandle& palette_input,
                            qui::Window& window) {
    const Theme& theme = current_theme();
    const Preferences& preferences = shell.user_preferences();
    const double left = top_search_left(shell, preferences.sidebar_width, preferences.list_width, window.size().width());
    // Over the reading pane beside a message list, else over the page right of the sidebar.
    const bool over_list = over_reading_pane(shell);
    const double backdrop_left = over_list ? left - kListGap : std::clamp<double>(preferences.sidebar_width, 220, 360);
    const QString label = QString::fromStdString(
        tr(shell.shown_section().kind == Section::Kind::Settings ? "Cerca impostazioni" : "Cerca nella posta"));
    const ViewRef<PaletteState> ref = view_ref(shell, palette);
    qui::Div field = qui::div()
                         .id("top-search")
                         .absolute()
                         .top(kFieldTop)
                         .left(left)
                         .w(std::min(kFieldWidth, window.size().width() - kCaptionArea - left))
                         .h(kFieldHeight)
                         .flex()
                         .flex_row()
                         .items_center()
                         .gap(8)
                         .px(12)
                         .rounded(12)
                         .border(1)
                         .border_color(theme.border)
                         .bg(theme.dark ? theme.surface_subtle : theme.surface)
                         .text_size(13)
                         .text_color(theme.text_muted)
                         .cursor_pointer()
                         .hover([b = theme.border_strong, c = theme.text_secondary](qui::StyleSetter& s) {
                             s.border_color(b).text_color(c);
                         })
                         .on_mouse_down(qui::MouseButton::Left,
                                        [](const qui::MouseDownEvent&, qui::Window& w) { w.stop_propagation(); })
                         .on_click([ref, palette_input](const qui::ClickEvent&, qui::Window& w) {
                             ref([&](Shell& s, PaletteState& p) { focus_search(p, s, palette_input, w); });
                         })
                         .child(icon("magnifyingglass", 13))
                         .child(qui::text(label).flex_1().min_w(0).truncate())
                         .child(keycap(shortcut_label("cmd-k")));
    field.interactivity().role = qui::AccessibleRole::Button;
    field.interactivity().accessible_name = label;
    // Content scrolled up passes under a band of the page's own colour, not
    // under the field alone. The band takes no presses: the title strip under
    // it still moves the window.
    qui::Div band = qui::div()
                        .absolute()
                        .top(0)
                        .left(backdrop_left)
                        .right(0)
                        .h(kTopBandHeight)
                        .bg(over_list ? theme.surface : theme.background);
    return {qui::into_element(std::move(field)), qui::into_element(std::move(band))};
}

}  // namespace quillery
