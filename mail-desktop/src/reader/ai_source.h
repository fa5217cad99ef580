// What the local model is given of a received message: its sender and the
// text the user has not already seen quoted.
#pragma once

#include "engine/generation.h"
#include "models/message.h"

#include <string>

namespace quillery {

// The readable text without the quoted earlier mails; the whole readable text
// when nothing else is left.
std::string ai_source_text(const MailMessage& message);

// "Name <address>", or the bare address.
std::string ai_sender_text(const MailMessage& message);

GenerationRequest summary_request(const MailMessage& message, const std::string& language);

}  // namespace quillery
