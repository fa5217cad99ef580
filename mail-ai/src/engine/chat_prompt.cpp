/*
 * Turns a system text and a user turn into prompt tokens, and generated tokens back into text.
 * build_chat_prompt defuses both texts, applies the template to two marks instead of the texts,
 * and cuts the result at the marks into five alternating segments; without a usable template a
 * fixed ChatML layout of the same shape takes over. tokenize_prompt depends on that split to
 * decide which segments may yield special tokens. On the way back, piece_text keeps incomplete
 * characters in a buffer that the caller owns and passes again for the next token.
 */
#include "engine/chat_prompt.h"

#include <llama.h>

#include <climits>

#include "engine/utf8_stream.h"

namespace quillery {

namespace {

// Stand-ins for the two texts while the template is applied; they hold no
// character a template would change and cannot come from a caller's text.
constexpr std::string_view kSystemMark = "\x1equillery:system\x1e";
constexpr std::string_view kUserMark = "\x1equillery:user\x1e";

ChatPrompt fixed_chatml(std::string system, std::string prompt) {
    return ChatPrompt{{
        {"<|im_start|>system\n", true},
        {std::move(system), false},
        {"<|im_end|>\n<|im_start|>user\n", true},
        {std::move(prompt), false},
        {"<|im_end|>\n<|im_start|>assistant\n", true},
    }};
}

// Gives nothing when llama.cpp rejects the template. The call returns the full length even when
// the buffer is too small: for 1500 bytes the first round only grows the buffer from 1024, and the
// second fills it.
std::optional<std::string> apply_template(const std::string& chat_template) {
    const std::string system_mark(kSystemMark);
    const std::string user_mark(kUserMark);
    const llama_chat_message messages[] = {{"system", system_mark.c_str()}, {"user", user_mark.c_str()}};
    std::string out(1024, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int32_t n = llama_chat_apply_template(chat_template.c_str(), messages, 2, true, out.data(),
                                                    static_cast<int32_t>(out.size()));
        if (n < 0) return std::nullopt;
        if (static_cast<std::size_t>(n) <= out.size()) {
            out.resize(static_cast<std::size_t>(n));
            return out;
        }
        out.resize(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

bool occurs_once(std::string_view text, std::string_view mark) {
    const std::size_t first = text.find(mark);
    return first != std::string_view::npos && text.find(mark, first + 1) == std::string_view::npos;
}

}  // namespace

std::string ChatPrompt::text() const {
    std::string out;
    for (const PromptSegment& segment : segments) out += segment.text;
    return out;
}

// One pass is enough, since the added space leaves no "<|" behind: "<<||" becomes "<< ||".
std::string defuse_special_markers(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '<' && i + 1 < text.size() && text[i + 1] == '|') out += ' ';
    }
    return out;
}

ChatPrompt build_chat_prompt(const std::optional<std::string>& chat_template, std::string_view system,
                             std::string_view prompt) {
    std::string clean_system = defuse_special_markers(system);
    std::string clean_prompt = defuse_special_markers(prompt);
    const bool has_nul = clean_system.find('\0') != std::string::npos || clean_prompt.find('\0') != std::string::npos;
    if (!chat_template || has_nul) return fixed_chatml(std::move(clean_system), std::move(clean_prompt));
    const auto applied = apply_template(*chat_template);
    // Each mark must appear exactly once, or cutting at it would drop a text or leave a raw mark
    // in the prompt.
    if (!applied || !occurs_once(*applied, kSystemMark) || !occurs_once(*applied, kUserMark)) {
        return fixed_chatml(std::move(clean_system), std::move(clean_prompt));
    }
    const std::string_view whole = *applied;
    const std::size_t system_at = whole.find(kSystemMark);
    const std::size_t user_at = whole.find(kUserMark);
    // The cut below assumes the system text comes first; otherwise the length user_at -
    // after_system would wrap around.
    if (user_at < system_at) return fixed_chatml(std::move(clean_system), std::move(clean_prompt));
    // With a template giving "A", system mark, "B", user mark, "C", the 17-byte system mark starts
    // at 1 and ends at 18, and the 15-byte user mark starts at 19 and ends at 34, which leaves
    // "A", "B" and "C" as scaffold.
    const std::size_t after_system = system_at + kSystemMark.size();
    const std::size_t after_user = user_at + kUserMark.size();
    return ChatPrompt{{
        {std::string(whole.substr(0, system_at)), true},
        {std::move(clean_system), false},
        {std::string(whole.substr(after_system, user_at - after_system)), true},
        {std::move(clean_prompt), false},
        {std::string(whole.substr(after_user)), true},
    }};
}

ChatPrompt build_chat_prompt(const AiEngine& engine, std::string_view system, std::string_view prompt) {
    return build_chat_prompt(engine.chat_template, system, prompt);
}

std::vector<Token> tokenize_prompt(const AiEngine& engine, const ChatPrompt& prompt) {
    const llama_vocab* vocab = llama_model_get_vocab(engine.model);
    std::vector<Token> tokens;
    bool first = true;
    for (const PromptSegment& segment : prompt.segments) {
        // Skipped before first is cleared, so the start-of-text token goes to the first segment
        // that has text.
        if (segment.text.empty()) continue;
        // Keeps the length, and the two extra slots below, within int32_t.
        if (segment.text.size() > static_cast<std::size_t>(INT32_MAX / 2)) return {};
        const auto length = static_cast<int32_t>(segment.text.size());
        std::vector<Token> part(segment.text.size() + 2);
        int32_t n = llama_tokenize(vocab, segment.text.data(), length, part.data(), static_cast<int32_t>(part.size()),
                                   first, segment.scaffold);
        // A negative count is the number of tokens needed, so one retry with that size follows.
        // INT32_MIN signals overflow instead and cannot be negated.
        if (n < 0 && n != INT32_MIN) {
            part.resize(static_cast<std::size_t>(-n));
            n = llama_tokenize(vocab, segment.text.data(), length, part.data(), static_cast<int32_t>(part.size()),
                               first, segment.scaffold);
        }
        // One failed segment empties the whole result, so a partial prompt is never run;
        // run_admitted refuses an empty one.
        if (n < 0) return {};
        tokens.insert(tokens.end(), part.begin(), part.begin() + n);
        first = false;
    }
    return tokens;
}

std::string piece_text(const AiEngine& engine, Token token, std::string& pending) {
    const llama_vocab* vocab = llama_model_get_vocab(engine.model);
    char small[128];
    int32_t n = llama_token_to_piece(vocab, token, small, sizeof small, 0, false);
    if (n >= 0) return drain_valid_utf8(pending, std::string_view(small, static_cast<std::size_t>(n)));
    // A negative result is the size the piece needs. If the second call fails too, the piece
    // counts as empty.
    std::string large(static_cast<std::size_t>(-n), '\0');
    n = llama_token_to_piece(vocab, token, large.data(), static_cast<int32_t>(large.size()), 0, false);
    large.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return drain_valid_utf8(pending, large);
}

}  // namespace quillery
