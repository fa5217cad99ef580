// Open layers (sheets, dialogs, menus, the palette): the focus enters the
// topmost one, stays inside it and goes back where it was when it closes;
// actions handled behind it are held back.
#include "qui/app.h"
#include "qui/focus_order.h"
#include "qui/keymap.h"
#include "qui/window.h"

#include <algorithm>

namespace qui {

namespace {

const LayerOptions& options_of(const Element& layer) { return *layer.interactivity_if_any()->layer; }

}  // namespace

void Window::update_layers() {
    const auto in_frame = [this](const std::string& global_id) {
        return std::find_if(frame_layers_.begin(), frame_layers_.end(),
                            [&](const Element* layer) { return layer->global_id() == global_id; });
    };
    // A layer that closed with the focus inside it (now gone) or on itself
    // gives the focus back; a focus its closing handler set elsewhere stays.
    for (const LayerRecord& closed : open_layers_) {
        if (in_frame(closed.global_id) != frame_layers_.end()) continue;
        const bool lost = focused_ && !focused_element();
        const auto own = focused_ ? implicit_focus_ids_.find(focused_->id()) : implicit_focus_ids_.end();
        const bool on_layer = own != implicit_focus_ids_.end() && own->second == closed.global_id;
        Element* back = closed.restore ? element_of_focus(closed.restore->id()) : nullptr;
        if (!(lost || on_layer) || !back) continue;
        focus(*closed.restore);
        // Opened from a view's own focus (at start, say), no control: the keyboard's goes to one there.
        if (focus_visible_ && !is_focus_stop(*back)) hand_focus_within(*back);
    }
    std::erase_if(open_layers_, [&](const LayerRecord& r) { return in_frame(r.global_id) == frame_layers_.end(); });
    for (Element* layer : frame_layers_) {
        if (std::any_of(open_layers_.begin(), open_layers_.end(), [&](auto& r) { return r.global_id == layer->global_id(); }))
            continue;
        LayerRecord opened{layer->global_id(), std::nullopt, std::nullopt};
        // The focus to return to is the last one outside the layer: the handler
        // that opened it may have moved the focus inside already.
        for (auto it = focus_history_.rbegin(); it != focus_history_.rend(); ++it) {
            const Element* e = element_of_focus(it->id());
            if (e && !is_inside(e, layer)) {
                opened.restore = *it;
                break;
            }
        }
        open_layers_.push_back(std::move(opened));
    }
    Element* focused = focused_element();
    for (LayerRecord& record : open_layers_)
        if (Element* layer = *in_frame(record.global_id); focused && is_inside(focused, layer)) record.last_inside = focused_;
    // The focus stays inside the topmost layer that takes it.
    const auto holder = std::find_if(frame_layers_.rbegin(), frame_layers_.rend(),
                                     [](const Element* layer) { return options_of(*layer).takes_focus; });
    if (holder == frame_layers_.rend() || (focused && is_inside(focused, *holder))) return;
    const auto record = std::find_if(open_layers_.begin(), open_layers_.end(),
                                     [&](auto& r) { return r.global_id == (*holder)->global_id(); });
    const Element* last = record->last_inside ? element_of_focus(record->last_inside->id()) : nullptr;
    focus(last && is_inside(last, *holder) ? *record->last_inside : focus_handle_of(**holder));
}

bool passes_layers(const std::string& name) {
    const auto* passing = App::get().global<ActionsPassingLayers>();
    return passing && std::find(passing->names.begin(), passing->names.end(), name) != passing->names.end();
}

bool Window::action_blocked(const std::string& name, const Element* handler, const Element* layer, bool by_key) const {
    if (!layer || is_inside(handler, layer) || passes_layers(name)) return false;
    // An open layer owns every key, the window's shortcuts included.
    if (by_key) return true;
    // Asked for otherwise (a menu bar's item, say), the application's own
    // shortcuts, bound in no key context, act from anywhere.
    const auto bindings = App::get().keymap().bindings_for(name);
    return std::none_of(bindings.begin(), bindings.end(), [](const KeyBinding* b) { return !b->predicate; });
}

}  // namespace qui
