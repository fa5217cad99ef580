/*
 * Assembles the elements of a settings page from the inside out: a control is made first, faded if
 * disabled, then set in a row, and rows go into a card with its caption and note. The switch
 * builders meet in one helper that ties the click to the shell; the row builders meet in one
 * layout that also links the title to the control for screen readers. Elements are moved from step
 * to step, so a caller must not use one after handing it on. Numbered steps pass their texts
 * through a small parser that turns markers into bold ranges.
 */
#include "settings/settings_rows.h"

#include "ui/accessible.h"
#include "i18n/translator.h"
#include "text_selection/selection_pass.h"
#include "qui/accessible_tree.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "ui/icon_tile.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "ui/toggle_switch.h"

namespace quillery {

namespace {

// A null source stays "no text" instead of becoming an empty string, because a row that has a
// description, even an empty one, gets the taller layout.
std::optional<QString> optional_tr(const char* source) {
    if (!source) return std::nullopt;
    return tr_q(source);
}

qui::AnyElement note_block(QString note) {
    return qui::into_element(qui::div().px(4).text_size(13).text_color(current_theme().text_muted).child(std::move(note)));
}

// Both kinds of caption look the same and differ only in the element id, which is how a search of
// the page tells a group's caption from that of a single card.
qui::Div caption(QString text, std::string_view id) {
    return qui::div()
        .pl(4)
        .text_size(13)
        .font_weight(480)
        .text_color(current_theme().text_secondary)
        .child(qui::text(std::move(text)).id(std::string(id)));
}

// Shared by the card and by the rows at its ends, whose corners are worked out from it; a change
// here moves both together.
constexpr double kSettingsCardRadius = 16;

qui::Div settings_card_box() { return card(0, kSettingsCardRadius).flex().flex_col(); }

// Depth first, the element itself before its children, so the outermost accessible node on the
// first branch that has one wins. The result points into the tree and is null when no node is
// found.
qui::Element* first_node(qui::Element& element) {
    if (qui::is_accessible_node(element)) return &element;
    for (auto& child : element.child_elements())
        if (qui::Element* found = first_node(*child)) return found;
    return nullptr;
}

// Common path of the plain, carried and whole-row switches. The handler gets the new state but the
// drawn one comes from `checked`, so the handler has to store the change for the next drawing to
// show it.
qui::AnyElement switch_with(const SettingsContext& context, std::string id, bool checked, bool disabled,
                            SwitchHandler handler) {
    // A weak handle, since the element may outlive the shell: locking it at the click either keeps
    // the shell alive for the length of the handler or skips the handler.
    std::weak_ptr<Shell> weak = context.shell.weak_shell();
    qui::AnyElement control = qui::into_element(
        toggle_switch(std::move(id), checked, [weak, handler = std::move(handler)](bool on, qui::Window& window) {
            if (auto shell = weak.lock()) handler(*shell, on, window);
        }));
    // The overlay stops clicks; a screen reader must not press through it either.
    control->interactivity().accessible.disabled = disabled;
    return disabled_overlay(std::move(control), disabled);
}

}  // namespace

QString tr_q(std::string_view source) { return QString::fromStdString(tr(source)); }

SettingsAction with_settings(const SettingsContext& context, std::function<void(Shell&, SettingsState&)> action) {
    // The Shell argument is ignored: the reference made here already binds the shell and the
    // settings state together, and hands both to the action.
    return [ref = view_ref(context.shell, context.settings), action = std::move(action)](Shell&) { ref(action); };
}

SwitchHandler on_agents(const SettingsContext& context, void (*setter)(AgentsState&, Shell&, bool)) {
    // The capture binds to the agents' state itself, not to the context. The context lives only
    // for one drawing, so a closure that referred to it would dangle by the time of a click.
    return [&agents = context.views.agents, setter](Shell& shell, bool on, qui::Window&) { setter(agents, shell, on); };
}

qui::Div settings_hint(QString text) { return caption(std::move(text), kSettingsCaptionId); }

qui::AnyElement settings_card(QString title, std::optional<QString> note, qui::AnyElement content) {
    qui::Div column = qui::div()
                          .flex()
                          .flex_col()
                          .gap(8)
                          .child(caption(std::move(title), kSettingsCardCaptionId))
                          .child(settings_card_box().child(std::move(content)));
    if (note) std::move(column).child(note_block(std::move(*note)));
    return qui::into_element(std::move(column));
}

// Null rows are allowed and skipped, so a page can pass one for a row it does not show. With no
// rows left the card is still drawn, empty.
qui::AnyElement settings_section(std::optional<QString> title, std::optional<QString> note,
                                 std::vector<qui::AnyElement> rows) {
    const Theme& theme = current_theme();
    // Must come before the corners and the separators: a null at either end would be dereferenced
    // below, and one in the middle would leave two lines in a row.
    std::erase(rows, nullptr);
    // The card's corners round the first and last rows too, so that a row's
    // ring drawn inside it follows them.
    if (!rows.empty()) {
        // One less than the card's radius, so 15 inside 16. A single row is both first and last
        // and gets all four corners rounded.
        const double inner = kSettingsCardRadius - 1;
        rows.front()->style().radii.top_left = rows.front()->style().radii.top_right = inner;
        rows.back()->style().radii.bottom_left = rows.back()->style().radii.bottom_right = inner;
    }
    qui::Div list = qui::div().flex().flex_col();
    bool first = true;
    for (qui::AnyElement& row : rows) {
        // The line goes before each row but the first, so three rows get two lines. Its left inset
        // of 16 equals the row's own padding, which lines it up with the row's content.
        if (!first)
            std::move(list).child(qui::div().pl(16).flex_shrink_0().child(
                qui::div().h(1).w_full().flex_shrink_0().bg(theme.border)));
        first = false;
        std::move(list).child(std::move(row));
    }
    qui::Div column = qui::div().flex().flex_col().gap(8);
    if (title) std::move(column).child(settings_hint(std::move(*title)));
    std::move(column).child(settings_card_box().overflow_hidden().child(std::move(list)));
    if (note) std::move(column).child(note_block(std::move(*note)));
    return qui::into_element(std::move(column));
}

qui::AnyElement settings_row_with_leading(qui::AnyElement leading, QString title, std::optional<QString> description,
                                          qui::AnyElement control) {
    const Theme& theme = current_theme();
    const bool described = description.has_value();
    // Has to run before the title is moved into the text element below; afterwards the string
    // would be empty and the control would be left without its name.
    control = titled_control(std::move(control), title);
    // The text column takes the free width and may shrink below its content, so a long title or
    // description gives way before the control is pushed out of the row.
    qui::Div texts = qui::div()
                         .flex()
                         .flex_col()
                         .flex_1()
                         .min_w(0)
                         .gap(2)
                         .child(qui::text(std::move(title)).id(std::string(kSettingsRowTitleId)).font_weight(480).text_color(theme.text));
    if (description)
        std::move(texts).child(qui::text(std::move(*description)).text_size(13).text_color(theme.text_secondary));
    // With a description the row is at least 56 high with 12 of padding above and below; with a
    // title alone, 46 with 8.
    qui::Div row = qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(12)
                       .px(16)
                       .py(described ? 12 : 8)
                       .min_h(described ? 56 : 46);
    row.add_child(std::move(leading));
    std::move(row).child(std::move(texts));
    row.add_child(std::move(control));
    return qui::into_element(std::move(row));
}

qui::AnyElement settings_row(QString title, std::optional<QString> description, std::optional<std::string> icon,
                             qui::AnyElement control) {
    // Without an icon the leading element is null and the texts start at the row's padding.
    qui::AnyElement leading = icon ? qui::into_element(icon_tile(*icon, 30)) : nullptr;
    return settings_row_with_leading(std::move(leading), std::move(title), std::move(description), std::move(control));
}

// The node is looked up inside the control, so one already wrapped by the disabled overlay is
// found as well. A null control, or one with no accessible node, comes back unchanged.
qui::AnyElement titled_control(qui::AnyElement control, const QString& title) {
    qui::Element* node = control ? first_node(*control) : nullptr;
    if (!node) return control;
    qui::Interactivity& inter = node->interactivity();
    // A switch that has a name of its own falls through to the second branch and is described by
    // the title like other controls. A name equal to the title adds nothing, so the same words are
    // not read twice, and an existing description is kept.
    if (inter.role == qui::AccessibleRole::Switch && inter.accessible_name.isEmpty()) inter.accessible_name = title;
    else if (inter.accessible_name != title && inter.accessible.description.isEmpty()) inter.accessible.description = title;
    return control;
}

// An enabled control is returned without a wrapper. For a disabled one the click-blocking layer is
// added after the control, so that it lies on top and covers its whole box.
qui::AnyElement disabled_overlay(qui::AnyElement control, bool disabled) {
    if (!disabled) return control;
    return qui::into_element(
        qui::div()
            .relative()
            .flex_shrink_0()
            .opacity(0.45)
            .inert()  // nor can the keyboard reach it
            .child(std::move(control))
            .child(qui::div()
                       .absolute()
                       .inset_0()
                       .block_clicks()));
}

qui::AnyElement toggle_control(const SettingsContext& context, std::string id, bool checked, bool disabled,
                               SwitchHandler handler) {
    return switch_with(context, std::move(id), checked, disabled, std::move(handler));
}

// The closure owns the carried string, so the caller's copy may go away after the drawing. One
// handler can serve several switches and learn from the string which of them was flipped.
qui::AnyElement toggle_control(const SettingsContext& context, std::string id, bool checked, bool disabled,
                               std::string carried, AccountSwitchHandler handler) {
    return switch_with(context, std::move(id), checked, disabled,
                       [carried = std::move(carried), handler = std::move(handler)](Shell& shell, bool on,
                                                                                    qui::Window& window) {
                           handler(shell, carried, on, window);
                       });
}

qui::AnyElement toggle_row(const SettingsContext& context, std::string id, const char* title,
                           const char* description, std::optional<std::string> icon, bool checked, bool disabled,
                           SwitchHandler handler) {
    qui::AnyElement control = switch_with(context, std::move(id), checked, disabled, std::move(handler));
    return settings_row(tr_q(title), optional_tr(description), std::move(icon), std::move(control));
}

// The row inside is an ordinary settings row with a chevron as its control; the click, the hover
// tint and the focus ring belong to the wrapper around it.
qui::AnyElement link_row(const SettingsContext& context, std::string id, const char* title, const char* description,
                         std::string icon, LinkHandler handler) {
    const Theme& theme = current_theme();
    std::weak_ptr<Shell> weak = context.shell.weak_shell();
    // Worked out now and captured by value, so the hover closure holds a colour and no reference
    // to the theme.
    const qui::Hsla tint = theme.ink.alpha_mul(0.03f);
    // A column, so that the row inside spans the card like every other row.
    qui::Div link = qui::div()
                        .id(std::move(id))
                        .flex()
                        .flex_col()
                        .cursor_pointer()
                        .hover([tint](qui::StyleSetter& s) { s.bg(tint); })
                        // The card clips what lies past the row.
                        .focus_ring_inset()
                        .on_click([weak, handler = std::move(handler)](const qui::ClickEvent&, qui::Window& window) {
                            if (auto shell = weak.lock()) handler(*shell, window);
                        })
                        .child(settings_row(tr_q(title), optional_tr(description), std::move(icon),
                                            qui::into_element(quillery::icon("chevron.right", 11, theme.text_muted))));
    // The wrapper is a plain box to a screen reader, so it is given the button role and the title
    // as its name here.
    link.interactivity().role = qui::AccessibleRole::Button;
    link.interactivity().accessible_name = tr_q(title);
    return qui::into_element(std::move(link));
}

qui::AnyElement settings_button(const SettingsContext& context, std::string id, QString label, ButtonVariant variant,
                                ButtonSize size, std::optional<std::string> icon, bool disabled,
                                SettingsAction action) {
    std::weak_ptr<Shell> weak = context.shell.weak_shell();
    Button button(std::move(id), variant, size);
    // Copied, not moved, because the same text becomes the accessible name at the end.
    button.label = label;
    button.icon = std::move(icon);
    button.disabled = disabled;
    button.handler = [weak, action = std::move(action)](const qui::ClickEvent&, qui::Window&) {
        if (auto shell = weak.lock()) action(*shell);
    };
    return accessible(button.render(context.window), qui::AccessibleRole::Button, std::move(label));
}

void open_web_page(Shell& shell, const std::string& url) {
    // The hook may be unset, and calling an empty std::function would throw; without it the click
    // does nothing.
    if (shell.desktop_hooks().open_web_link) shell.desktop_hooks().open_web_link(url);
}

qui::AnyElement note_line(std::string_view icon, QString text) {
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .items_center()
                                 .gap(6)
                                 .text_size(13)
                                 .text_color(current_theme().text_muted)
                                 .child(quillery::icon(icon, 12))
                                 .child(std::move(text)));
}

