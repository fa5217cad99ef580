// A scratch home for the AI clients' files: the two configuration files in
// their folders, an installed server program and the database path, with the
// environment pointed at them for the length of one test.
#pragma once

#include "ai_clients/ai_client.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace quillery::test {

class ClientFiles : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = dir_.path();
        std::filesystem::create_directories(home_ / "bin");
        server_ = home_ / "bin" / "quillery-mcp";
        write(server_, "#!/bin/sh\n");
        database_ = home_ / "data" / "mail.sqlite";
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("CODEX_HOME", (home_ / "codex").c_str(), 1);
    }

    std::filesystem::path config(AiClient client) const { return *client_config_path(client); }

    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::optional<std::string> read(const std::filesystem::path& path) {
        if (!std::filesystem::exists(path)) return std::nullopt;
        return testing::read_all(path);
    }
    // The text with {S}, {D} and {H} standing for the server, the database and the home folder.
    std::string expand(std::string text) const {
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{S}", server_.string()},
                                          std::pair<std::string, std::string>{"{D}", database_.string()},
                                          std::pair<std::string, std::string>{"{H}", home_.string()}})
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
                text.replace(at, mark.size(), value);
        return text;
    }

    testing::TempDir dir_;
    std::filesystem::path home_, server_, database_;
};

}  // namespace quillery::test
