#include "platform/autostart.h"

#include "platform/app_identity.h"
#include "private_file/os_error.h"
#include "private_file/private_file.h"
#include "private_file/temporary_file.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace quillery {

namespace {

namespace fs = std::filesystem;

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

Result<fs::path> config_home() {
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and ignored.
    if (fs::path xdg = environment("XDG_CONFIG_HOME"); xdg.is_absolute()) return xdg;
    const fs::path home = environment("HOME");
    if (!home.is_absolute()) return fail("no configuration folder: neither XDG_CONFIG_HOME nor HOME is set");
    return home / ".config";
}

Result<fs::path> running_executable() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fail(os_error(ec.value()).context("program path not found"));
    return path;
}

// Inside a quoted Exec argument, '"', '`', '$' and '\' take a backslash;
// '%' is doubled so it is not read as a field code.
std::string quoted_exec_argument(const std::string& argument) {
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

// The value of a string key escapes its backslashes once more.
std::string escaped_string_value(const std::string& value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

bool has_control_characters(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
    return false;
}

// The autostart folder is a shared desktop folder (often 0755), so only the
// entry itself is made private; a missing folder is created private.
Result<void> write_entry(const fs::path& entry, const std::string& text) {
    std::error_code ec;
    if (!fs::exists(entry.parent_path(), ec))
        if (auto made = ensure_private_parent(entry); !made) return made;
    auto temporary = TemporaryFile::create_in(entry.parent_path());
    if (!temporary) return fail(temporary.error());
    if (auto protect = protect_private_file(temporary->path()); !protect) return protect;
    if (auto written = temporary->write_all(text); !written) return written;
    if (auto flushed = temporary->flush_to_disk(); !flushed) return flushed;
    return temporary->replace(entry);
}

Result<void> remove_entry(const fs::path& entry) {
    std::error_code ec;
    fs::remove(entry, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        return fail(os_error(ec.value()));
    return {};
}

}  // namespace

Result<fs::path> autostart_program_path() {
    fs::path program = environment("APPIMAGE");
    if (program.empty()) {
        auto executable = running_executable();
        if (!executable) return executable;
        program = *executable;
    }
    std::error_code ec;
    if (!program.is_absolute() || !fs::is_regular_file(program, ec))
        return fail("program path is not an existing file: " + program.string());
    return program;
}

Result<fs::path> autostart_entry_path() {
    auto config = config_home();
    if (!config) return config;
    return *config / "autostart" / (std::string(kDesktopAppId) + ".desktop");
}

Result<std::string> autostart_entry_text(const fs::path& program) {
    const std::string path = program.string();
    if (has_control_characters(path)) return fail("program path holds control characters: " + path);
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" + std::string(kProductName) + "\n"
           "Exec=" + escaped_string_value(quoted_exec_argument(path)) + "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

Result<void> register_autostart(bool on) {
    auto entry = autostart_entry_path();
    if (!entry) return fail(entry.error());
    if (!on) return remove_entry(*entry);
    auto program = autostart_program_path();
    if (!program) return fail(program.error());
    auto text = autostart_entry_text(*program);
    if (!text) return fail(text.error());
    return write_entry(*entry, *text);
}

}  // namespace quillery