// Unlike the note line, this one is made for text that wraps: the icon stays at the top, lowered
// by 2 towards the first line, and the text column may shrink so that long messages break beside
// it.
qui::AnyElement status_line(std::string_view icon, QString text, qui::Hsla color) {
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .items_start()
                                 .gap(6)
                                 .text_size(13)
                                 .text_color(color)
                                 .child(qui::div().pt(2).flex_shrink_0().child(quillery::icon(icon, 13, color)))
                                 .child(qui::div().flex_1().min_w(0).child(std::move(text))));
}

// Numbers come from the position in the list, counted from 1, and a finished step keeps its place:
// with the first of three done, the badges show a check mark, 2 and 3.
qui::AnyElement numbered_steps(const std::vector<SettingsStep>& steps) {
    const Theme& theme = current_theme();
    qui::Div column = qui::div().flex().flex_col().gap(12);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const SettingsStep& step = steps[i];
        // The radius is far larger than half of the 22 box, which makes the badge a circle.
        qui::Div badge = qui::div()
                             .size(22)
                             .rounded(9999)
                             .flex_shrink_0()
                             .flex()
                             .items_center()
                             .justify_center()
                             .text_size(12)
                             .font_weight(560)
                             .bg(step.done ? theme.success_soft : theme.accent_soft)
                             .text_color(step.done ? theme.success : theme.accent);
        if (step.done) std::move(badge).child(icon("checkmark", 11));
        else std::move(badge).child(QString::number(i + 1));
        std::move(column).child(
            qui::div()
                .flex()
                .flex_row()
                .items_start()
                .gap(12)
                .child(std::move(badge))
                .child(qui::div()
                           .flex_1()
                           .min_w(0)
                           .pt(1)
                           .text_color(step.done ? theme.text_secondary : theme.text)
                           .child(bold_markup_text(parse_bold_markup(step.text)))));
    }
    return qui::into_element(std::move(column));
}

