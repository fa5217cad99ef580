/*
 * Drives the whole desktop program in tests: it starts it through the real command line parser and
 * startup, then clicks, presses keys and inspects its windows. The startup's executor is replaced
 * by a manual one, so background work runs only when settle() asks for it. Input goes to the last
 * drawn layout, so each action first draws the window until it is clean and afterwards settles the
 * program. Callers check opened() before using the app, because a failed start leaves it null.
 */
#include "demo_program.h"

#include "app/command_line.h"
#include "app/mail_app.h"
#include "app/main_window.h"
#include "app/program_start.h"
#include "composer/composer_window.h"
#include "demo/demo_seed.h"
#include "qui/app.h"
#include "qui/testing.h"
#include "shell/sections.h"

#include <QCoreApplication>

namespace quillery::testing {

namespace {

// Walks parents before their children. The size test leaves out an id that is nothing but the
// suffix: for "-menu", "row-menu" is collected and "-menu" is not.
void collect_ids(const qui::Element& element, std::string_view suffix, std::vector<std::string>& out) {
    const std::string& id = element.element_id();
    if (id.size() > suffix.size() && id.ends_with(suffix)) out.push_back(id);
    for (const qui::AnyElement& child : element.child_elements())
        if (child) collect_ids(*child, suffix, out);
}

// A draw may make the window dirty again, so it repeats, but at most six times, so that a window
// that keeps asking for frames cannot hang the test. A clean window with a root is not drawn.
void draw_settled(qui::Window& window) {
    for (int i = 0; i < 6 && (window.is_dirty() || !window.root_element()); ++i) window.draw();
}

}  // namespace

DemoProgram::DemoProgram(const std::string& view, const std::string& language, const std::vector<std::string>& options) {
    qui::testing::ensure_app();
    ProgramServices services;
    services.make_demo_folder = [this]() -> Result<std::filesystem::path> { return folder_.path(); };
    services.seed_demo_data = seed_demo_data;
    services.hooks.open_composer = open_program_composer_window;
    std::vector<std::string> args{"quillery", "--demo", "--demo-view", view, "--demo-language", language};
    args.insert(args.end(), options.begin(), options.end());
    auto demo = parse_command_line(args);
    if (!demo) return;
    auto startup = prepare_startup(*demo, services);
    if (!startup) return;
    // Set before the startup is moved into open_main_window, so the work the window starts on
    // opening is already held.
    startup->executor = manual_.executor();
    startup->executor.thread = manual_.held_thread();
    app_ = open_main_window(std::move(*startup));
    if (app_) settle();
}

qui::Window& DemoProgram::main() { return *main_window(); }

DemoProgram::~DemoProgram() {
    // Composer and access windows first: the main window's closing ends the program's windows.
    for (qui::Window* window : windows())
        if (window != main_window()) window->close();
    if (main_window()) main_window()->close();
    // Lets events queued by the closing run while the members still exist; they are destroyed
    // after this body.
    QCoreApplication::processEvents();
}

std::vector<qui::Window*> DemoProgram::windows() const {
    std::vector<qui::Window*> all;
    if (main_window()) all.push_back(main_window());
    for (qui::Window* window : qui::App::get().windows())
        if (window != main_window()) all.push_back(window);
    return all;
}

std::set<std::string> DemoProgram::stored_names() const {
    std::set<std::string> names;
    for (const MailLabel& label : app_->labels) names.insert(label.name);
    for (const Folder& folder : app_->folders) names.insert(folder.name);
    for (const Account& account : app_->accounts) names.insert(account.displayName);
    for (const SavedFilter& filter : app_->saved_filters) names.insert(filter.name);
    return names;
}

// One round runs the held work, delivers Qt events and draws. Drawing can start new work, so the
// pending count is read last; eight rounds bound work that keeps renewing itself.
void DemoProgram::settle() {
    for (int round = 0; round < 8; ++round) {
        manual_.run_all();
        QCoreApplication::processEvents();
        for (qui::Window* window : windows()) draw_settled(*window);
        if (manual_.pending_work() == 0) break;
    }
}

bool DemoProgram::has(qui::Window& window, const std::string& id) {
    draw_settled(window);
    return window.find_element(id) != nullptr;
}

// Later hitboxes lie on top, so the last one whose clip holds the centre wins. It must fit within
// the element's bounds, with half a pixel allowed for rounding: a label inside a button passes, a
// sheet spread over it does not.
bool DemoProgram::reachable(qui::Window& window, const std::string& id) {
    draw_settled(window);
    const auto bounds = window.bounds_of(id);
    if (!bounds) return false;
    const qui::Element* top = nullptr;
    for (const qui::Hitbox& hit : window.hitboxes())
        if (hit.clip.contains(bounds->center())) top = hit.element;
    return top && bounds->adjusted(-0.5, -0.5, 0.5, 0.5).contains(top->bounds());
}

// Does nothing if the id has no bounds. The press goes to the centre point, so whatever covers the
// element there receives it; reachable() tells the two apart.
void DemoProgram::click(qui::Window& window, const std::string& id, qui::MouseButton button) {
    draw_settled(window);
    const auto bounds = window.bounds_of(id);
    if (!bounds) return;
    const QPointF at = bounds->center();
    window.dispatch_mouse_move({at, std::nullopt, {}});
    window.dispatch_mouse_down({at, button, {}, 1});
    window.dispatch_mouse_up({at, button, {}, 1});
    settle();
}

// A keystroke that does not parse sends nothing, though the program still settles.
void DemoProgram::press(qui::Window& window, const std::string& keystroke) {
    draw_settled(window);
    if (auto parsed = qui::Keystroke::parse(keystroke)) window.dispatch_key_down({*parsed, false});
    settle();
}

std::vector<std::string> every_demo_view() {
    std::vector<std::string> views;
    for (std::string_view value : plain_demo_view_values()) views.emplace_back(value);
    // The cast relies on the page values running from 0 without gaps up to the count.
    for (std::size_t page = 0; page < kSettingsPageCount; ++page)
        views.push_back("settings:" + std::string(settings_page_name(static_cast<SettingsPage>(page))));
    for (const char* signature : {"none", "text", "html", "builder", "details"})
        views.push_back(std::string("signature:") + signature);
    views.emplace_back("task:fattura");
    return views;
}

// Reads the frame as last drawn, without drawing; a window with no root yet gives an empty list.
std::vector<std::string> ids_ending_with(const qui::Window& window, std::string_view suffix) {
    std::vector<std::string> ids;
    if (const qui::Element* root = window.root_element()) collect_ids(*root, suffix, ids);
    return ids;
}

}  // namespace quillery::testing
