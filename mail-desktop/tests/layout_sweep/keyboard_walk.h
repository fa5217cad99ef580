// The keyboard alone in one window of a place of the program, through the
// window's own key events: Tab once round, each arrow group walked with its
// arrows, every menu trigger opened with Enter and closed with Escape, the
// context menu of each kind of element that offers one, the palette, and
// last the layer the place opened on. Every control a pointer user can press
// must be reached; every focus must be drawn, whole in its viewport when it
// fits there, under nothing else and ringed; after each layer closes, the
// focus must stand on what is drawn.
#pragma once

#include "../i18n/demo_program.h"
#include "qui/platform_input.h"

#include <map>
#include <set>
#include <string>

namespace quillery::testing {

class KeyboardWalk {
public:
    // Notes what a pointer user can press in the window as it opens.
    KeyboardWalk(DemoProgram& program, qui::Window& window, std::string place);

    // Walks the window as it shows then (noting again what can be pressed:
    // the walk may never pass by what the first look saw) and gives the
    // faults met, one a line ("" when none).
    std::string walk();

private:
    struct Stop {
        std::string global_id;
        int part = -1;  // the link among a text's words, else -1
        auto operator<=>(const Stop&) const = default;
    };

    // Notes what a pointer user can press in the window as it shows now.
    void note_pressables();
    void press(const std::string& key);
    void note_in(const qui::Element& element);
    void note_focus();
    // Checks where the focus stands after `step`.
    void check_focus(const std::string& step);
    void walk_arrow_group(const qui::Element& group);
    void open_and_close(const std::string& key, const std::string& what);
    void try_layers_of_focus();
    void close_own_layer();
    // "place «window title»: ", how each fault begins.
    std::string at() const { return place_ + " «" + window_.title().toStdString() + "»: "; }
    void fault(const std::string& what) { faults_.insert(what); }
    std::string unreached() const;

    DemoProgram& program_;
    qui::Window& window_;
    std::string place_;
    qui::testing::PlatformInput input_;
    std::string scope_;  // the global id of the layer open at the start, else ""
    std::map<Stop, std::string> pressables_;
    std::set<Stop> reached_;
    std::set<std::string> focus_within_;
    std::set<std::string> opened_;
    std::size_t presses_ = 0;
    std::set<std::string> faults_;
};

}  // namespace quillery::testing
