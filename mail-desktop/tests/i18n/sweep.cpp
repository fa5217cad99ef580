/*
 * Drives the demo program step by step and records, under the step's name, the texts left
 * untranslated. A step is named before the click that opens something, because the click itself
 * can make the translator run; `look` then draws the windows and gathers what they show. Menus are
 * closed once looked at, so that the next trigger is not left covered.
 */
#include "sweep.h"

#include "i18n/translator.h"

#include <QDir>

namespace quillery::testing {

void Sweep::look(const std::string& step) {
    recorder_.at(step);
    program_.settle();
    // Stored names are the program's data: shown as they are, they do not count as untranslated.
    // They are read after settling, so that names saved by the last action are included.
    const std::set<std::string> names = program_.stored_names();
    for (qui::Window* window : program_.windows()) {
        window->draw();
        for (const std::string& text : untranslated_on_screen(*window))
            if (!names.contains(text)) recorder_.record_shown(text, step);
        if (inspect_) inspect_(*window, step);
    }
}

void Sweep::click(const std::string& id, const std::string& step) { click(program_.main(), id, step); }

void Sweep::click(qui::Window& window, const std::string& id, const std::string& step) {
    recorder_.at(step);
    // An element out of reach ends the step without a look, and without a failure.
    if (!program_.reachable(window, id)) return;
    program_.click(window, id);
    look(step);
}

void Sweep::keep_picture(const std::string& name) {
    const std::string language = current_language();
    if (language != "en" && language != "de") return;
    const QString folder = QDir::currentPath() + "/artefacts";
    QDir().mkpath(folder);
    program_.settle();
    int index = 0;
    for (qui::Window* window : program_.windows()) {
        const std::string file = "i18n-" + language + "-" + name + "-" + std::to_string(index++) + ".png";
        window->render_image().save(folder + "/" + QString::fromStdString(file), "PNG");
    }
}

void Sweep::open_menus(qui::Window& window, const std::string& where) {
    for (const std::string& trigger : ids_ending_with(window, "-trigger")) {
        if (!program_.reachable(window, trigger)) continue;
        recorder_.at(where + " › menu " + trigger);
        program_.click(window, trigger);
        look(where + " › menu " + trigger);
        // A second press on the trigger closes its menu; Escape does when the menu covers it.
        if (program_.reachable(window, trigger)) program_.click(window, trigger);
        else program_.press(window, "escape");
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
    // An empty suffix matches every id, so the prefix test below does the choosing; the list is
    // taken after F10 so that it reflects the opened bar.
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
