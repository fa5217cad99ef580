// A mail store in a temporary folder with two accounts and a few messages,
// and a server on it.
#pragma once

#include <filesystem>
#include <string>

#include "core/json.h"
#include "lib/mcp_server.h"
#include "models/account.h"
#include "models/message.h"

namespace quillery::mcp::testing {

class StoreFixture {
public:
    StoreFixture();
    ~StoreFixture();

    McpServer& server() { return *server_; }
    MailArchive& store() { return server_->store; }
    const std::filesystem::path& db_path() const { return path_; }

    void set_policy(const std::string& json);
    void add_message(const MailMessage& message);
    static MailMessage message(std::string id, std::string account, FolderRole role, std::string subject,
                               std::string from, int minutes_ago);

    // The tool text of a successful call, or "ERR:" and the error text.
    std::string call(const std::string& tool, const std::string& arguments = "{}");
    std::int64_t count(const std::string& sql);
    std::string text(const std::string& sql);

private:
    std::filesystem::path dir_;
    std::filesystem::path path_;
    std::unique_ptr<McpServer> server_;
};

}  // namespace quillery::mcp::testing
