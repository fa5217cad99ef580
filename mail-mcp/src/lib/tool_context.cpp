/*
 * Reads typed values out of a tool call's JSON arguments and confines a call to the accounts its
 * agent may use. The typed readers go through argument_value, so a missing key and a value of the
 * wrong type end alike in a default: the caller's fallback, an empty string, no value or false.
 * account_scope and allowed_message answer a disallowed account with a failure, not with an empty
 * result.
 */
#include "lib/tool_context.h"

namespace quillery::mcp {
namespace {

std::int64_t integer_argument(const Json& arguments, const char* key, std::int64_t fallback) {
    const Json* value = argument_value(arguments, key);
    if (!value || !value->is_number_integer()) return fallback;
    // A value above INT64_MAX would not fit the signed read below, so it counts as absent:
    // 9223372036854775808 gives the fallback.
    if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return fallback;
    }
    return value->get<std::int64_t>();
}

}  // namespace

const Json* argument_value(const Json& arguments, const char* key) {
    auto it = arguments.find(key);
    return it == arguments.end() ? nullptr : &*it;
}

std::string required_string_argument(const Json& arguments, const char* key) {
    return optional_string_argument(arguments, key).value_or("");
}

std::optional<std::string> optional_string_argument(const Json& arguments, const char* key) {
    const Json* value = argument_value(arguments, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

bool flag_argument(const Json& arguments, const char* key) {
    const Json* value = argument_value(arguments, key);
    return value && value->is_boolean() && value->get<bool>();
}

std::int64_t limit_argument(const Json& arguments, std::int64_t fallback) {
    return integer_argument(arguments, "limit", fallback);
}

std::int64_t days_argument(const Json& arguments, std::int64_t fallback) {
    return integer_argument(arguments, "days", fallback);
}

std::uint64_t as_count(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

Result<MailMessage> ToolContext::allowed_message(const std::string& id) const {
    auto found = server.store.agent_message_by_id(id);
    if (!found) return fail(found.error());
    // One error for both cases, so the reply does not reveal that an id exists in another account.
    if (!*found || !allowed_ids.contains((*found)->accountId)) return fail(kMessageNotAllowedText);
    return std::move(**found);
}

Result<IdSet> account_scope(const Json& arguments, const IdSet& allowed) {
    if (auto account = optional_string_argument(arguments, "account_id")) {
        // Naming a disallowed account must fail; falling through would silently widen the call to
        // the whole allowed set.
        if (!allowed.contains(*account)) return fail(kAccountNotAllowedText);
        return IdSet{*account};
    }
    return allowed;
}

}  // namespace quillery::mcp
