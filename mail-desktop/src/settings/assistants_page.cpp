// The "Claude e ChatGPT" page: connecting the two outside AI clients to
// quillery-mcp, what agents may do, the commands for the terminal clients
// with the server's tools, and the log of the agents' recent requests.
#include "agents/agents_state.h"
#include "agents/agent_access_card.h"
#include "agents/agent_policy_setters.h"
#include "agents/agents_page.h"
#include "ai_clients/ai_client_jobs.h"
#include "settings/assistants_items.h"
#include "ai_clients/registration.h"
#include "ai_clients/shell_quote.h"
#include "ui/accessible.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "settings/settings_pages.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/badge.h"
#include "ui/code_block.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"

#include <algorithm>
#include <array>

namespace quillery {

namespace {

// Written by hand and not asked of the server, so it has to be kept in step with the tools the
// server offers. The chips appear in this order. The size must match too: a larger number than the
// names listed would add empty chips, a smaller one would not compile.
constexpr std::array<std::string_view, 16> kServerTools{
    "list_accounts", "list_messages",  "search_messages", "read_message",    "awaiting_reply",    "get_writing_style",
    "create_draft",  "list_tasks",     "messages_to_triage", "create_task",  "update_task",       "list_labels",
    "messages_to_label", "create_label", "label_messages", "mark_triaged"};

#ifdef _WIN32
// Shown in demo mode in place of the path found on the computer. It contains a space, so the demo
// commands also show how such a path is quoted.
constexpr const char* kDemoServerPath = "C:\\Program Files\\Quillery\\quillery-mcp.exe";
#else
constexpr const char* kDemoServerPath = "/opt/Quillery/quillery-mcp";
#endif

// Builds the card with the two setup steps, each paired with a flag that says whether it is done.
// Both flags are worked out anew at every render, so nothing has to be stored when a step is
// completed.
qui::AnyElement how_it_works(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const Shell& shell = context.shell;
    const auto& statuses = context.settings.ai_clients.client_status;
    // One linked client is enough. The test is on `current`, so a client that is configured but
    // outdated does not complete the step.
    const bool linked = statuses[0].current || statuses[1].current;
    // The second step depends on the time as well as the policy: access is granted for a period,
    // so the step can go back to undone without anyone changing a setting. The time comes from the
    // shell's executor.
    const std::vector<SettingsStep> steps{
        {tr("**Collega** Claude o ChatGPT qui sotto, poi chiudi e riapri l’app."), linked},
        {tr("**Accendi l’accesso** alla posta, per il tempo che preferisci."),
         agent_access_active(shell.snapshot().agent_policy, shell.shell_executor().utc_now())}};
    return qui::into_element(
        card(24, 16)
            .id("assistants-how")
            .flex()
            .flex_col()
            .gap(12)
            .child(qui::text(tr_q("Come funziona")).text_size(15).font_weight(560).text_color(theme.text))
            .child(numbered_steps(steps))
            .child(qui::text(tr_q("Poi chiedi all’assistente, per esempio: «Quali email aspettano una mia risposta?». "
                                  "Le bozze che prepara arrivano in Agenti e le invii tu."))
                       .text_size(13)
                       .text_color(theme.text_secondary)));
}

// Shared by the connected apps and the advanced card, so both give the same message.
qui::AnyElement server_missing_line() {
    return status_line("exclamationmark.triangle.fill", tr_q(kServerMissing),
                       current_theme().danger);
}

// Stacks the header with its recheck button, a row for each client in kAiClients, and the notes
// that apply. The recheck button is held during a job, so a second check cannot be started from
// it, and in the demo.
qui::AnyElement connected_apps(const SettingsContext& context) {
    const bool demo = context.shell.demo_mode();
    const AiClientsPageState& state = context.settings.ai_clients;
    qui::Div header = qui::div()
                          .flex()
                          .flex_row()
                          .items_center()
                          .justify_between()
                          .child(settings_hint(tr_q("App collegate")))
                          .child(settings_button(context, "connector-refresh", tr_q("Ricontrolla"), ButtonVariant::Ghost,
                                                 ButtonSize::Small, std::nullopt, state.busy || demo,
                                                 with_settings(context, [](Shell& s, SettingsState& settings) {
                                                     // Calls the same function that
                                                     // render_assistants_settings uses for the first
                                                     // check, so both fill the same state.
                                                     check_ai_clients(settings.ai_clients, s);
                                                 })));
    std::vector<qui::AnyElement> rows;
    for (AiClient client : kAiClients) rows.push_back(render_ai_client_row(context, state, demo, client));
    qui::Div column = qui::div().flex().flex_col().gap(8).child(std::move(header)).child(settings_section(
        std::nullopt,
        tr_q("Quillery aggiunge una voce alle impostazioni dell’app su questo computer e ne conserva una copia di "
             "sicurezza. Non servono account, indirizzi o terminale."),
        std::move(rows)));
    if (demo)
        std::move(column).child(note_line("info.circle", tr_q("Nella demo i collegamenti alle app sono disabilitati.")));
    // `server_found` means something only after a finished check. Without the first two tests the
    // warning could show while the search is still going on.
    if (!state.busy && state.check_done && !state.server_found) std::move(column).child(server_missing_line());
    return qui::into_element(std::move(column));
}

// The mailboxes agents see: every one while the policy names none.
qui::AnyElement render_agent_account_rows(const SettingsContext& context) {
    // An absent list and an empty one differ: absent means every mailbox is visible, empty means
    // none is. With accounts A and B and a list holding only A, A's switch is on and B's is off.
    const auto& allowed = context.shell.snapshot().agent_policy.allowedAccountIds;
    qui::Div rows = qui::div().flex().flex_col().gap(6);
    for (const Account& account : context.shell.snapshot().accounts) {
        const bool visible = !allowed || allowed->contains(account.id);
        // An empty domain is turned into nullopt, so the avatar is told there is no domain and is
        // not handed an empty name. The view points into this local string, which lives until the
        // end of the loop step.
        const std::string domain = account_icon_domain(account);
        std::move(rows).child(
            qui::div()
                .flex()
                .flex_row()
                .items_center()
                .gap(10)
                .child(avatar(domain.empty() ? std::nullopt : std::optional<std::string_view>(domain),
                              account.displayName, parse_hex_color(account.colorHex, current_theme().text_muted), 14))
                .child(qui::div().flex_1().min_w(0).child(qui::text(q(account.displayName)).truncate()))
                .child(titled_control(toggle_control(context, "agent-account-" + account.id, visible,
                                                     context.views.agents.policy_saving, account.id,
                                                     [&agents = context.views.agents](Shell& shell, const std::string& id,
                                                                                      bool, qui::Window&) {
                                                         // The switch's new value is ignored:
                                                         // toggle_agent_account gets only the id and has to
                                                         // work out the change itself. `agents` is captured
                                                         // by reference, so the page state must outlive these
                                                         // rows.
                                                         toggle_agent_account(agents, shell, id);
                                                     }),
                                      q(account.displayName))));
    }
    return qui::into_element(std::move(rows));
}

// Builds the rows from the policy in the current snapshot, so a switch shows the stored value and
// keeps none of its own. All the switches, those of the mailboxes included, get the same
// policy_saving flag, because they all edit one policy.
qui::AnyElement permissions(const SettingsContext& context) {
    const AgentAccessPolicy& policy = context.shell.snapshot().agent_policy;
    const bool saving = context.views.agents.policy_saving;
    std::vector<qui::AnyElement> rows;
    // Reading has a fixed badge in place of a switch, as it comes with access itself. What can be
    // narrowed is the set of mailboxes, further down.
    rows.push_back(settings_row(tr_q("Leggere la posta"), tr_q("Cercare e aprire i messaggi delle caselle consentite."),
                                "envelope.open", qui::into_element(status_badge(tr_q("Incluso"), Tone::Neutral))));
    rows.push_back(settings_row(
        tr_q("Preparare bozze"), tr_q("Le trovi in Agenti: le rivedi e le invii tu. Inviare da soli non possono mai."),
        "square.and.pencil",
        toggle_control(context, "agent-allow-drafts", policy.allowDrafts, saving,
                       on_agents(context, set_agent_allow_drafts))));
    rows.push_back(settings_row(tr_q("Gestire i to-do"), tr_q("Creare to-do dalle email e spostarli nella bacheca."),
                                "checklist",
                                toggle_control(context, "agent-allow-tasks", policy.allowTasks, saving,
                                               on_agents(context, set_agent_allow_tasks))));
    rows.push_back(settings_row(tr_q("Gestire le etichette"), tr_q("Creare etichette e assegnarle alle email."), "tag",
                                toggle_control(context, "agent-allow-labels", policy.allowLabels, saving,
                                               on_agents(context, set_agent_allow_labels))));
    // With one mailbox or none there is nothing to choose between, so the list is left out.
    if (context.shell.snapshot().accounts.size() > 1)
        rows.push_back(qui::into_element(
            qui::div()
                .id("agent-accounts")
                .flex()
                .flex_col()
                .gap(8)
                .p(16)
                .child(qui::text(tr_q("Caselle visibili")).font_weight(480).text_color(current_theme().text))
                .child(render_agent_account_rows(context))));
    return settings_section(tr_q("Cosa possono fare"), std::nullopt, std::move(rows));
}

// Returns an empty string when no server path is known, which advanced() takes as the sign to
// leave the commands out. Demo mode is tested first, so a real path is not shown there.
std::string server_path_text(const SettingsContext& context) {
    if (context.shell.demo_mode()) return kDemoServerPath;
    const auto& path = context.settings.ai_clients.server_path;
    return path ? path->string() : std::string();
}

qui::Div group_title(const char* title) {
    return qui::div().child(qui::text(tr_q(title)).font_weight(480).text_color(current_theme().text));
}

// Builds the expandable part at the end of the settings. The toggle is there in both states; the
// commands and tool chips are built only while `advanced_expanded` is set, so a closed section
// costs almost nothing.
qui::AnyElement advanced(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const AiClientsPageState& state = context.settings.ai_clients;
    qui::Div toggle = qui::div()
                          .id("assistants-advanced")
                          .flex()
                          .flex_row()
                          .items_center()
                          .gap(6)
                          .cursor_pointer()
                          .text_size(13)
                          .font_weight(480)
                          .text_color(theme.text_secondary)
                          .child(qui::text(tr_q("Avanzate: terminale e strumenti")))
                          .child(icon(state.advanced_expanded ? "chevron.down" : "chevron.right", 9))
                          .on_click([ref = view_ref(context.shell, context.settings)](const qui::ClickEvent&,
                                                                                      qui::Window&) {
                              // The click comes after this render has ended, so the handler
                              // reaches the shell and settings through the view reference and does
                              // not capture `context`.
                              ref([](Shell& s, SettingsState& settings) {
                                  toggle_assistants_advanced(settings.ai_clients, s);
                              });
                          });
    // The toggle is a plain div, so it is given the button role and a label here for assistive
    // technology. The label repeats the visible text and must change with it.
    qui::Div column = qui::div().flex().flex_col().gap(8).child(
        accessible(qui::into_element(std::move(toggle)), qui::AccessibleRole::Button,
                   tr_q("Avanzate: terminale e strumenti")));
    if (!state.advanced_expanded) return qui::into_element(std::move(column));

    qui::Div terminal = qui::div().flex().flex_col().gap(8).child(group_title("Da terminale")).child(
        qui::text(tr_q("Per Claude Code e Codex CLI, che usano il server sul computer."))
            .text_size(13)
            .text_color(theme.text_secondary));
    // Without a path only the introduction is shown, since a command lacking its program could not
    // be used.
    if (const std::string path = server_path_text(context); !path.empty()) {
        // The path must reach the client as one argument. Unquoted, "C:\Program
        // Files\Quillery\quillery-mcp.exe" would be split at the space, and "C:\Program" taken as
        // the program. The "--" in the commands separates the client's own options from the server
        // command.
        const std::string quoted = terminal_quoted(path);
        std::move(terminal)
            .child(code_block("mcp-claude-code", q("claude mcp add --scope user quillery -- " + quoted)))
            .child(code_block("mcp-codex", q("codex mcp add quillery -- " + quoted)));
    }
    qui::Div tools = qui::div().flex().flex_row().flex_wrap().gap(6);
    // The names go in as they are, without translation, because they are the identifiers that
    // agents call.
    for (std::string_view tool : kServerTools) std::move(tools).child(tool_chip(tool, theme.surface_subtle, theme.text_secondary));
    qui::Div body = card(16, 16)
                        .id("assistants-advanced-card")
                        .flex()
                        .flex_col()
                        .gap(24)
                        .child(std::move(terminal))
                        .child(qui::div().flex().flex_col().gap(8).child(group_title("Strumenti offerti")).child(
                            std::move(tools)));
    // The demo is left out here because its commands use a fixed path, so a missing server has no
    // bearing on them. The other tests wait for a finished check, as in connected_apps.
    if (!context.shell.demo_mode() && !state.busy && state.check_done && !state.server_found)
        std::move(body).child(server_missing_line());
    return qui::into_element(std::move(column).child(std::move(body)));
}

// Turns the audit entries into rows, with the secondary and muted text colours passed in so that
// the log matches the theme.
qui::AnyElement access_log(const SettingsContext& context) {
    const Theme& theme = current_theme();
    std::vector<qui::AnyElement> rows =
        access_log_rows(agent_audit_entries(context.settings.ai_clients, context.shell), theme.text_secondary,
                        theme.text_muted);
    // An empty log gets one placeholder row, so the section does not appear as a title with
    // nothing under it.
    if (rows.empty())
        rows.push_back(settings_row(tr_q("Nessuna richiesta finora"), std::nullopt, std::nullopt, nullptr));
    return settings_section(
        tr_q("Registro accessi"),
        tr_q("Le ultime richieste ricevute. Quelle negate arrivano mentre l'accesso è spento."), std::move(rows));
}

}  // namespace

SettingsBlocks render_assistants_settings(const SettingsContext& context) {
    AiClientsPageState& state = context.settings.ai_clients;
    // Starts the first check when the page is drawn. This runs at every render, so both tests
    // matter: `busy` prevents a second check beside a running one, and `check_done` prevents a new
    // one after each result. It stands before the blocks so that they are built from the state as
    // this call leaves it.
    if (!state.check_done && !state.busy) check_ai_clients(state, context.shell);
    SettingsBlocks blocks;
    // The order of these calls is the order of the blocks in the result.
    blocks.push_back(how_it_works(context));
    blocks.push_back(connected_apps(context));
    blocks.push_back(render_agent_access_card(context.shell, context.views.agents, context.window));
    blocks.push_back(permissions(context));
    blocks.push_back(advanced(context));
    blocks.push_back(access_log(context));
    return blocks;
}

}  // namespace quillery
