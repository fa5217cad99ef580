// Opening the main window: fonts, appearance, keys and menus, the root view,
// the demo start options, the application-level actions, and quitting once
// the last window has closed.
#pragma once

#include "app/command_line.h"
#include "app/mail_app.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillery {

struct StartupOptions {
    StartupOptions(MailArchive s, DataPaths p, Preferences prefs)
        : store(std::move(s)), paths(std::move(p)), preferences(std::move(prefs)) {}
    MailArchive store;
    DataPaths paths;
    Preferences preferences;
    bool is_demo = false;
    float window_width = 1440, window_height = 900;
    std::optional<Section> start_section;
    std::optional<SheetKind> start_sheet;
    std::optional<std::string> task_title;  // lowercased
    std::optional<std::string> signature_view;
    std::optional<std::string> access_demo;
    std::optional<std::string> demo_message_subject;
    std::optional<DemoSummary> demo_summary;
    bool compose = false, compose_rich = false, compose_assistant = false;
    std::optional<std::string> assistant_request;
    bool bulk_select = false, search_demo = false, sidebar_hover = false;
    FilterDemo filter_demo = FilterDemo::None;
    DesktopHooks hooks;
    ShellExecutor executor;
};

// The main window's identity on the desktop.
inline constexpr const char* kApplicationId = "app.quillery.Quillery";

// The first message whose lowercased subject contains the lowercased text (an empty text: the first).
std::optional<MailMessage> find_message_by_subject(std::vector<MailMessage> messages, std::string_view text);

// Opens the main window; returns the root view, or none when the window cannot be opened.
std::shared_ptr<MailApp> open_main_window(StartupOptions options);

// The main window while it is open.
qui::Window* main_window();

// Lets go of the root view the program holds (at the end of the program).
void release_root_view();

// Has the program quit once no window of it remains open; MailApp stays alive until then.
void observe_window_closing(qui::Window& window);

// The program's composer windows (the open_composer hook): each one counts
// for the quit at the last window.
void open_program_composer_window(Shell& shell, const ComposerRequest& request);

}  // namespace quillery
