// The program around the request handler: start-up, the serving loop and
// the exit status.
#pragma once

#include "core/error.h"
#include "lib/byte_stream.h"
#include "lib/mcp_server.h"

namespace quillery::mcp {

// Serves lines until end of input; a read or write error ends it.
Result<void> serve(McpServer& server, ByteSource& input, ByteSink& output);

// Opens the store named by default_db_path and serves standard input and
// output; 0 after end of input, 1 after any failure (reported on stderr).
int run_stdio();

}  // namespace quillery::mcp
