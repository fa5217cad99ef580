// The chat prompt of a run: the model's template around a system text and a
// user turn, kept as segments so that only the template's own scaffolding is
// read for special tokens and the texts (which may hold mail) never are.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ai_engine.h"

namespace quillery {

struct PromptSegment {
    std::string text;
    bool scaffold = false;  // template text, parsed for special tokens
};

struct ChatPrompt {
    std::vector<PromptSegment> segments;
    std::string text() const;
};

// Every "<|" becomes "< |".
std::string defuse_special_markers(std::string_view text);

ChatPrompt build_chat_prompt(const std::optional<std::string>& chat_template, std::string_view system,
                             std::string_view prompt);
ChatPrompt build_chat_prompt(const AiEngine& engine, std::string_view system, std::string_view prompt);

std::vector<Token> tokenize_prompt(const AiEngine& engine, const ChatPrompt& prompt);
// The token's bytes (special tokens give none), drained to whole UTF-8.
std::string piece_text(const AiEngine& engine, Token token, std::string& pending);

}  // namespace quillery
