/*
 * Builds the element tree for one input afresh on each call, from the state the input holds at
 * that moment. Key actions go through the action table to the input, and pointer events go to the
 * pointer functions, which change the caret, the selection and the drag flag. Focus registers the
 * input method handler. The handlers share ownership of the TextInput, so it outlives the call for
 * as long as they exist.
 */
#include "input/text_input_element_field.h"

#include "input/text_input_accessible.h"
#include "input/text_input_actions.h"
#include "input/text_input_context_menu.h"
#include "input/text_input_element.h"
#include "input/text_input_element_pointer.h"
#include "input/text_input_ime.h"
#include "qui/div.h"
#include "qui/window.h"

#include <string>

namespace quillery {

qui::AnyElement text_input_field(const std::shared_ptr<TextInput>& input, qui::Window& window, const std::string& id) {
    // The input's notifications redraw this window only.
    window.record_rendered_view(input->entity_id());
    // Font size, line height, placeholder and read-only state are read here, once per call. A
    // later change to them shows only after the field is built again.
    qui::Div container = qui::div()
                             .flex_col()
                             .w_full()
                             .key_context(kTextInputKeyContext)
                             .track_focus(input->focus_handle)
                             .cursor_text()
                             .text_size(input->font_size)
                             .line_height(qui::LineHeight::px(input->line_height))
                             .role(qui::AccessibleRole::TextInput)
                             .accessible_name(QString::fromStdString(input->placeholder))
                             .accessible_text(std::make_shared<TextInputAccessibleText>(input));
    // With an empty id, neither the container nor the text element inside it gets a name.
    if (!id.empty()) std::move(container).id(id);
    if (input->read_only) std::move(container).opacity(kReadOnlyOpacity);
    for (const TextInputAction& action : text_input_actions()) {
        if (action.rich_only && !input->is_rich()) continue;
        // After its Escape event, the key goes on to the bindings around the input.
        const bool continues = action.name == text_input::Escape;
        // Captures copies of the name test and of `run`, not the table entry, since the handler
        // runs long after this loop has ended.
        std::move(container).on_action(std::string(action.name), [input, run = action.run, continues](const qui::Action&,
                                                                                                      qui::Window& w) {
            run(*input);
            if (continues) w.let_key_continue();
        });
    }

    std::move(container)
        // Painting the input hands it the typing; until the frame that draws the
        // new focus is painted, what is typed right after Tab would be lost.
        .on_focus([input](qui::Window& w) { register_text_input_ime(w, input, input->last_bounds.value_or(QRectF())); })
        .on_mouse_down(qui::MouseButton::Left,
                       [input](const qui::MouseDownEvent& event, qui::Window& w) { text_input_pointer_down(*input, event, w); })
        .on_mouse_down(qui::MouseButton::Right,
                       [input](const qui::MouseDownEvent& event, qui::Window& w) { text_input_context_press(*input, event, w); })
        .on_context_menu([input](QPointF at, qui::Window&) {
            input->context_menu_at = at;
            input->notify();
        })
        // Releases and moves anywhere in the window: a drag may leave the input.
        .capture_any_mouse_up([input](const qui::MouseUpEvent& event, qui::Window&) {
            // Only the left button ends a drag; releasing another button leaves the selection in
            // progress.
            if (event.button == qui::MouseButton::Left) text_input_pointer_up(*input);
        })
        .capture_mouse_move([input](const qui::MouseMoveEvent& event, qui::Window&) {
            // Passes on moves without a drag as well; text_input_pointer_move drops them by
            // checking is_selecting.
            text_input_pointer_move(*input, event.position);
        });

    auto element = std::make_unique<TextInputElement>(input);
    if (!id.empty()) element->set_element_id(id + "-text");
    container.add_child(std::move(element));
    container.add_child(input_context_menu(input, window));
    return qui::into_element(std::move(container));
}

}  // namespace quillery
