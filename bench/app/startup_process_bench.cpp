// Start-up as the user waits for it: from the start of a process of the
// desktop program on the 100,000-message store to the first painted frame of
// its main window, offscreen. It holds loading the program and Qt, the fonts,
// opening and migrating the store, the first data load and the first frame;
// BM_StartupToFirstFrame beside it measures the part inside a running process.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_app.h"
#include "store/preferences.h"

namespace quillery {
namespace {

using bench::data;

// The program's environment: the benchmark store's folder as its data
// folder, everything else of the user's (home, caches, the session bus)
// in a folder of its own, and no network.
std::vector<std::string> probe_environment() {
    const std::filesystem::path home = data().folder / "home";
    for (const char* sub : {"", "/.cache", "/.config", "/.local/share", "/runtime"}) {
        std::filesystem::create_directories(home.string() + sub);
    }
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    return {"QT_QPA_PLATFORM=offscreen",
            "QUILLERY_DATA_DIR=" + data().folder.string(),
            "QUILLERY_OFFLINE=1",
            "QUILLERY_NO_ACTIVATE=1",
            "HOME=" + home.string(),
            "XDG_CACHE_HOME=" + (home / ".cache").string(),
            "XDG_CONFIG_HOME=" + (home / ".config").string(),
            "XDG_DATA_HOME=" + (home / ".local/share").string(),
            "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-bus").string()};
}

// Runs the probe and waits for its line; false when it ended without one.
bool start_and_paint(std::vector<std::string>& environment) {
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = QUILLERY_STARTUP_PROBE;
    char* argv[] = {program.data(), nullptr};
    std::vector<char*> env;
    for (std::string& entry : environment) env.push_back(entry.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return false;
    }
    FILE* lines = fdopen(out[0], "r");
    char line[64] = {};
    const bool painted = std::fgets(line, sizeof line, lines) != nullptr && std::string(line) == "painted\n";
    std::fclose(lines);
    waitpid(pid, nullptr, 0);
    return painted;
}

void BM_StartupProcessToFirstFrame(benchmark::State& state) {
    Preferences preferences = default_preferences();
    preferences.start_screen = StartScreen::inbox;
    if (auto saved = save_preferences(preferences, data_paths_in(data().folder).preferences_path); !saved)
        return state.SkipWithError(saved.error().full().c_str());
    std::vector<std::string> environment = probe_environment();
    // The first start fills the font and shader caches of the fresh home.
    if (!start_and_paint(environment)) return state.SkipWithError("the program ended before its first frame");
    for (auto _ : state) {
        if (!start_and_paint(environment)) return state.SkipWithError("the program ended before its first frame");
    }
    state.counters["messages"] = bench::kMessages;
}
BENCHMARK(BM_StartupProcessToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quillery
