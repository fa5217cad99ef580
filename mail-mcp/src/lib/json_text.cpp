#include "lib/json_text.h"

#include <memory>

namespace quillery::mcp {
namespace {

struct LimitReached {};

// An output adapter that refuses a write that would take the text past its
// limit, so an oversized value is never written out in full.
class BoundedString final : public nlohmann::detail::output_adapter_protocol<char> {
public:
    BoundedString(std::string& out, std::size_t limit) : out_(out), limit_(limit) {}

    void write_character(char c) override {
        if (out_.size() + 1 > limit_) throw LimitReached{};
        out_.push_back(c);
    }
    void write_characters(const char* s, std::size_t length) override {
        if (out_.size() + length > limit_) throw LimitReached{};
        out_.append(s, length);
    }

private:
    std::string& out_;
    std::size_t limit_;
};

void write_compact(const Json& value, std::string& out, std::size_t limit) {
    auto adapter = std::make_shared<BoundedString>(out, limit);
    // Text from the store is not guaranteed to be UTF-8; a bad sequence is
    // written as U+FFFD rather than failing the whole reply.
    nlohmann::detail::serializer<Json> writer(adapter, ' ', nlohmann::detail::error_handler_t::replace);
    writer.dump(value, false, false, 0);
}

}  // namespace

std::string json_text(const Json& value) {
    std::string out;
    write_compact(value, out, static_cast<std::size_t>(-1));
    return out;
}

Result<std::string> json_text_within(const Json& value, std::size_t limit) {
    std::string out;
    try {
        write_compact(value, out, limit);
    } catch (const LimitReached&) {
        return fail(over_limit_error());
    }
    return out;
}

Result<std::string> tool_json_text(const Json& value) {
    return json_text_within(value, kToolTextLimit);
}

}  // namespace quillery::mcp
