// The requests with which the local model writes, revises and rewrites mail
// as the user, and the split of a written email into subject and body.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "compose/compose_intent.h"
#include "engine/generation.h"
#include "store/preferences.h"

namespace quillery {

float creativity_temperature(AiCreativity creativity);

struct ReplyContext {
    std::string from;
    std::string subject;
    std::string body;
};

// Blank text fields count as not given and add nothing to the prompts.
struct ComposeContext {
    std::string sender;
    std::string recipient;
    std::string subject;
    std::string instructions;
    // Decides the language only for a new mail with no explicit language.
    std::string ui_language = "it";
    // Its presence alone changes three things: the mail is quoted in the context block, the
    // default language follows it, and no subject line is requested.
    std::optional<ReplyContext> reply;
    std::optional<std::string> style;
    // When set, it overrides both the interface language and that of the answered mail.
    std::optional<std::string> language;
    AiLength length = AiLength::balanced;
    AiCreativity creativity = AiCreativity::balanced;
};

// Pass true only if the answer goes through parse_generated_email.
std::string compose_system_prompt(const ComposeContext& context, bool with_subject_line);
std::string compose_context_block(const ComposeContext& context);

GenerationRequest compose_request(const ComposeContext& context, ComposeIntent intent, std::string_view request,
                                  std::string_view details);
GenerationRequest revision_request(const ComposeContext& context, std::string_view draft, std::string_view change);
GenerationRequest rewrite_passage_request(const ComposeContext& context, std::string_view passage,
                                          std::string_view instruction);
GenerationRequest detail_extraction_request(const ComposeContext& context, ComposeIntent intent,
                                            std::string_view request);

struct GeneratedEmail {
    // Unset when the answer had no subject line or an empty one, so callers need a fallback.
    std::optional<std::string> subject;
    std::string body;
};

GeneratedEmail parse_generated_email(std::string_view answer);

}  // namespace quillery
