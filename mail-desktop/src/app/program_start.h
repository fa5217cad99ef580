// The program start: command line, data folder, preferences, store, the
// demo's sample data and fixture, then the UI run loop with the main window.
#pragma once

#include "app/command_line.h"
#include "app/main_window.h"

#include <functional>
#include <string>
#include <vector>

namespace quillery {

// Fills an in-memory store with the demo's sample data.
using DemoSeeder = std::function<Result<void>(const MailArchive&)>;
// Makes the demo's private data folder.
using DemoFolderMaker = std::function<Result<std::filesystem::path>()>;

struct ProgramServices {
    DemoSeeder seed_demo_data;
    DemoFolderMaker make_demo_folder;
    DesktopHooks hooks;
};

// The desktop's own services: the demo's folder and sample data, the platform's hooks.
ProgramServices desktop_program_services();

// Everything before the run loop: the options for the main window, or the
// error that ends the program.
Result<StartupOptions> prepare_startup(const DemoOptions& demo, const ProgramServices& services);

// Stores the fixture's HTML as the body of the newest inbox message, renamed "Reader layout fixture".
Result<void> install_html_fixture(const MailArchive& store, const std::string& html);

// The demo summary of --demo-summary: the model's summary of the message, or nothing.
DemoSummary prepare_demo_summary(const std::string& subject, const MailArchive& store, const Preferences& preferences,
                                 const DataPaths& paths, bool demo);

// The whole program: returns the exit status.
int run_program(int argc, char** argv, const ProgramServices& services);

}  // namespace quillery
