/*
 * Builds the captioned input box of the account sheets. The input's name is derived once from the
 * box's id and handed both to the input and to the press handler, which looks up the input's
 * bounds by it. The two must stay the same, or the handler cannot tell a press on the input from
 * one beside it.
 */
#include "accounts/account_field.h"

#include "input/text_input_element_field.h"
#include "qui/window.h"
#include "input/form_field.h"
#include "input/text_field.h"

namespace quillery {

qui::Div field_input(qui::Window& window, const qui::Entity<TextInput>& input, const std::string& input_id) {
    return qui::div().flex_1().min_w(0).child(text_input_field(input.shared(), window, input_id));
}

qui::Div caret_at_end_on_press(qui::Div box, const qui::Entity<TextInput>& input, std::string input_id) {
    return std::move(box).cursor_text().on_mouse_down(
        qui::MouseButton::Left, [shared = input.shared(), input_id = std::move(input_id)](const qui::MouseDownEvent& event,
                                                                                         qui::Window& w) {
            const auto text = w.bounds_of(input_id);
            // A press inside is left to the input itself; when no bounds are known, the press
            // counts as outside.
            if (text && text->contains(event.position)) return;
            w.focus(shared->focus_handle);
            shared->doc_end();
        });
}

qui::Div account_field(qui::Window& window, const std::string& id, QString caption, std::optional<QString> hint,
                       const qui::Entity<TextInput>& input) {
    const std::string input_id = id + "-input";
    return captioned_box(std::move(caption), std::move(hint),
                         caret_at_end_on_press(text_field(window, input).id(id), input, input_id)
                             .child(field_input(window, input, input_id)));
}

}  // namespace quillery
