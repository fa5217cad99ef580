// Feeds arbitrary server bytes, framed into responses and literals the way
// the session reads them, to the IMAP response parsers.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "imap/imap_folders.h"
#include "imap/imap_messages.h"
#include "imap/imap_response.h"

namespace {

using namespace quillery::imap;

// The length of the literal a line announces with "{n}" at its end.
std::optional<std::size_t> announced_literal(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    // The line has to end with the closing brace once its line break is stripped, so "{3} x"
    // announces nothing.
    if (!line.ends_with('}')) return std::nullopt;
    std::size_t open = line.rfind('{');
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t length = 0;
    // The digits must fill the whole space between the braces. "a {12}\r\n" gives 12, while "{}",
    // "{12+}" and a number too large for size_t give nullopt.
    auto [end, error] = std::from_chars(line.data() + open + 1, line.data() + line.size() - 1, length);
    if (error != std::errc() || end != line.data() + line.size() - 1) return std::nullopt;
    return length;
}

// A response runs on for as long as its lines announce literals. From "a {3}\r\nxyz b\r\n" comes
// one response with the text "a {3}\r\n b\r\n" and the literal "xyz".
CommandReply frame_responses(std::string_view bytes) {
    CommandReply reply;
    ImapResponse response;
    while (!bytes.empty()) {
        std::size_t newline = bytes.find('\n');
        std::size_t take = newline == std::string_view::npos ? bytes.size() : newline + 1;
        std::string_view line = bytes.substr(0, take);
        bytes.remove_prefix(take);
        response.text += line;
        auto literal = announced_literal(line);
        if (!literal) {
            reply.untagged.push_back(std::move(response));
            // Reset after the move, since a moved-from response has no guaranteed content and the
            // next line appends to it.
            response = {};
            continue;
        }
        // An announced length may exceed what is left, so it is cut to the remaining bytes:
        // "{900}" before 5 bytes takes 5.
        std::size_t length = *literal < bytes.size() ? *literal : bytes.size();
        response.literals.emplace_back(bytes.substr(0, length));
        bytes.remove_prefix(length);
    }
    // Reached with text when the input ends right after a literal, so that the unfinished response
    // is still parsed.
    if (!response.text.empty()) reply.untagged.push_back(std::move(response));
    return reply;
}

// Calls itself on nested items, so its recursion is as deep as the token tree.
void visit_tokens(const std::vector<ImapToken>& tokens) {
    for (const auto& token : tokens) {
        (void)token.number();
        if (token.kind == ImapToken::Kind::string) (void)parse_internal_date(token.text);
        visit_tokens(token.items);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CommandReply reply = frame_responses(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& response : reply.untagged) {
        (void)response.trimmed();
        (void)numbered(response);
        if (auto tokens = tokenize(response)) visit_tokens(*tokens);
    }
    if (auto listed = parse_list_reply(reply)) (void)folders_from_listing(*listed, "a");
    (void)completion_error(reply.untagged.empty() ? "" : reply.untagged.back().text);
    return 0;
}