// Each marker flips between plain and bold, and the text before it is copied out. "Apri **File**
// ora" gives "Apri File ora" with the range 5 to 9, end excluded. A marker that is never closed is
// dropped from the text and adds no range.
BoldMarkup parse_bold_markup(std::string_view text) {
    BoldMarkup out;
    bool bold = false;
    std::size_t segment_start = 0;
    for (std::size_t marker = text.find("**"); marker != std::string_view::npos; marker = text.find("**")) {
        out.text.append(text.substr(0, marker));
        if (bold) out.bold.emplace_back(segment_start, out.text.size());
        // The input shrinks past each marker, so positions found in it are relative to the rest;
        // the ranges are measured on the output instead, which only grows.
        text.remove_prefix(marker + 2);
        bold = !bold;
        segment_start = out.text.size();
    }
    out.text.append(text);
    return out;
}

qui::Text bold_markup_text(const BoldMarkup& markup) {
    std::vector<StyledRange> ranges;
    qui::TextStyle heavy;
    heavy.font_weight = 560;
    // Two markers with nothing between them, as in "****", parse to an empty range, which is left
    // out here.
    for (const auto& [start, end] : markup.bold)
        if (end > start) ranges.push_back({start, end, heavy});
    // The ranges count UTF-8 bytes, so the runs are made from the std::string. In the QString an
    // accented letter such as "è" is one unit, not two, and the offsets would drift.
    return qui::styled_text(QString::fromStdString(markup.text), text_runs(markup.text, ranges));
}

}  // namespace quillery
