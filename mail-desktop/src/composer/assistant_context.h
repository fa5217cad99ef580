// The facts behind every email the assistant writes, read from the composer
// at the moment of the request: sender, recipients, subject, the answered
// message, the user's style and the writing choices.
#pragma once

#include "compose/compose_prompts.h"

namespace quillery {

class Composer;

ComposeContext build_compose_context(const Composer& composer);

}  // namespace quillery
