/*
 * Prepares a received message for the local model, as sender text, body text and a summary request
 * built from them.
 */
#include "reader/ai_source.h"

#include "core/unicode.h"
#include "models/address.h"
#include "prompt/task_prompts.h"
#include "text/quoted_reply.h"

namespace quillery {

std::string ai_source_text(const MailMessage& message) {
    std::string readable = message_body_text(message);
    std::string own = strip_quoted_reply(readable, std::nullopt);
    // A mail with nothing but quoted text strips to blank; the whole text is used then, so the
    // model still has something to read.
    return unicode::is_blank(own) ? readable : own;
}

std::string ai_sender_text(const MailMessage& message) { return format_mail_address(message_sender(message)); }

GenerationRequest summary_request(const MailMessage& message, const std::string& language) {
    return email_summary_request(ai_sender_text(message), message.subject, ai_source_text(message), language);
}

}  // namespace quillery
