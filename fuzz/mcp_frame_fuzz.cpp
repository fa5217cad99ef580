// Feeds arbitrary standard input to the MCP server's frame reader and every
// frame it yields to the JSON-RPC request layer, tools answered by a stub.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>

#include "lib/frame_reader.h"
#include "lib/json_text.h"
#include "lib/jsonrpc.h"

namespace {

using namespace quillery;

// Hands the input out in small reads so that frames cross buffer refills.
class BytesSource : public mcp::ByteSource {
public:
    explicit BytesSource(std::string_view bytes) : bytes_(bytes) {}
    Result<std::size_t> read_some(char* buffer, std::size_t capacity) override {
        std::size_t count = std::min({capacity, bytes_.size(), std::size_t{97}});
        std::memcpy(buffer, bytes_.data(), count);
        bytes_.remove_prefix(count);
        return count;
    }

private:
    std::string_view bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    BytesSource source(std::string_view(reinterpret_cast<const char*>(data), size));
    mcp::FrameReader reader(source, 256);
    std::string agent = mcp::kDefaultAgentName;
    mcp::RequestTarget target{agent, [](const std::string& name, const Json& arguments) {
                                  return Json{{"tool", name}, {"arguments", arguments}};
                              }};
    for (;;) {
        auto frame = reader.read_frame();
        if (auto* line = std::get_if<mcp::FrameLine>(&frame)) {
            if (auto reply = mcp::handle_request(target, line->text)) (void)mcp::json_text(*reply);
            continue;
        }
        if (std::holds_alternative<mcp::BadFrame>(frame)) continue;
        return 0;
    }
}
