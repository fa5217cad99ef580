// Key bindings and actions under the open layers: a binding's action runs
// only where the topmost layer allows, a handler may let its key go on to
// the bindings around it, and Tab and Escape fall back to the layer's walk
// and dismissal.
#include "qui/app.h"
#include "qui/focus_order.h"
#include "qui/keymap.h"
#include "qui/window.h"

#include <algorithm>

namespace qui {

std::vector<Element*> Window::key_path() const {
    auto path = focus_path();
    Element* layer = top_layer();
    if (!layer || (!path.empty() && is_inside(path.back(), layer))) return path;
    path.clear();
    for (Element* e = layer; e; e = e->parent()) path.push_back(e);
    std::reverse(path.begin(), path.end());
    return path;
}

Window::BindingOutcome Window::run_action(const Action& action, const std::vector<Element*>& path, bool by_key) {
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        const Interactivity* inter = (*it)->interactivity_if_any();
        if (!inter) continue;
        for (const auto& [name, fn] : inter->actions) {
            if (name != action.name) continue;
            if (action_blocked(name, *it, top_layer(), by_key)) return BindingOutcome::Blocked;
            auto handler = fn;  // the frame may be replaced while it runs
            handler(action, *this);
            return BindingOutcome::Handled;
        }
    }
    // A key that reaches the application's own handlers waits behind an open layer too.
    if (by_key && top_layer() && !passes_layers(action.name)) return BindingOutcome::Blocked;
    return App::get().handle_global_action(action, *this) ? BindingOutcome::Handled : BindingOutcome::None;
}

bool Window::dismiss_top_layer_for(const std::string& action) {
    const auto* dismissing = App::get().global<ActionsDismissingLayers>();
    Element* layer = top_layer();
    if (!dismissing || !layer || std::find(dismissing->names.begin(), dismissing->names.end(), action) == dismissing->names.end())
        return false;
    const auto dismiss = layer->interactivity_if_any()->layer->dismiss;
    if (!dismiss) return false;
    dismiss(*this);
    notify();
    return true;
}

void Window::dismiss_open_layers() {
    std::vector<std::function<void(Window&)>> dismissals;
    for (auto it = frame_layers_.rbegin(); it != frame_layers_.rend(); ++it)
        if (const auto& dismiss = (*it)->interactivity_if_any()->layer->dismiss) dismissals.push_back(dismiss);
    // Copies: a dismissal may replace the frame the layers belong to.
    for (const auto& dismiss : dismissals) dismiss(*this);
    notify();
}

Window::BindingOutcome Window::run_key_bindings(const KeyDownEvent& event, bool& continued) {
    auto path = key_path();
    std::vector<KeyContext> stack;
    for (Element* e : path)
        if (const auto* inter = e->interactivity_if_any(); inter && !inter->key_context.empty())
            stack.push_back(KeyContext::parse(inter->key_context));
    BindingOutcome outcome = BindingOutcome::None;
    continued = false;
    while (const KeyBinding* binding = App::get().keymap().match(event.keystroke, stack)) {
        const std::size_t depth = binding->predicate ? binding->predicate->depth(stack) : 0;
        const Action action = binding->action;  // the keymap may change while it runs
        const auto frame = frame_number_;
        key_continues_ = false;
        const BindingOutcome ran = run_action(action, path, true);
        // Closing the window, say, closes the layer over it instead, as Escape does.
        if (ran == BindingOutcome::Blocked && dismiss_top_layer_for(action.name)) return BindingOutcome::Handled;
        if (ran != BindingOutcome::Handled) return ran == BindingOutcome::Blocked ? ran : outcome;
        outcome = ran;
        continued = std::exchange(key_continues_, false) && depth > 0;
        if (!continued) return outcome;
        // On to the bindings of the contexts around the one that ran.
        stack.resize(depth - 1);
        if (frame_number_ != frame) path = key_path();
    }
    return outcome;
}

bool Window::handle_unbound_key(const KeyDownEvent& event, const std::shared_ptr<const LayerOptions>& layer,
                                BindingOutcome outcome, bool continued) {
    const Keystroke& k = event.keystroke;
    const bool only_shift = !k.modifiers.control && !k.modifiers.alt && !k.modifiers.platform && !k.modifiers.function;
    if (k.key == "tab" && only_shift && outcome != BindingOutcome::Handled) {
        move_focus(!k.modifiers.shift);
        return true;
    }
    if (k.key == "escape" && k.modifiers == Modifiers{} && layer && layer->dismiss &&
        (outcome != BindingOutcome::Handled || continued)) {
        const auto dismiss = layer->dismiss;
        dismiss(*this);
        notify();
        return true;
    }
    return outcome != BindingOutcome::Handled && open_context_menu_by_key(event);
}

}  // namespace qui
