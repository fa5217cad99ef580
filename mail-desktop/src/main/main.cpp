// Entry point of the quillery desktop program: the shell with the desktop's
// services and the demo's sample data plugged in.
#include "app/platform_hooks.h"
#include "app/program_start.h"
#include "demo/demo_folder.h"
#include "demo/demo_seed.h"

int main(int argc, char** argv) {
    quillery::ProgramServices services;
    services.make_demo_folder = quillery::create_demo_data_folder;
    services.seed_demo_data = quillery::seed_demo_data;
    services.hooks = quillery::platform_desktop_hooks();
    return quillery::run_program(argc, argv, services);
}
