// The element tree of a recipient field: chips, the input and the list of
// proposed contacts.
#include "i18n/qt_text.h"
#include "ui/anchored_popover.h"
#include "composer/recipient_addresses.h"
#include "composer/recipient_field.h"
#include "i18n/translator.h"
#include "input/text_input_element_field.h"
#include "models/provider.h"
#include "qui/div.h"
#include "qui/text.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/tooltip.h"

namespace quillery {

namespace {

constexpr double kSuggestionWidth = 340;

// Ink in the light appearance, white in the dark one.
qui::Hsla tint(const Theme& theme, float opacity) {
    // The opacity scales the colour's own alpha: 0.16 for a chip's border, 0.05 for the
    // highlighted row.
    return (theme.dark ? qui::white() : theme.ink).alpha_mul(opacity);
}

// A name that is present but empty counts as none, so a chip then shows its address.
bool has_name(const MailAddress& address) { return address.name && !address.name->empty(); }

// Builds the small cross at the end of a chip. The index only makes the element id distinct;
// removal goes by address, so the right chip disappears even if the list has shifted since this
// tree was built.
qui::Div remove_button(const RecipientFieldHandle& field, std::size_t index, const std::string& address) {
    const Theme& theme = current_theme();
    // The click handler holds the field weakly, so the element tree does not keep it alive and a
    // late click does nothing.
    std::weak_ptr<RecipientField> weak = field;
    return qui::div()
        .id("recipient-remove-" + std::to_string(index))
        .role(qui::AccessibleRole::Button)
        .flex()
        .items_center()
        .justify_center()
        .size(14)
        .flex_shrink_0()
        .cursor_pointer()
        .text_color(theme.text_muted)
        .hover([text = theme.text](qui::StyleSetter& s) { s.text_color(text); })
        .tooltip(tooltip_for(q(tr_args("Togli %@", {address}))))
        .on_click([weak, address](const qui::ClickEvent&, qui::Window& window) {
            window.stop_propagation();
            // remove_recipient takes a view, which points at the handler's own copy of the address
            // and not into the chips being erased.
            if (auto alive = weak.lock()) alive->remove_recipient(address);
        })
        .child(icon("xmark", 8));
}

// Draws one accepted recipient. The index must lie inside chips; the reference taken there serves
// while building, and what the click needs later is copied by remove_button.
qui::AnyElement render_chip(const RecipientFieldHandle& field, std::size_t index) {
    const Theme& theme = current_theme();
    const MailAddress& chip = field->chips[index];
    // Only the colours depend on this: an implausible address stays a chip, and invalid_recipients
    // applies the same test to list it.
    const bool plausible = is_plausible_address(chip.address);
    const std::string label = has_name(chip) ? *chip.name : chip.address;
    return qui::into_element(
        qui::div()
            .id("recipient-chip-" + std::to_string(index))
            .flex()
            .flex_row()
            .flex_shrink_0()
            .items_center()
            .gap(6)
            .pl(10)
            .pr(6)
            .h(28)
            .max_w(320)
            .rounded(9)
            .border(1)
            .bg(plausible ? theme.surface : theme.danger_soft)
            .border_color(plausible ? tint(theme, 0.16f) : theme.danger.alpha_mul(0.4f))
            .text_color(plausible ? theme.text : theme.danger)
            .cursor(qui::Cursor::Default)
            .shadow({{.color = theme.ink.alpha_mul(0.08f), .offset_x = 0, .offset_y = 1, .blur = 3, .spread = 0,
                      .inset = false}})
            .tooltip(tooltip_for(q(format_mail_address(chip))))
            .child(qui::div().min_w(0).flex_shrink(1).child(
                qui::text(q(label)).font_weight(480).truncate()))
            .child(remove_button(field, index, chip.address)));
}

// Draws one proposed contact as a row with avatar, name and address. The row is kept from taking
// the focus because a blur would run input_lost_focus, which commits the typed text and closes the
// list before the click could choose this contact.
qui::AnyElement render_suggestion(const RecipientFieldHandle& field, std::size_t index) {
    const Theme& theme = current_theme();
    // The click handler captures a copy of this contact, because add_recipient clears suggestions
    // and a reference would dangle.
    const MailAddress& contact = field->suggestions[index];
    const std::string display = address_display_name(contact);
    const std::optional<std::string> domain = icon_domain_for_address(contact.address);
    std::weak_ptr<RecipientField> weak = field;
    qui::Div row = qui::div()
                       .id("recipient-suggestion-" + std::to_string(index))
                       .flex()
                       .flex_row()
                       .flex_shrink_0()
                       .items_center()
                       .gap(10)
                       .py(6)
                       .px(8)
                       .rounded(12)
                       .cursor_pointer()
                       // The input walks its suggestions with Up and Down and keeps the focus.
                       .not_focusable()
                       .on_mouse_down(qui::MouseButton::Left,
                                      [](const qui::MouseDownEvent&, qui::Window& window) { window.stop_propagation(); })
                       .on_click([weak, contact](const qui::ClickEvent&, qui::Window& window) {
                           window.stop_propagation();
                           if (auto alive = weak.lock()) {
                               alive->add_recipient(contact);
                               focus_recipient_input(*alive, window);
                           }
                       })
                       .child(avatar(domain, display, std::nullopt, 30))
                       .child(qui::div()
                                  .flex()
                                  .flex_col()
                                  .flex_grow(1)
                                  .flex_basis(qui::px(0))
                                  .min_w(0)
                                  .gap(1)
                                  .child(qui::text(q(display)).font_weight(480).text_color(theme.text).truncate())
                                  .child(qui::text(q(contact.address))
                                             .text_size(12)
                                             .font_weight(380)
                                             .text_color(theme.text_muted)
                                             .truncate()));
    // Up and Down move highlighted in react, and each applied answer resets it to 0, so the first
    // row starts out marked.
    if (index == field->highlighted) std::move(row).bg(tint(theme, 0.05f));
    return qui::into_element(std::move(row));
}

}  // namespace

// Builds the whole tree from the field's present state: chips in their order, the input, then the
// list when it is open.
qui::AnyElement render_recipient_field(const RecipientFieldHandle& field, qui::Window& window) {
    const Theme& theme = current_theme();
    qui::Div root = qui::div()
                        .id("recipient-field")
                        .relative()
                        .flex()
                        .flex_row()
                        .flex_wrap()
                        .items_center()
                        .gap(6)
                        .py(6)
                        .flex_grow(1)
                        .flex_shrink(1)
                        .flex_basis(qui::px(0))
                        .min_w(0)
                        .cursor(qui::Cursor::Text);
    window.record_rendered_view(field->entity_id());
    for (std::size_t i = 0; i < field->chips.size(); ++i) std::move(root).child(render_chip(field, i));

    qui::AnyElement input = text_input_field(field->input.shared(), window, "recipient-input");
    std::weak_ptr<RecipientField> weak = field;
    // Leaving the input lands in input_lost_focus, which tries to turn leftover text into chips.
    input->interactivity().on_blur = [weak](qui::Window&) {
        if (auto alive = weak.lock()) alive->input_lost_focus();
    };
    // With a zero basis and a minimum of 180 the input fills what the chips leave of the row, and
    // wraps to a new line when less than 180 remains.
    std::move(root).child(qui::div()
                              .flex_grow(1)
                              .flex_basis(qui::px(0))
                              .min_w(180)
                              .text_color(field->invalid ? theme.danger : theme.text)
                              .child(std::move(input)));

    // Focus is checked as well because an answer arriving after the input lost focus can set
    // suggestions_open again; the list then stays hidden.
    if (field->suggestions_open && recipient_input_focused(*field, window) && !field->suggestions.empty()) {
        qui::Div panel = dropdown_panel(kSuggestionWidth);
        // Rows follow the order of suggestions, so a row's index and highlighted mean the same
        // entry.
        for (std::size_t i = 0; i < field->suggestions.size(); ++i) std::move(panel).child(render_suggestion(field, i));
        std::move(root).child(anchored_popover(qui::into_element(std::move(panel)), false, false));
    }
    return qui::into_element(std::move(root));
}

}  // namespace quillery
