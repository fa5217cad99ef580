#include "sweep.h"

namespace quillery::testing {

void Sweep::look(const std::string& step) {
    recorder_.at(step);
    program_.settle();
    const std::set<std::string> names = program_.stored_names();
    for (qui::Window* window : program_.windows()) {
        window->draw();
        for (const std::string& text : untranslated_on_screen(*window))
            if (!names.contains(text)) recorder_.record_shown(text, step);
    }
}

void Sweep::click(const std::string& id, const std::string& step) {
    recorder_.at(step);
    if (!program_.has(program_.main(), id)) return;
    program_.click(program_.main(), id);
    look(step);
}

void Sweep::open_menus(qui::Window& window, const std::string& where) {
    for (const std::string& trigger : ids_ending_with(window, "-trigger")) {
        if (!program_.has(window, trigger)) continue;
        recorder_.at(where + " › menu " + trigger);
        program_.click(window, trigger);
        look(where + " › menu " + trigger);
        program_.press(window, "escape");
    }
}

void Sweep::open_context_menu(qui::Window& window, const std::string& id, const std::string& where) {
    if (!program_.has(window, id)) return;
    recorder_.at(where + " › context menu " + id);
    program_.click(window, id, qui::MouseButton::Right);
    look(where + " › context menu " + id);
    program_.press(window, "escape");
}

void Sweep::open_menu_bar(qui::Window& window, const std::string& where) {
    program_.press(window, "f10");
    for (const std::string& title : ids_ending_with(window, "")) {
        if (!title.starts_with("menu-bar-title-")) continue;
        recorder_.at(where + " › " + title);
        program_.click(window, title);
        look(where + " › " + title);
    }
    program_.press(window, "escape");
    program_.press(window, "escape");
}

}  // namespace quillery::testing
