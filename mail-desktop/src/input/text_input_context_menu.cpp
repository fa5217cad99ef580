/*
 * Builds the clipboard menu of a text input anew on each render, from the input's flags, selection
 * and content. The input's context_menu_at decides whether there is a menu at all; both an entry's
 * click and the close callback reset it and notify, which is how the menu goes away. The panel
 * builder knows nothing of text inputs and takes ready-made entries.
 */
#include "input/text_input_context_menu.h"

#include "i18n/translator.h"
#include "qui/clipboard.h"
#include "qui/overlay.h"
#include "qui/window.h"
#include "ui/dropdown.h"
#include "ui/menu.h"
#include "ui/shortcut_label.h"

#include <string>

namespace quillery {

namespace {

// Above the dropdowns of the kit, which open at priority 1.
constexpr int kMenuPriority = 10;

// The label is the Italian source text that tr() looks up, not the text shown. The member pointer
// lets one click handler serve every entry.
struct MenuEntry {
    std::string id;
    const char* label;
    std::string keystroke;
    bool enabled;
    void (TextInput::*run)();
};

// False both for no clipboard item and for an item whose text is empty.
bool clipboard_has_text() {
    const auto item = qui::read_clipboard();
    return item && !item->text.isEmpty();
}

qui::AnyElement render_entry(const std::shared_ptr<TextInput>& input, const MenuEntry& entry, qui::Window& window) {
    DropdownItem item;
    item.id = entry.id;
    item.label = QString::fromStdString(tr(entry.label));
    item.trailing_text = shortcut_label(entry.keystroke);
    item.disabled = !entry.enabled;
    // The entry is a temporary at the call sites, so the handler copies the member pointer instead
    // of referring to it, and shares ownership of the input.
    item.on_click = [input, run = entry.run](const qui::ClickEvent&, qui::Window&) {
        // The menu is closed before the method runs; the notify afterwards redraws the view even
        // if the method left the input as it was.
        input->context_menu_at.reset();
        ((*input).*run)();
        input->notify();
    };
    return item.render(window);
}

}  // namespace

qui::AnyElement input_context_menu(const std::shared_ptr<TextInput>& input, qui::Window& window) {
    if (!input->context_menu_at) return nullptr;
    const TextInput& in = *input;
    const bool has_selection = !in.selected_range.empty();
    std::vector<qui::AnyElement> entries;
    // What an input can never do is left out, while what it cannot do just now is shown disabled.
    // A masked input gets no cut or copy, a read-only one no cut or paste; one that is both keeps
    // only select all.
    if (!in.read_only && !in.masked)
        entries.push_back(render_entry(input, {"input-cut", "Taglia", "cmd-x", has_selection, &TextInput::cut}, window));
    if (!in.masked)
        entries.push_back(render_entry(input, {"input-copy", "Copia", "cmd-c", has_selection, &TextInput::copy}, window));
    if (!in.read_only)
        entries.push_back(
            render_entry(input, {"input-paste", "Incolla", "cmd-v", clipboard_has_text(), &TextInput::paste}, window));
    entries.push_back(qui::into_element(menu_separator()));
    entries.push_back(render_entry(
        input, {"input-select-all", "Seleziona tutto", "cmd-a", !in.text().empty(), &TextInput::select_all}, window));
    return context_menu_at_point(*in.context_menu_at, std::move(entries), [input](qui::Window&) {
        input->context_menu_at.reset();
        input->notify();
    });
}

qui::AnyElement context_menu_at_point(QPointF point, std::vector<qui::AnyElement> entries,
                                      std::function<void(qui::Window&)> close) {
    const auto keep_press = [](const qui::MouseDownEvent&, qui::Window& w) { w.stop_propagation(); };
    qui::Div panel = dropdown_panel(kContextMenuWidth)
                         // Wider where a language's label and its shortcut need it, never cut.
                         .min_w(kContextMenuWidth)
                         // The input it serves keeps the focus until an arrow key enters the menu.
                         .layer({.dismiss = close, .takes_focus = false})
                         .on_mouse_down_out([close](const qui::MouseDownEvent&, qui::Window& w) { close(w); })
                         // A press on the panel must not reach the input below it.
                         .on_mouse_down(qui::MouseButton::Left, keep_press)
                         .on_mouse_down(qui::MouseButton::Right, keep_press)
                         .on_mouse_down(qui::MouseButton::Middle, keep_press)
                         .children(std::move(entries));
    // Auto width makes the minimum above the effective lower bound, so the panel can grow with its
    // content.
    panel.style().width = qui::Length::auto_();
    qui::Deferred layer = qui::deferred(qui::anchored()
                                            .position(point)
                                            .snap_to_window_with_margin(kContextMenuWindowMargin)
                                            .child(std::move(panel)))
                              .with_priority(kMenuPriority);
    // Absolute positioning takes the layer out of the flow, so an open menu does not shift its
    // siblings.
    layer.style().position = qui::Position::Absolute;
    return qui::into_element(std::move(layer));
}

}  // namespace quillery
