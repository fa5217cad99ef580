// What an element asks of the keyboard: to be a layer that holds the keys
// while it is open, a group walked with the arrow keys, or a different place
// in the Tab order than its click handlers would give it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qui {

class Window;

// An open sheet, dialog, menu or palette. While it is the topmost layer the
// keys stay inside it: actions handled behind it do not run, Tab wraps
// inside it, Escape dismisses it, and the focus goes back where it was once
// it closes.
struct LayerOptions {
    // What Escape does when nothing inside the layer took it.
    std::function<void(Window&)> dismiss;
    // False for a pop-up that must not take the focus from the input it serves.
    bool takes_focus = true;
};

// The actions handled behind an open layer that run all the same (one that
// opens a layer above every other, say): an App global.
struct ActionsPassingLayers {
    std::vector<std::string> names;
};

// Whether the App's ActionsPassingLayers names the action.
bool passes_layers(const std::string& action);

// The actions that, bound to a key pressed while a layer is open, dismiss
// that layer instead (closing the window, say): an App global.
struct ActionsDismissingLayers {
    std::vector<std::string> names;
};

enum class ArrowAxis { Horizontal, Vertical };

// A container whose focusable children are one Tab stop, moved among with the
// arrow keys of its axis (and Home and End).
struct ArrowGroup {
    ArrowAxis axis = ArrowAxis::Vertical;
    // Past the last child the arrows go on to the first, and back.
    bool wrap = false;
};

// Whether Tab stops at an element. By default text inputs, elements with a
// tab index and elements with a click handler do.
enum class Focusability { Auto, Focusable, NotFocusable };

}  // namespace qui
