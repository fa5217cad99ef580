// A copied command keeps the path one argument, whatever it holds.
#include "ai_clients/shell_quote.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

namespace quillery {
namespace {

// Each path after the first holds something sh would act on if it were left bare: a blank, quotes,
// command substitution, a semicolon or a backslash.
const std::array<const char*, 5> kPaths{"/opt/Quillery/quillery-mcp", "/home/a b/it's/quillery-mcp",
                                        "/x/$(touch pwned)/`id`/quillery-mcp", "/x/\"q\";rm -rf ~/quillery-mcp",
                                        "/x/'';'\\'/quillery-mcp"};

// What sh hands to a program as the one argument.
std::string through_sh(const std::string& quoted) {
    // printf '%s' adds no newline, so the output is exactly the argument. A path split in two
    // would come back joined without its blank and fail the comparison.
    const std::string command = "printf '%s' " + quoted;
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[256];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    ::pclose(pipe);
    return out;
}

TEST(ShellQuote, PosixShellGetsThePathBackUnchanged) {
    for (const char* path : kPaths) EXPECT_EQ(through_sh(posix_shell_quoted(path)), path) << posix_shell_quoted(path);
    // A single quote cannot stand inside single quotes, so the text closes them, adds \' and opens
    // them again.
    EXPECT_EQ(posix_shell_quoted("/a/it's"), "'/a/it'\\''s'");
}

TEST(ShellQuote, PowerShellDoublesEverySingleQuote) {
    // PowerShell also takes the curly quote U+2019 as a single quote, so it is doubled too. $env:x
    // stays as it is because single-quoted text is not expanded.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\Quillery\\quillery-mcp.exe", "'C:\\Program Files\\Quillery\\quillery-mcp.exe'"},
        {"C:\\it's\\$env:x\\q.exe", "'C:\\it''s\\$env:x\\q.exe'"},
        {"C:\\a\u2019b\\q.exe", "'C:\\a\u2019\u2019b\\q.exe'"},
    };
    for (const auto& [path, quoted] : cases) EXPECT_EQ(powershell_quoted(path), quoted);
}

}  // namespace
}  // namespace quillery
