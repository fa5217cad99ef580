/*
 * Puts together the Agents page and supplies the access-log rows that another page shows. On each
 * render it starts the client check if needed, then stacks the header, an optional hint to connect
 * an app, the access card, the proposed drafts and the log. Sections are drawn from the shell's
 * snapshot and the state passed in, so rendering does not wait for the store. The log is the one
 * part with a cache of its own: agents_page_audit returns the rows it has and asks for a redraw
 * when newer ones arrive.
 */
#include "agents/agents_page.h"

#include "agents/agent_access_card.h"
#include "agents/agent_draft_card.h"
#include "agents/isolated_name.h"
#include "agents/title_line.h"
#include "agents/agents_state.h"
#include "ai_clients/ai_client_jobs.h"
#include "ai_clients/ai_clients_state.h"
#include "ui/accessible.h"
#include "i18n/local_clock.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/icon_tile.h"
#include "ui/page_blocks.h"

#include <fmt/format.h>

#include <algorithm>

namespace quillery {

namespace {

constexpr std::uint64_t kPageAuditLimit = 20;

// One request: its verdict, the tool, what it did and when.
qui::Div log_row(const AgentAuditEntry& entry, std::optional<qui::Hsla> tool_color, qui::Hsla summary_color,
                 qui::Hsla time_color, bool full_year) {
    qui::Div tool = qui::div().flex_shrink_0().font_family("Consolas").text_size(12).child(q(entry.tool));
    // Without a colour of its own the tool name is left unstyled here; access_log_rows uses this,
    // while the page's own log passes one.
    if (tool_color) std::move(tool).text_color(*tool_color);
    // The summary takes the free width and is cut when too long, while the badge, the tool and the
    // time refuse to shrink. A long summary thus cannot push the time out of the row.
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(12)
        .py(10)
        .px(16)
        // At least 60 px, so the tool names line up; a longer word for "refused" widens it.
        .child(qui::div().min_w(60).flex_shrink_0().flex().flex_row().child(
            entry.allowed ? status_badge(q(tr("OK")), Tone::Success) : status_badge(q(tr("Negato")), Tone::Danger)))
        .child(std::move(tool))
        .child(qui::div().flex_1().min_w(0).text_size(13).text_color(summary_color).truncate().child(q(isolated_audit_summary(entry.summary))))
        .child(qui::div().flex_shrink_0().text_size(12).text_color(time_color).child(
            q(local_time_label(entry.at, full_year))));
}

// Both lead to the settings page that connects the AI clients.
qui::AnyElement connect_button(Shell& shell, std::string id, const char* label,
                               ButtonVariant variant, std::optional<std::string> icon, qui::Window& window) {
    // The click handler can outlive the shell, so it holds a weak pointer and does not navigate
    // once the shell is gone.
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString text = q(tr(label));
    Button button = Button(std::move(id), variant, ButtonSize::Medium).with_label(text).on_click(
        [weak](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) self->navigate(Section::settings(SettingsPage::Assistants));
        });
    button.icon = std::move(icon);
    return accessible(button.render(window), qui::AccessibleRole::Button, text);
}

qui::AnyElement agents_header(Shell& shell, qui::Window& window) {
    return qui::into_element(page_header(
        q(tr("Agenti")),
        q(tr("Claude, ChatGPT e altri assistenti leggono la posta e preparano bozze. Inviare spetta sempre a te.")),
        connect_button(shell, "agents-connect", "Collega e permessi", ButtonVariant::Secondary, std::nullopt, window)));
}

// Waits for a finished check, so the hint does not appear while the answer is still unknown. After
// the check, an empty status list also counts as nothing connected, because none_of is true for an
// empty range.
bool no_client_connected(const AiClientsPageState& clients) {
    return clients.check_done && std::ranges::none_of(clients.client_status, &AiClientStatus::current);
}

qui::AnyElement connect_hint(Shell& shell, qui::Window& window) {
    return qui::into_element(
        card(24, 16)
            .id("agents-connect-hint")
            .flex()
            .flex_row()
            .items_center()
            .gap(16)
            .child(icon_tile("link", 30))
            .child(title_and_line(q(tr("Nessuna app collegata")),
                                  q(tr("Collega Claude o ChatGPT su questo computer: un clic, senza terminale.")), false))
            .child(connect_button(shell, "agents-link", "Collega", ButtonVariant::Primary, "link", window)));
}

qui::AnyElement drafts_block(Shell& shell, qui::Window& window) {
    if (shell.snapshot().agent_drafts.empty()) {
        return qui::into_element(card(0, 16).id("agents-drafts-empty").flex().h(260).child(empty_state(
            "tray", q(tr("Nessuna bozza da rivedere")),
            q(tr("Quando un assistente prepara una mail, la trovi qui: la rivedi, la correggi e la invii tu.")))));
    }
    // A copy: a click may reload the list while the cards are built.
    const std::vector<AgentDraft> drafts = shell.snapshot().agent_drafts;
    qui::Div list = card(0, 16).id("agents-drafts").flex().flex_col();
    // The index starts at 0 but the card counts from 1, hence i + 1; the card compares it with the
    // size to leave out the line under the last draft.
    for (std::size_t i = 0; i < drafts.size(); ++i)
        std::move(list).child(agent_draft_card(drafts[i], i + 1, drafts.size(), shell, window));
    return qui::into_element(
        card(24, 16)
            .flex()
            .flex_col()
            .gap(16)
            .child(section_header(q(tr("Bozze proposte")), q(tr("Scritte dagli agenti, in attesa della tua revisione"))))
            .child(std::move(list)));
}

qui::AnyElement access_log(AgentsState& agents, Shell& shell) {
    const Theme& theme = current_theme();
    // This may start a background read but returns at once with the cached rows. Until the first
    // answer they are empty, and the text for no requests is shown.
    const std::vector<AgentAuditEntry>& entries = agents_page_audit(agents, shell);
    qui::Div log = card(0, 16).id("agents-log").flex().flex_col();
    if (entries.empty())
        std::move(log).child(qui::div().p(16).text_color(theme.text).child(q(tr("Nessuna richiesta finora"))));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Drawn before every row except the first, so three rows get two lines and none touches
        // the card's edge. The left margin of 16 equals the row's padding, which lines the divider
        // up with the badges.
        if (i > 0) std::move(log).child(qui::div().h(1).ml(16).flex_shrink_0().bg(theme.border));
        std::move(log).child(log_row(entries[i], theme.text, theme.text_secondary, theme.text_muted, false)
                                 .id("agents-log-row-" + std::to_string(i)));
    }
    return qui::into_element(
        qui::div()
            .flex()
            .flex_col()
            .gap(8)
            .child(qui::div().pl(4).text_size(13).font_weight(480).text_color(theme.text_secondary).child(
                q(tr("Registro accessi"))))
            .child(std::move(log))
            .child(qui::div().px(4).text_size(13).text_color(theme.text_muted).child(
                q(tr("Le ultime richieste ricevute. Quelle negate arrivano mentre l'accesso è spento.")))));
}

}  // namespace

