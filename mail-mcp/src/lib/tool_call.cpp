/*
 * Carries a tool call from its name and arguments to a result envelope. call_tool opens an audit
 * row, runs the call and closes the row; run_call in between loads the policy and checks that
 * access is active, and dispatch_tool validates, gathers the allowed accounts and labels into a
 * ToolContext and starts the handler. Errors move up as Result values until call_tool turns them
 * into tool error results.
 */
#include "lib/tool_call.h"

#include <array>
#include <utility>

#include "lib/argument_validation.h"
#include "lib/json_text.h"
#include "lib/tool_catalogue.h"
#include "lib/tool_handlers.h"
#include "lib/tool_result.h"
#include "lib/unicode_text.h"

namespace quillery::mcp {
namespace {

constexpr std::size_t kAuditToolLimit = 80;
constexpr const char* kLimitedStyleText =
    "Stile non disponibile per questo accesso limitato agli account. L'analisi con ambito account sarà disponibile "
    "in una versione successiva.";

enum class Permission { none, drafts, tasks, labels };

// Names not listed here need no flag. A new tool that writes must be added here as well as to the
// catalogue's list of writing tools, which only sets hints.
Permission permission_of(std::string_view name) {
    if (name == "create_draft") return Permission::drafts;
    if (name == "create_task" || name == "update_task" || name == "mark_triaged") return Permission::tasks;
    if (name == "create_label" || name == "label_messages") return Permission::labels;
    return Permission::none;
}

Result<void> check_permission(Permission permission, const AgentAccessPolicy& policy) {
    switch (permission) {
        case Permission::drafts:
            if (!policy.allowDrafts) return fail("Le bozze degli agenti sono disattivate");
            break;
        case Permission::tasks:
            if (!policy.allowTasks) return fail("L'utente non consente agli agenti di gestire i to-do");
            break;
        case Permission::labels:
            if (!policy.allowLabels) return fail("L'utente non consente agli agenti di gestire le etichette");
            break;
        case Permission::none:
            break;
    }
    return {};
}

Result<std::string> run_call(McpServer& server, const std::string& name, const Json& arguments, UtcTime now) {
    auto policy = load_agent_policy(server.store);
    if (!policy) return fail(policy.error());
    // now is the audit row's own start time, so the expiry test and the log agree on when the call
    // happened.
    if (!agent_access_active(*policy, now)) {
        return fail("L'accesso degli agenti è disattivato o scaduto. Attivalo in Quillery › Agenti.");
    }
    if (!arguments.is_object()) return fail("Gli argomenti devono essere un oggetto");
    auto text = dispatch_tool(server, name, arguments, *policy);
    // Measured in bytes on the finished text; a reply that is too long is replaced by an error,
    // not cut.
    if (text && text->size() > kToolTextLimit) return fail(over_limit_error());
    return text;
}

}  // namespace

Result<AgentAccessPolicy> load_agent_policy(const MailArchive& store) {
    auto stored = store.get_setting("agent.policy");
    if (!stored) return fail(stored.error());
    if (!*stored) return AgentAccessPolicy{};
    return from_json_text<AgentAccessPolicy>(**stored);
}

Result<std::string> dispatch_tool(McpServer& server, const std::string& name, const Json& arguments,
                                  const AgentAccessPolicy& policy) {
    // The tool must be found first, because its entry holds the schema the arguments are checked
    // against.
    const Json* tool = find_catalogue_tool(tool_catalogue(), name);
    if (!tool) return fail("Strumento sconosciuto");
    if (auto valid = validate_arguments(*tool, arguments); !valid) return fail(valid.error());

    auto accounts = server.store.load_accounts();
    if (!accounts) return fail(accounts.error());
    auto labels = server.store.load_labels();
    if (!labels) return fail(labels.error());

    ToolContext context{server, arguments, policy, {}, {}, {}, std::move(*labels), {}};
    for (auto& account : *accounts) {
        // No allowedAccountIds means every account; a set that is present but empty means none.
        if (policy.allowedAccountIds && !policy.allowedAccountIds->contains(account.id)) continue;
        context.allowed_ids.insert(account.id);
        context.account_addresses[account.id] = account.email;
        // The move comes last because the id and email are read from the account just above.
        context.allowed_accounts.push_back(std::move(account));
    }
    for (const auto& label : context.labels) context.label_names[label.id] = label.name;

    ToolHandler handler = tool_handler(name);
    if (!handler) return fail("Strumento sconosciuto");
    if (auto allowed = check_permission(permission_of(name), policy); !allowed) return fail(allowed.error());
    // Any account restriction selects the fixed text, even one that names every account. It is
    // returned as a normal answer, not an error.
    if (name == "get_writing_style" && policy.allowedAccountIds) return std::string(kLimitedStyleText);
    return handler(context);
}

Json call_tool(McpServer& server, const std::string& name, const Json& arguments) {
    const std::string agent = server.agent_name;
    AgentAuditEntry entry;
    entry.tool = clean_text(name, kAuditToolLimit);
    entry.summary = agent + ": richiesta avviata";
    // The row starts as not allowed, so a call that is cut off midway is not logged as granted.
    entry.allowed = false;
    entry.at = utc_now();
    auto id = server.store.begin_agent_audit(entry);
    // Without an audit row the tool does not run at all.
    if (!id) return tool_error_result("Impossibile registrare l'accesso nel registro agenti");

    Result<std::string> outcome = run_call(server, name, arguments, entry.at);
    entry.allowed = outcome.has_value();
    entry.summary = agent + (outcome ? ": completato" : ": negato o errore");
    auto finished = server.store.finish_agent_audit(*id, entry);
    // This failure replaces even a successful outcome. The tool may already have changed the
    // store, so the text tells the agent to check before trying again.
    if (!finished) {
        return tool_error_result(
            "Impossibile completare il registro agenti. L'operazione potrebbe essere stata applicata: verifica "
            "nell'app prima di riprovare.");
    }
    // Only the error's message goes to the agent, while start-up failures print the full chain on
    // stderr.
    if (!outcome) return tool_error_result(outcome.error().message());
    return tool_success_result(*outcome);
}

}  // namespace quillery::mcp
