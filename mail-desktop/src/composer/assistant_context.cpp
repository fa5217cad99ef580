/*
 * Collects what the assistant's prompt needs from the composer, its preferences and the shell into
 * one ComposeContext. The values are read afresh on each call, so edits to recipients or subject
 * count from the next request. Facts that are not available leave their fields at the default.
 */
#include "composer/assistant_context.h"

#include "shell/shell.h"
#include "assistant/assistant_conversation.h"
#include "composer/composer.h"
#include "composer/recipient_addresses.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "style/style_prompt.h"
#include "text/quoted_reply.h"

#include <span>

namespace quillery {

ComposeContext build_compose_context(const Composer& composer) {
    const Preferences& preferences = composer.opening.preferences;
    ComposeContext context;
    if (const Account* account = composer.sender_account()) context.sender = account->senderName;
    context.recipient = composer.to->recipient_list_text();
    context.subject = composer.subject->text();
    context.instructions = preferences.ai_custom_instructions;
    context.ui_language = current_language();
    if (const MailMessage* message = answered_message(composer)) {
        const MailAddress sender = message_sender(*message);
        const std::string body = message_body_text(*message);
        std::string written = strip_quoted_reply(body, std::nullopt);
        // When stripping leaves nothing, as with a message that is all quotation, the full body is
        // used so the reply still has something to answer.
        context.reply = ReplyContext{join_addresses(std::span(&sender, 1)), message->subject,
                                     unicode::is_blank(written) ? body : std::move(written)};
    }
    // Style needs a living shell, the user's consent in the preferences and a stored profile;
    // without any one of them the field stays unset.
    if (auto app = composer.opening.shell.lock(); app && preferences.ai_use_style && app->snapshot().style_profile) {
        const std::vector<MailAddress> recipients = parse_address_list(context.recipient);
        // The first recipient alone steers the style. The view points into recipients, which has
        // to stay alive through this call.
        context.style = style_prompt_text(*app->snapshot().style_profile, recipients.empty() ? std::nullopt
                                                                                  : std::optional<std::string_view>(recipients.front().address));
    }
    // Any stored choice but the empty one means the interface's language, as
    // the settings page shows it; empty follows the answered email.
    if (!preferences.ai_language.empty()) context.language = context.ui_language;
    context.length = preferences.ai_length;
    context.creativity = preferences.ai_creativity;
    return context;
}

}  // namespace quillery
