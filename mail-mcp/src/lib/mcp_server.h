// The server's state for the life of the process.
#pragma once

#include <string>

#include "lib/jsonrpc.h"
#include "store/mail_archive.h"

namespace quillery::mcp {

struct McpServer {
    // A label for audit rows, drafts and tasks, taken from the client's own
    // initialize; it never grants anything.
    std::string agent_name = kDefaultAgentName;
    MailArchive store;
};

}  // namespace quillery::mcp
