// The command line of the desktop program: the help option and the demo
// options, with their exact error texts.
#pragma once

#include "shell/sections.h"
#include "core/error.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

enum class FilterDemo : std::uint8_t { None, Editor, Saved };

struct DemoOptions {
    std::optional<std::string> language_override;
    std::optional<std::string> ai_request;
    std::optional<std::string> signature_view;
    std::optional<std::string> message_subject;
    std::optional<std::filesystem::path> html_fixture;
    std::optional<std::string> task_title;
    std::optional<std::string> access_demo;
    std::optional<SheetKind> start_sheet;
    std::optional<Section> start_section;
    float window_width = 1440, window_height = 900;
    bool demo = false;
    bool compose = false, compose_rich = false, compose_ai = false;
    bool summary = false;
    bool bulk = false, search = false, inbox_hover = false;
    FilterDemo filter_demo = FilterDemo::None;
    std::optional<int> theme_override;  // 0 system, 1 light, 2 dark
};

// The single usage line.
const std::string& usage_text();

// True when any argument, the program path included, is exactly "--help".
bool asks_for_help(const std::vector<std::string>& args);

// Reads the arguments after the program path; the first error ends it.
Result<DemoOptions> parse_command_line(const std::vector<std::string>& args);

// The --demo-view values that take no parameter, in table order (the forms
// "settings:<page>", "signature:<view>" and "task:<title>" come on top).
std::vector<std::string_view> plain_demo_view_values();

// Applies one --demo-view value to the options; false when the value is unknown.
bool apply_demo_view(std::string_view value, DemoOptions& options);

// "Error: <message>", then "Caused by:" and the causes, each on its own line; ends with a line break.
std::string error_report(const Error& error);

// Reads a demo HTML fixture: at most 2 MiB, valid UTF-8 (the size is checked first).
Result<std::string> read_html_fixture(const std::filesystem::path& path);

}  // namespace quillery
