/*
 * Runs the server over one byte source and one byte sink, handling one frame at a time. run_stdio
 * finds and opens the store, hands it to the server and calls serve, which reads a frame, lets
 * handle_request answer it through call_tool, and writes the reply before reading the next.
 * Failures travel up as Result values and become a stderr line and exit status 1 in run_stdio.
 */
#include "lib/server_program.h"

#include <cstdio>
#include <string>
#include <variant>

#include "lib/db_path.h"
#include "lib/frame_reader.h"
#include "lib/jsonrpc.h"
#include "lib/tool_call.h"

namespace quillery::mcp {
namespace {

// One line with the whole chain: the outer message alone ("Secure <path>")
// would hide what to change.
int report_failure(const Error& error) {
    std::fprintf(stderr, "[quillery-mcp] %s\n", error.full().c_str());
    return 1;
}

}  // namespace

Result<void> serve(McpServer& server, ByteSource& input, ByteSink& output) {
    FrameReader reader(input);
    ReplyWriter writer(output);
    // The lambda holds the server by reference, which is sound because target does not outlive
    // this call.
    RequestTarget target{server.agent_name, [&server](const std::string& name, const Json& arguments) {
                             return call_tool(server, name, arguments);
                         }};
    for (;;) {
        FrameOutcome frame = reader.read_frame();
        if (std::holds_alternative<EndOfInput>(frame)) return writer.flush();
        if (auto* error = std::get_if<Error>(&frame)) {
            (void)writer.flush();
            return fail(*error);
        }
        // A bad frame is answered with an error reply and the loop goes on; only read and write
        // errors end it.
        std::optional<Json> reply = std::holds_alternative<BadFrame>(frame)
                                        ? std::optional<Json>(bad_frame_response())
                                        : handle_request(target, std::get<FrameLine>(frame).text);
        // Some input calls for no reply, and then nothing may be written.
        if (!reply) continue;
        if (auto written = writer.write_reply(*reply); !written) {
            (void)writer.flush();
            return written;
        }
    }
}

int run_stdio() {
    auto path = default_db_path();
    if (!path) return report_failure(path.error());
    auto store = open_store(*path);
    if (!store) return report_failure(store.error());
    McpServer server{kDefaultAgentName, std::move(*store)};
    auto input = standard_input();
    auto output = standard_output();
    if (auto served = serve(server, *input, *output); !served) return report_failure(served.error());
    return 0;
}

}  // namespace quillery::mcp
