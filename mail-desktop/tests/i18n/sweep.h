// Walks a program opened in another language through what its windows can
// show, and hands every step's texts to the recorder.
#pragma once

#include "app/mail_app.h"
#include "demo_program.h"
#include "missing_texts.h"

#include <functional>
#include <string>

namespace quillery::testing {

class Sweep {
public:
    // What else is looked at in each window whenever the sweep looks.
    using Inspector = std::function<void(qui::Window& window, const std::string& step)>;

    Sweep(DemoProgram& program, MissingTextRecorder& recorder, Inspector inspect = {})
        : program_(program), recorder_(recorder), inspect_(std::move(inspect)) {}

    DemoProgram& program() { return program_; }
    MailApp& app() { return program_.app(); }

    // Charges what the translator meets from now on to the step.
    void at(const std::string& step) { recorder_.at(step); }
    // Settles and draws every window, charging what it meets to the step.
    void look(const std::string& step);
    // Clicks an element of the main window (or of another) when it is there, then looks.
    void click(const std::string& id, const std::string& step);
    void click(qui::Window& window, const std::string& id, const std::string& step);

    // In English and German, keeps a picture of every window for review
    // ("artefacts/i18n-<language>-<name>-<window>.png").
    void keep_picture(const std::string& name);

    // Every dropdown of the window in turn, open.
    void open_menus(qui::Window& window, const std::string& where);
    void open_context_menu(qui::Window& window, const std::string& id, const std::string& where);
    // The menu bar's menus, one after the other.
    void open_menu_bar(qui::Window& window, const std::string& where);

private:
    DemoProgram& program_;
    MissingTextRecorder& recorder_;
    Inspector inspect_;
};

}  // namespace quillery::testing
