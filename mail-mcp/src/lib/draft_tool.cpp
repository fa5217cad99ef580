// create_draft: an agent's proposed mail, stored for the user to review.
#include <fmt/format.h>

#include "core/unicode.h"
#include "core/utf8.h"
#include "core/uuid.h"
#include "lib/tool_handlers.h"
#include "lib/unicode_text.h"
#include "models/address.h"

namespace quillery::mcp {
namespace {

// Demands exactly one "@" with text on both sides: "a@b" passes, while "@b", "a@" and "a@b@c"
// fail. The scan steps by whole UTF-8 characters, so multi-byte white space is recognised too.
bool plain_address(std::string_view address) {
    auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == address.size()) return false;
    if (address.find('@', at + 1) != std::string_view::npos) return false;
    for (std::size_t pos = 0; pos < address.size();) {
        Utf8Char c = utf8_char_at(address, pos);
        if (unicode::is_white_space(c.value) || is_control(c.value)) return false;
        pos += c.size;
    }
    return true;
}

}  // namespace

// Every piece between "," and ";" must be one valid address.
Result<void> check_recipients(std::string_view text, bool optional) {
    if (optional && text.empty()) return {};
    std::size_t parsed = 0;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find_first_of(",;", start);
        std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        auto address = parse_mail_address(piece);
        if (!address || !plain_address(address->address)) return fail("Destinatario non valido");
        ++parsed;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (parsed == 0) return fail("Destinatario non valido");
    return {};
}

// Checks the account, both recipient lists and any replied-to message before the single store
// write, so a refusal at one of those steps leaves no draft behind. The draft is stored as
// pending; nothing here sends it.
Result<std::string> create_draft_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    const std::string account_id = required_string_argument(args, "account_id");
    if (!context.allowed_ids.contains(account_id)) return fail(kAccountNotAllowedText);
    const std::string to = required_string_argument(args, "to");
    const std::string cc = optional_string_argument(args, "cc").value_or("");
    if (auto valid = check_recipients(to, false); !valid) return fail(valid.error());
    if (auto valid = check_recipients(cc, true); !valid) return fail(valid.error());

    AgentDraft draft;
    // The replied-to message must pass allowed_message and belong to the draft's own account;
    // otherwise a reply could go out from a different mailbox than the one that holds the
    // conversation.
    if (auto replied_id = optional_string_argument(args, "in_reply_to_message_id")) {
        auto replied = context.allowed_message(*replied_id);
        if (!replied) return fail(replied.error());
        if (replied->accountId != account_id) return fail("La risposta deve usare lo stesso account del messaggio");
        draft.inReplyToMessageId = replied->messageId;
    }
    // A new id on each call means that repeating a call adds another draft instead of replacing
    // the earlier one.
    draft.id = new_uuid();
    draft.accountId = account_id;
    draft.to = to;
    draft.cc = cc;
    draft.subject = required_string_argument(args, "subject");
    draft.body = required_string_argument(args, "body");
    draft.agentName = context.server.agent_name;
    draft.createdAt = utc_now();
    draft.status = DraftStatus::pending;
    if (auto saved = context.server.store.upsert_agent_draft(draft); !saved) return fail(saved.error());
    return fmt::format("Bozza salvata in Quillery ({}). L'utente la rivede e decide se inviarla.", draft.id);
}

}  // namespace quillery::mcp
