/*
 * Draws the formatting controls above the mail body and turns clicks into edits of it. Each render
 * reads the format at the body's selection to decide which squares look active, so no button keeps
 * a state of its own. A click on a formatting square goes through body_edit(), which changes the
 * body, returns the focus and notifies, and the next render shows the result. The link row is
 * separate: link_editor_open decides whether it appears, and its buttons apply, remove or close.
 */
#include "composer/format_bar.h"

#include "assistant/assistant_conversation.h"
#include "composer/composer_window.h"
#include "composer/composer_window_parts.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/shortcut_label.h"
#include "input/text_field.h"
#include "ui/tooltip.h"

namespace quillery {

namespace {

// A 6% veil over whatever lies beneath: white in a dark theme, the ink colour in a light one, so
// the tint is visible in both. The open assistant button uses it as its resting background too.
qui::Hsla hover_tint(const Theme& theme) { return (theme.dark ? qui::white() : theme.ink).alpha_mul(0.06f); }

// A square of the bar; its press keeps the focus and selection in the body.
qui::Div bar_square(std::string id, const char* icon_name, QString tooltip, bool active) {
    const Theme& theme = current_theme();
    qui::Div square = qui::div()
                          .id(std::move(id))
                          .role(qui::AccessibleRole::Button)
                          .flex()
                          .items_center()
                          .justify_center()
                          .size(28)
                          .rounded(7)
                          .cursor_pointer()
                          .tooltip(tooltip_for(std::move(tooltip)))
                          .on_mouse_down(qui::MouseButton::Left,
                                         [](const qui::MouseDownEvent&, qui::Window& w) { w.stop_propagation(); })
                          .child(icon(icon_name, 15));
    // An active square returns before the hover style is added, so its accent colours stay put
    // under the pointer. Inactive ones get the tint and a stronger text colour on hover.
    if (active) return std::move(square).bg(theme.accent_soft).text_color(theme.accent);
    return std::move(square).text_color(theme.text_secondary).hover([&theme](qui::StyleSetter& s) {
        s.bg(hover_tint(theme)).text_color(theme.text);
    });
}

// Runs `edit` on the body, then gives the body the focus back.
ClickHandler body_edit(const Composer& composer, std::function<void(TextInput&)> edit) {
    // The order matters: the edit runs first, on the selection as the user left it, then the focus
    // returns to the body, and notify() comes last so the redraw sees both changes. The edit is
    // moved into the handler, which can be called many times.
    return on_composer(composer, [edit = std::move(edit)](Composer& c, qui::Window& w) {
        edit(*c.body);
        focus_composer_body(c, w);
        c.notify();
    });
}

// One row of the mark table. The pointers refer to string literals, which live as long as the
// program. The label is an untranslated key that goes through tr() at render time, so the table
// can be constexpr and still follow the language.
struct MarkToggle {
    const char* id;
    const char* icon;
    const char* label;
    const char* keystroke;
    MarkKind kind;
};

// The order here is the order on the bar. The keystroke is used below just for the tooltip text,
// so changing it here does not change which keys trigger the mark.
constexpr MarkToggle kMarkToggles[] = {
    {"format-bold", "bold", "Grassetto", "cmd-b", MarkKind::Bold},
    {"format-italic", "italic", "Corsivo", "cmd-i", MarkKind::Italic},
    {"format-underline", "underline", "Sottolineato", "cmd-u", MarkKind::Underline},
    {"format-strike", "strikethrough", "Barrato", "cmd-shift-x", MarkKind::Strike},
};

// Builds one mark button from its table row. The ToggleButton role replaces the plain Button role
// that bar_square() set, and the checked state comes from the same flag as the accent colour, so
// what is announced matches what is drawn. The accessible name leaves out the shortcut that the
// tooltip adds.
qui::AnyElement format_toggle(const Composer& composer, const MarkToggle& toggle, const SpanFormat& format) {
    const QString tooltip = q(tr(toggle.label)) + " (" + shortcut_label(toggle.keystroke) + ")";
    const MarkKind kind = toggle.kind;
    return qui::into_element(bar_square(toggle.id, toggle.icon, tooltip, format.flag(kind))
                                 .role(qui::AccessibleRole::ToggleButton)
                                 .accessible_name(q(tr(toggle.label)))
                                 .accessible_checked(format.flag(kind))
                                 .on_click(body_edit(composer, [kind](TextInput& body) { body.toggle_format(kind); })));
}

qui::AnyElement bar_divider() {
    return qui::into_element(qui::div().w(1).h(16).mx(6).bg(current_theme().border));
}

// The presence of composer.assistant serves as the open state: it sets both the checked state and
// the resting background. The click toggles it through toggle_assistant(), and this function just
// draws the outcome.
qui::AnyElement assistant_button(Composer& composer) {
    const Theme& theme = current_theme();
    qui::Div button = qui::div()
                          .id("composer-ai")
                          .role(qui::AccessibleRole::ToggleButton)
                          .accessible_checked(composer.assistant.has_value())
                          .flex()
                          .flex_row()
                          .items_center()
                          .h(28)
                          .px(9)
                          .gap(6)
                          .rounded(7)
                          .cursor_pointer()
                          .text_size(13)
                          .font_weight(480)
                          .opacity(composer.sending ? 0.5f : 1.0f)
                          .on_click(on_composer(composer, [](Composer& c, qui::Window&) { toggle_assistant(c); }))
                          .child(icon("sparkle", 13))
                          .child(qui::text(q(tr("Scrivi con l'AI"))));
    if (composer.assistant) return qui::into_element(std::move(button).bg(hover_tint(theme)).text_color(theme.text));
    return qui::into_element(std::move(button).text_color(theme.text_secondary).hover([&theme](qui::StyleSetter& s) {
        s.bg(hover_tint(theme)).text_color(theme.text);
    }));
}

}  // namespace

qui::AnyElement render_format_bar(Composer& composer, qui::Window& window) {
    (void)window;
    // selection_format() may return nothing, in which case a default SpanFormat stands in and the
    // squares are drawn from its values. The format is read once, so all the toggles and the link
    // square describe the same selection.
    const SpanFormat format = composer.body->selection_format().value_or(SpanFormat{});
    qui::Div bar = qui::div()
                       .id("composer-format-bar")
                       .flex()
                       .flex_row()
                       .flex_shrink_0()
                       .items_center()
                       .gap(2)
                       .px(18)
                       .py(6)
                       .opacity(composer.sending ? 0.5f : 1.0f);
    for (const MarkToggle& toggle : kMarkToggles) std::move(bar).child(format_toggle(composer, toggle, format));
    // The link square is active in two cases: the selection has a link, or the link row is open.
    // The list and clear squares pass a fixed false and so never take the accent. The flag given
    // to toggle_list() selects the numbered kind when true and bullets when false. The growing
    // spacer at the end pushes the assistant button to the right edge.
    std::move(bar)
        .child(bar_divider())
        .child(bar_square("format-link", "link", q(tr("Link")), format.link.has_value() || composer.link_editor_open)
                   .on_click(on_composer(composer, [](Composer& c, qui::Window& w) { toggle_link_editor(c, w); })))
        .child(bar_square("format-bullets", "list.bullet", q(tr("Elenco puntato")), false)
                   .on_click(body_edit(composer, [](TextInput& body) { body.toggle_list(false); })))
        .child(bar_square("format-numbers", "list.number", q(tr("Elenco numerato")), false)
                   .on_click(body_edit(composer, [](TextInput& body) { body.toggle_list(true); })))
        .child(bar_divider())
        .child(bar_square("format-clear", "textformat.clear", q(tr("Rimuovi formattazione")), false)
                   .on_click(body_edit(composer, [](TextInput& body) { body.clear_formatting(); })))
        .child(qui::div().flex_1());
    const Preferences& preferences = composer.opening.preferences;
    // Both preferences must be on: with AI enabled in general but not for writing, the button is
    // left out.
    if (preferences.ai_enabled && preferences.ai_writing) std::move(bar).child(assistant_button(composer));
    return qui::into_element(std::move(bar));
}

qui::AnyElement render_link_editor(Composer& composer, qui::Window& window) {
    const Theme& theme = current_theme();
    // Looks at the selection, not at the text in the link field, so typing an address does not by
    // itself bring up the remove button.
    const bool has_link = composer.body->selection_format().value_or(SpanFormat{}).link.has_value();
    qui::Div row = qui::div()
                       .id("composer-link-editor")
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(8)
                       .px(24)
                       .pb(8)
                       .child(icon("link", 13, theme.text_muted))
                       .child(text_field(window, composer.link, 30)
                                  .flex_1()
                                  .flex_basis(qui::px(0))
                                  .px(10)
                                  .child(stretching_input(window, composer.link)))
                       .child(Button("format-link-apply", ButtonVariant::Primary, ButtonSize::Medium)
                                  .with_label(q(tr("Applica")))
                                  .on_click(on_composer(composer, [](Composer& c, qui::Window& w) { apply_link_edit(c, true, w); }))
                                  .render(window));
    // "Applica" and "Rimuovi link" share apply_link_edit() and differ in its flag: true applies,
    // false removes. Removal is offered only when the selection carries a link.
    if (has_link) {
        std::move(row).child(Button("format-link-remove", ButtonVariant::Secondary, ButtonSize::Medium)
                                 .with_label(q(tr("Rimuovi link")))
                                 .on_click(on_composer(composer, [](Composer& c, qui::Window& w) { apply_link_edit(c, false, w); }))
                                 .render(window));
    }
    std::move(row).child(IconButton{.on_click = on_composer(composer,
                                                            [](Composer& c, qui::Window& w) {
                                                                // Closing goes through the toggle, which would open
                                                                // the row if it were already closed. The check makes
                                                                // a late click on this button harmless, for instance
                                                                // when the row was closed after it was drawn.
                                                                if (c.link_editor_open) toggle_link_editor(c, w);
                                                            }),
                                    .tooltip = q(tr("Chiudi")),
                                    .icon = "xmark",
                                    .id = "format-link-close",
                                    .size = 30,
                                    .icon_size = 14}
                             .render(window));
    return qui::into_element(std::move(row));
}

qui::AnyElement render_composer_toolbar(Composer& composer, qui::Window& window) {
    qui::Div block = qui::div().flex().flex_col().flex_shrink_0().child(render_format_bar(composer, window));
    // The row goes between the bar and the rule added next, so the rule ends the block whether or
    // not the editor is open.
    if (composer.link_editor_open) std::move(block).child(render_link_editor(composer, window));
    return qui::into_element(std::move(block).child(qui::div().h(1).w_full().flex_shrink_0().bg(current_theme().border)));
}

}  // namespace quillery
