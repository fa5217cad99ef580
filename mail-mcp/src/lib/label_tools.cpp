// list_labels, messages_to_label, create_label, label_messages.
#include <algorithm>
#include <chrono>

#include <fmt/format.h>

#include "core/unicode.h"
#include "core/utf8.h"
#include "core/uuid.h"
#include "lib/json_text.h"
#include "lib/label_lookup.h"
#include "lib/message_json.h"
#include "lib/tool_handlers.h"
#include "lib/unicode_text.h"
#include "store/label_catalogue.h"

namespace quillery::mcp {
namespace {

constexpr std::size_t kLabelExcerptLimit = 1500;
constexpr std::size_t kMaxLabels = 100;

// Resolves each entry of an array argument to a label. A missing or non-array value gives an empty
// list, not an error, so the caller must decide whether that is acceptable; one unknown label
// fails the whole list. Entries have to be strings already, as get throws on other types.
Result<std::vector<MailLabel>> label_refs_argument(const ToolContext& context, const char* key) {
    std::vector<MailLabel> refs;
    const Json* value = argument_value(context.arguments, key);
    if (!value || !value->is_array()) return refs;
    for (const auto& entry : *value) {
        auto label = resolve_label(context.labels, entry.get<std::string>());
        if (!label) return fail(label.error());
        refs.push_back(std::move(*label));
    }
    return refs;
}

std::string join_label_names(const std::vector<MailLabel>& labels) {
    std::string out;
    for (const auto& label : labels) {
        if (!out.empty()) out += ", ";
        out += label.name;
    }
    return out;
}

}  // namespace

// Runs one count per label, limited to the allowed accounts and leaving out trash and junk, so the
// figures can be lower than the label's total in the store. One failed count fails the whole list.
Result<std::string> list_labels_tool(const ToolContext& context) {
    Json list = Json::array();
    for (const auto& label : context.labels) {
        MessageQuery query;
        query.filter.label = label.id;
        query.accountIds = context.allowed_ids;
        query.excludeTrashJunk = true;
        auto count = context.server.store.count_messages(query);
        if (!count) return fail(count.error());
        Json item = Json::object();
        item["id"] = label.id;
        item["name"] = label.name;
        item["description"] = label.description;
        item["color"] = label.colorHex;
        item["messages"] = *count;
        list.push_back(std::move(item));
    }
    return tool_json_text(list);
}

Result<std::string> messages_to_label_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    // These are fixed 24-hour days counted back from this moment, not calendar days: 14 days means
    // 336 hours ago.
    const UtcTime cutoff = utc_now() - std::chrono::days(days_argument(args, 14));
    auto accounts = account_scope(args, context.allowed_ids);
    if (!accounts) return fail(accounts.error());
    const std::uint64_t limit = as_count(limit_argument(args, 20));
    auto messages = context.server.store.auto_label_candidates(*accounts, cutoff, limit);
    if (!messages) return fail(messages.error());
    Json list = Json::array();
    for (const auto& message : *messages) {
        list.push_back(message_excerpt_json(message, context.account_addresses, kLabelExcerptLimit));
    }
    return tool_json_text(list);
}

Result<std::string> create_label_tool(const ToolContext& context) {
    const Json& args = context.arguments;
    auto name = normalize_label_name(required_string_argument(args, "name"));
    if (!name) return fail("Nome dell'etichetta vuoto");
    // Looked up by the normalised name and ahead of the limit check, so asking for a label that
    // exists succeeds even with 100 labels. The answer carries its id, which the agent can use at
    // once.
    if (auto existing = find_label_by_name(context.labels, *name)) {
        return fmt::format("L'etichetta «{}» esiste già ({}).", existing->name, existing->id);
    }
    // With 99 labels one more can be made; with 100 the call is refused.
    if (context.labels.size() >= kMaxLabels) return fail("Troppe etichette: al massimo 100");

    MailLabel label;
    label.id = new_uuid();
    label.name = *name;
    label.colorHex = optional_string_argument(args, "color").value_or(next_label_color(context.labels));
    label.description = std::string(unicode::trim(optional_string_argument(args, "description").value_or("")));
    label.sortOrder = 0;
    // Places the new label after the others: sort orders 0, 1 and 4 give 5, and an empty list
    // leaves 0.
    for (const auto& other : context.labels) label.sortOrder = std::max(label.sortOrder, other.sortOrder + 1);
    if (auto saved = context.server.store.upsert_label(label); !saved) return fail(saved.error());
    return fmt::format("Etichetta «{}» creata ({}).", label.name, label.id);
}

// Resolves every label and message before the one store call that changes anything, so an unknown
// label or a message that is not allowed stops the call with no label changed.
Result<std::string> label_messages_tool(const ToolContext& context) {
    auto add = label_refs_argument(context, "add");
    if (!add) return fail(add.error());
    auto remove = label_refs_argument(context, "remove");
    if (!remove) return fail(remove.error());
    if (add->empty() && remove->empty()) return fail("Indica almeno un'etichetta in add o remove");

    // at throws when the key is absent, so message_ids must have been checked before this handler
    // runs.
    const Json& ids = context.arguments.at("message_ids");
    std::vector<MailMessage> messages;
    for (const auto& id : ids) {
        // Each id goes through allowed_message; this is what keeps an agent from labelling mail
        // outside its accounts.
        auto message = context.allowed_message(id.get<std::string>());
        if (!message) return fail(message.error());
        messages.push_back(std::move(*message));
    }
    // The store takes ids, while the answer below needs names, so the full labels are kept and
    // reduced to ids only for the call.
    auto label_ids = [](const std::vector<MailLabel>& labels) {
        std::vector<std::string> out;
        for (const auto& label : labels) out.push_back(label.id);
        return out;
    };
    auto applied =
        context.server.store.change_message_labels(messages, label_ids(*add), label_ids(*remove), LabelSource::agent);
    if (!applied) return fail(applied.error());

    std::string text = fmt::format("{} email aggiornate.", ids.size());
    if (!add->empty()) text += " Aggiunte: " + join_label_names(*add) + ".";
    if (!remove->empty()) text += " Rimosse: " + join_label_names(*remove) + ".";
    return text;
}

}  // namespace quillery::mcp