// Compares the revision of the last requested read with the snapshot's and spawns a new read when
// they differ. The first call differs too, since an empty optional equals no number. The returned
// reference points into the cache, whose rows a later completion replaces, so use it within the
// frame and do not keep it.
const std::vector<AgentAuditEntry>& agents_page_audit(AgentsState& agents, Shell& shell) {
    AgentAuditCache& cache = agents.audit;
    if (cache.revision != shell.snapshot_revision()) {
        // Read off the UI thread; the page shows the older rows until the answer.
        const std::uint64_t revision = shell.snapshot_revision();
        // Recorded when the read is requested, not when it returns; otherwise every frame drawn in
        // the meantime would spawn another read.
        cache.revision = revision;
        MailArchive store = shell.archive();
        shell.spawn_work<Result<std::vector<AgentAuditEntry>>>(
            [store] { return store.load_agent_audit(kPageAuditLimit); },
            [revision, &agents](Shell& s, Result<std::vector<AgentAuditEntry>> loaded) {
                // Drops an answer that a newer request has overtaken. If revision 8 was requested
                // while the read for 7 was running, the answer for 7 is ignored even when it comes
                // last.
                if (agents.audit.revision != revision) return;
                // A failed read clears the rows and keeps the revision, so the next attempt comes
                // with the next revision and not with the next frame.
                agents.audit.entries = loaded ? std::move(*loaded) : std::vector<AgentAuditEntry>();
                s.redraw();
            });
    }
    return cache.entries;
}

std::vector<qui::AnyElement> access_log_rows(const std::vector<AgentAuditEntry>& entries, qui::Hsla summary_color,
                                             qui::Hsla time_color) {
    std::vector<qui::AnyElement> rows;
    rows.reserve(entries.size());
    for (const AgentAuditEntry& entry : entries)
        rows.push_back(qui::into_element(log_row(entry, std::nullopt, summary_color, time_color, true)));
    return rows;
}

std::string local_time_label(UtcTime moment, bool full_year) {
    const LocalDateTime local = to_local(moment);
    // Converted to int because the calendar year type has no remainder operator and the label may
    // need only the last two digits.
    const int year = static_cast<int>(local.day.year());
    // 7 March 2025 at 09:05 local time gives "07/03/25, 09:05", or "07/03/2025, 09:05" with the
    // full year. The width of 2 pads short numbers with a zero and does not cut a longer year.
    return fmt::format("{:02}/{:02}/{:02}, {:02}:{:02}", static_cast<unsigned>(local.day.day()),
                       static_cast<unsigned>(local.day.month()), full_year ? year : year % 100, local.hour,
                       local.minute);
}

qui::AnyElement render_agents_page(Shell& shell, AgentsState& agents, AiClientsPageState& clients, qui::Window& window) {
    // Runs on every render, so both flags are tested: a finished check is not repeated, and a
    // running one is not started twice.
    if (!clients.check_done && !clients.busy) check_ai_clients(clients, shell);
    PageScaffold page = page_scaffold("agents-page", 820);
    qui::Div column = std::move(page.column).gap(32).child(agents_header(shell, window));
    if (no_client_connected(clients)) std::move(column).child(connect_hint(shell, window));
    std::move(column).child(render_agent_access_card(shell, agents, window)).child(drafts_block(shell, window)).child(access_log(agents, shell));
    return qui::into_element(page_finish(std::move(page.scroll_area), std::move(column)));
}

}  // namespace quillery
