#include "palette/top_search.h"

#include "app/mail_app.h"
#include "i18n/translator.h"
#include "palette/palette.h"
#include "qui/text.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "ui/shortcut_label.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr double kFieldTop = 10, kFieldHeight = 32, kFieldWidth = 300;
// Between the message list and the field.
constexpr double kListGap = 16;
// The window's top right corner, where the caption buttons sit (the title
// strip leaves it to them too): the field ends before it.
constexpr double kCaptionArea = 140;

bool over_reading_pane(const MailApp& app) { return app.section.is_mail_list() || !app.search_text().empty(); }

}  // namespace

double top_search_left(const MailApp& app, double sidebar_width, double list_width, double window_width) {
    const double s = std::clamp(sidebar_width, 220.0, 360.0);
    if (over_reading_pane(app)) {
        const double list_max = std::clamp(window_width - s - 420, 300.0, 640.0);
        return s + std::clamp(list_width, 300.0, list_max) + kListGap;
    }
    return s + std::max((window_width - s - 300) * 0.5, 16.0);
}

qui::AnyElement render_top_search(const std::shared_ptr<MailApp>& app, qui::Window& window) {
    const Theme& theme = current_theme();
    const double left = top_search_left(*app, app->preferences.sidebar_width, app->preferences.list_width,
                                        window.size().width());
    // Over the reading pane beside a message list, else over the page right of the sidebar.
    const bool over_list = over_reading_pane(*app);
    const double backdrop_left = over_list ? left - kListGap : std::clamp<double>(app->preferences.sidebar_width, 220, 360);
    const QString label = QString::fromStdString(
        tr(app->section.kind == Section::Kind::Settings ? "Cerca impostazioni" : "Cerca nella posta"));
    std::weak_ptr<MailApp> weak = app;
    qui::Div field = qui::div()
                         .id("top-search")
                         .absolute()
                         .top(kFieldTop)
                         .left(left - backdrop_left)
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
                         .on_click([weak](const qui::ClickEvent&, qui::Window& w) {
                             if (auto self = weak.lock()) focus_search(*self, w);
                         })
                         .child(icon("magnifyingglass", 13))
                         .child(qui::text(label).flex_1().min_w(0).truncate())
                         .child(keycap(shortcut_label("cmd-k")));
    field.interactivity().role = qui::AccessibleRole::Button;
    field.interactivity().accessible_name = label;
    // Content scrolled up passes under a band of the page's own colour, not
    // under the field alone. The band takes no presses: the title strip under
    // it still moves the window.
    return qui::into_element(qui::div()
                                 .absolute()
                                 .top(0)
                                 .left(backdrop_left)
                                 .right(0)
                                 .h(kFieldTop + kFieldHeight + kFieldTop)
                                 .bg(over_list ? theme.surface : theme.background)
                                 .child(std::move(field)));
}

}  // namespace quillery
