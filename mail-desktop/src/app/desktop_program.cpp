// The services the desktop program starts with (its entry and the start-up
// benchmark's copy of it share them).
#include "app/platform_hooks.h"
#include "app/program_start.h"
#include "demo/demo_folder.h"
#include "demo/demo_seed.h"

namespace quillery {

ProgramServices desktop_program_services() {
    ProgramServices services;
    services.make_demo_folder = create_demo_data_folder;
    services.seed_demo_data = seed_demo_data;
    services.hooks = platform_desktop_hooks();
    return services;
}

}  // namespace quillery
