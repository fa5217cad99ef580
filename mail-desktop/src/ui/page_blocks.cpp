/*
 * Assembles the layout blocks of pages, sheets and cards as element trees. A page takes two steps:
 * page_scaffold hands out a scroll area and an empty column, and once the caller has filled the
 * column, page_finish nests it in the scroll area. Headers, empty states and notices share two
 * private helpers, one that sets a trailing element beside a text block and one that lays out
 * action buttons. Colours come from current_theme() while a block is being built, so a changed
 * theme shows once the blocks are built again.
 */
#include "ui/page_blocks.h"

#include "i18n/translator.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/icon_tile.h"
#include "ui/button.h"
#include "ui/window_controls.h"

namespace quillery {

namespace {

// The left block of both headers has flex_1, so it takes whatever width the trailing element
// leaves. The trailing element is added untested: the headers' default nullptr reaches add_child
// as it is.
qui::Div heading_row(qui::Div left, qui::AnyElement trailing) {
    qui::Div row = qui::div().flex().flex_row().gap(16).child(std::move(left));
    row.add_child(std::move(trailing));
    return row;
}

// The 8 px top padding adds to the gap of the column it joins: 12 + 8 = 20 px above the buttons in
// empty_state, 4 + 8 = 12 px in notice_card. Both callers skip the row when there are no actions,
// since an empty one would still take up that space.
qui::Div action_row(std::vector<qui::AnyElement> actions) {
    return qui::div().flex().flex_row().gap(8).pt(8).children(std::move(actions));
}

}  // namespace

PageScaffold page_scaffold(std::string id, double max_width) {
    const Theme& theme = current_theme();
    // The two values follow the member order of PageScaffold, scroll area first. Both are a
    // qui::Div, so swapping them would still compile.
    return {
        qui::div()
            .id(std::move(id))
            .flex()
            .flex_col()
            .flex_1()
            .min_w(0)
            .size_full()
            .overflow_y_scroll()
            .scroll_padding_top(kTopBandHeight)
            .bg(theme.background),
        qui::div().flex().flex_col().w_full().max_w(max_width).pt(56).pr(32).pb(48).pl(32),
    };
}

// Both parts are taken over by move, so the column has to be complete by now. It fills the width
// up to its maximum and is centred beyond that: a 720 px maximum in a 1000 px area leaves 140 px
// on either side.
qui::Div page_finish(qui::Div scroll_area, qui::Div column) {
    // The wrapper keeps its content height: shrinking it to the scroll area
    // would squeeze the page instead of letting it scroll.
    return std::move(scroll_area).child(
        qui::div().flex().flex_row().flex_shrink_0().justify_center().w_full().child(std::move(column)));
}

qui::Div page_header(QString title, std::optional<QString> subtitle, qui::AnyElement trailing) {
    const Theme& theme = current_theme();
    // The zero minimum width lets the text block become narrower than its longest line, so a long
    // title or subtitle does not push the trailing element out of the row.
    qui::Div left = qui::div().flex().flex_col().flex_1().min_w(0).gap(4).child(
        qui::text(std::move(title)).text_size(28).font_weight(560).line_height(qui::LineHeight::px(34)).text_color(theme.text));
    // The result of child() is dropped here and in the similar statements below: the code relies
    // on the call changing the element in place, with std::move merely selecting the overload.
    if (subtitle) std::move(left).child(qui::text(std::move(*subtitle)).text_size(14).text_color(theme.text_secondary).line_clamp(2));
    return heading_row(std::move(left), std::move(trailing)).items_center();
}

// The trailing element is aligned with the bottom of the text block, where page_header centres it.
qui::Div section_header(QString title, std::optional<QString> subtitle, qui::AnyElement trailing) {
    const Theme& theme = current_theme();
    qui::Div left = qui::div().flex().flex_col().flex_1().min_w(0).gap(2).child(
        qui::text(std::move(title)).text_size(15).font_weight(560).text_color(theme.text));
    // No line clamp here, so a long section subtitle wraps in full, while a page subtitle stops at
    // two lines.
    if (subtitle) std::move(left).child(qui::text(std::move(*subtitle)).text_size(13).text_color(theme.text_muted));
    return heading_row(std::move(left), std::move(trailing)).items_end();
}

// Fills its parent and centres the block both ways. The icon's wrapper adds 4 px to the 12 px gap,
// which puts the title 16 px below the icon.
qui::Div empty_state(std::string_view icon_name, QString title, QString description,
                     std::vector<qui::AnyElement> actions) {
    const Theme& theme = current_theme();
    qui::Div block = qui::div()
                         .flex()
                         .flex_col()
                         .items_center()
                         .justify_center()
                         .flex_1()
                         .size_full()
                         .gap(12)
                         .p(32)
                         .child(qui::div().pb(4).child(icon_tile(icon_name, 40, theme.text_secondary)))
                         .child(qui::text(std::move(title)).text_size(15).font_weight(560).text_color(theme.text))
                         .child(qui::text(std::move(description))
                                    .max_w(300)
                                    .text_size(13)
                                    .text_color(theme.text_secondary)
                                    .text_center());
    // Tested before the move, and added last so that the buttons sit under the description.
    if (!actions.empty()) std::move(block).child(action_row(std::move(actions)));
    return block;
}

qui::Div notice_card(std::string id, std::string_view icon_name, QString title, QString text,
                     std::vector<qui::AnyElement> actions, std::function<void(qui::Window&)> on_dismiss) {
    const Theme& theme = current_theme();
    qui::Div body = qui::div()
                        .flex()
                        .flex_col()
                        .flex_1()
                        .min_w(0)
                        .gap(4)
                        .child(qui::text(std::move(title)).font_weight(480).text_color(theme.text))
                        .child(qui::text(std::move(text)).text_size(13).text_color(theme.text_secondary));
    // Unlike in empty_state, the buttons may wrap, because the icon and the dismiss button narrow
    // the space left for them.
    if (!actions.empty()) std::move(body).child(action_row(std::move(actions)).flex_wrap());
    // The id is copied, not moved, because the dismiss button derives its own id from it further
    // down.
    qui::Div notice = card(16, 16).id(id).flex().flex_row().items_start().gap(12).child(icon_tile(icon_name, 32)).child(
        std::move(body));
    // An empty std::function counts as false. The test has to come before the callback is moved
    // into the click handler.
    if (on_dismiss) {
        std::move(notice).child(IconButton{
            .on_click = [on_dismiss = std::move(on_dismiss)](const qui::ClickEvent&, qui::Window& window) {
                on_dismiss(window);
            },
            .tooltip = QString::fromStdString(tr("Nascondi")),
            .icon = "xmark",
            .id = id + "-dismiss",
            .size = 30,
            .icon_size = 14,
        });
    }
    return notice;
}

// Without flex_shrink_0 a column short of space could squeeze the one-pixel line to nothing.
qui::Div divider() { return qui::div().h(1).w_full().flex_shrink_0().bg(current_theme().border); }

qui::Div vertical_divider() { return qui::div().w(1).h_full().flex_shrink_0().bg(current_theme().border); }

// Sets the surface but no layout direction, so callers add their own flex calls, as notice_card
// does. The shadow values are colour, x, y, blur, spread and inset: a wide one 3 px down with 16
// px blur, and a tight one 1 px down with 2 px blur.
qui::Div card(double padding, double radius) {
    const Theme& theme = current_theme();
    return qui::div()
        .p(padding)
        .rounded(radius)
        .bg(theme.surface)
        .border(1)
        .border_color(theme.border)
        .shadow({{theme.ink.alpha_mul(0.05f), 0, 3, 16, 0, false}, {theme.ink.alpha_mul(0.04f), 0, 1, 2, 0, false}});
}

// Differs from card in being a ready-made column with fixed padding and radius, and in taking its
// edge from raised_border instead of the theme's border colour.
qui::Div tile_surface() {
    const Theme& theme = current_theme();
    return qui::div()
        .flex()
        .flex_col()
        .gap(2)
        .p(8)
        .rounded(20)
        .bg(theme.surface)
        .border(1)
        .border_color(raised_border(0.12))
        .shadow({{theme.ink.alpha_mul(0.05f), 0, 2, 6, 0, false}, {theme.ink.alpha_mul(0.04f), 0, 8, 20, 0, false}});
}

// The caption is drawn above the value although the value is the first argument. Caption and note
// are cut off when too wide; the value is not truncated.
qui::Div metric_tile(QString value, QString caption, std::optional<QString> note) {
    const Theme& theme = current_theme();
    // Grows and shrinks from its content size: a zero basis collapses the
    // column to no height on the tile surface, whose height is not fixed.
    qui::Div column = qui::div()
                          .flex()
                          .flex_col()
                          .flex_grow(1)
                          .flex_shrink(1)
                          .min_w(0)
                          .gap(6)
                          .child(qui::text(std::move(caption)).text_size(13).text_color(theme.text_secondary).truncate())
                          .child(qui::text(std::move(value)).text_size(26).font_weight(480).line_height(qui::LineHeight::px(30)).text_color(theme.text));
    if (note) std::move(column).child(qui::text(std::move(*note)).text_size(12).text_color(theme.text_muted).truncate());
    return column;
}

qui::Div hover_row(std::string id) {
    // The tint is held by value because the style callbacks run after this function has returned.
    // Its alpha is scaled to 4 % under the pointer and 8 % while pressed, so a press reads as a
    // stronger hover.
    const qui::Hsla tint_base = current_theme().dark ? qui::white() : current_theme().ink;
    return qui::div()
        .id(std::move(id))
        .flex()
        .flex_row()
        .w_full()
        .p(12)
        .rounded(12)
        .cursor_pointer()
        .hover([tint_base](qui::StyleSetter& s) { s.bg(tint_base.alpha_mul(0.04f)); })
        .active([tint_base](qui::StyleSetter& s) { s.bg(tint_base.alpha_mul(0.08f)); });
}

// The text is added as a bare string, so its size, weight and colour are set on the box around it.
qui::Div keycap(QString text) {
    const Theme& theme = current_theme();
    return qui::div()
        .flex_shrink_0()
        .flex()
        .flex_row()
        .items_center()
        .px(6)
        .h(20)
        .rounded(6)
        .bg(theme.surface_subtle)
        .border(1)
        .border_color(theme.border)
        .text_size(11)
        .font_weight(480)
        .text_color(theme.text_secondary)
        .child(std::move(text));
}

}  // namespace quillery
