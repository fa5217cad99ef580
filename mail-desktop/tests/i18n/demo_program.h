// The desktop program opened on a demo view in one language, the way its
// command line opens it, with its background work held so that every step
// can be drawn once the work it started is done.
#pragma once

#include "../app/desktop_fixture.h"
#include "qui/window.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillery::testing {

class DemoProgram {
public:
    // `options` are further demo options of the command line ("--demo-theme", "dark").
    DemoProgram(const std::string& view, const std::string& language, const std::vector<std::string>& options = {});
    ~DemoProgram();
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    bool opened() const { return app_ != nullptr; }
    MailApp& app() { return *app_; }
    qui::Window& main();
    // Every window of the program, the main one first.
    std::vector<qui::Window*> windows() const;

    // The names of the stored data the views show as they are: labels,
    // folders, accounts, saved filters.
    std::set<std::string> stored_names() const;

    // Runs the held work (and what it starts) and draws every window.
    void settle();
    bool has(qui::Window& window, const std::string& id);
    // Shown and not covered: a press on its centre reaches it (or what it holds).
    bool reachable(qui::Window& window, const std::string& id);
    void click(qui::Window& window, const std::string& id, qui::MouseButton button = qui::MouseButton::Left);
    void press(qui::Window& window, const std::string& keystroke);

private:
    quillery::test::TempFolder folder_;
    quillery::test::ManualExecutor manual_;
    std::shared_ptr<MailApp> app_;
};

// Every --demo-view value: the plain ones, each settings page, each signature
// view and a task by its title.
std::vector<std::string> every_demo_view();

// The ids of a window's last frame that end with the suffix, in tree order.
std::vector<std::string> ids_ending_with(const qui::Window& window, std::string_view suffix);

}  // namespace quillery::testing
