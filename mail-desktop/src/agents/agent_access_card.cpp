/*
 * Draws the card on which the user grants apps access to the mail, for a time or for good, and
 * revokes it. Each drawing reads the policy from the shell's snapshot, works out whether access is
 * active now, and passes that answer to the header, which picks the badge, the explanation and the
 * revoke button by it. The buttons change nothing here themselves: a click goes through a view
 * reference to one of the policy setters. While a policy is being saved, the badge says so and the
 * buttons are disabled.
 */
#include "agents/agent_access_card.h"

#include "agents/agent_policy_setters.h"
#include "agents/agents_state.h"
#include "ui/accessible.h"
#include "i18n/local_clock.h"
#include "core/local_zone.h"
#include "i18n/dates.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/page_blocks.h"

#include <fmt/format.h>

#include <algorithm>
#include <functional>

namespace quillery {

namespace {

// The order of the tests matters. Saving hides whatever the policy says, and an inactive grant
// must be ruled out before its end time is read.
qui::Div state_badge(const Shell& shell, const AgentsState& agents, bool active) {
    if (agents.policy_saving) return status_badge(q(tr("Aggiornamento in corso…")), Tone::Neutral);
    if (!active) return status_badge(q(tr("Spento")), Tone::Neutral);
    if (shell.snapshot().agent_policy.mode == AgentAccessMode::always)
        return status_badge(q(tr("Sempre acceso")), Tone::Success, "circle.fill");
    // Reads until without a test: this line relies on an active policy that is not "always" having
    // an end time. The active flag must therefore come from the same snapshot.
    return status_badge(q(timed_grant_label(*shell.snapshot().agent_policy.until, shell.shell_executor().utc_now())), Tone::Success,
                        "circle.fill");
}

// Which mailboxes the apps see. "Every mailbox" is only ever the untouched
// default, so the card says that it takes in mailboxes added later too.
std::string scope_text(const Shell& shell) {
    // A missing list means every mailbox, while an empty list means none and reads as "0 su 3"
    // with three accounts.
    const auto& allowed = shell.snapshot().agent_policy.allowedAccountIds;
    if (!allowed) return tr("Vedono tutte le caselle, anche quelle che aggiungerai in seguito.");
    // Counts the existing accounts that are allowed, not the ids in the list. With ids A, B and X
    // allowed and accounts A, B and C, the text says 2 of 3, even if X no longer exists.
    const auto shown = std::ranges::count_if(shell.snapshot().accounts, [&](const Account& a) { return allowed->contains(a.id); });
    return tr_args("Caselle visibili: %lld su %lld. Una casella aggiunta in seguito resta nascosta finché non la consenti.",
                   {static_cast<std::int64_t>(shown), static_cast<std::int64_t>(shell.snapshot().accounts.size())});
}

// The label is translated once and used both as the visible text and as the accessible name, so
// the two cannot differ. The click handler outlives this call, so it holds a view reference and
// its own copy of the action.
qui::AnyElement card_button(Shell& shell, AgentsState& agents, std::string id, const char* label, ButtonVariant variant,
                            std::function<void(AgentsState&, Shell&)> action, qui::Window& window) {
    const QString text = q(tr(label));
    return accessible(Button(std::move(id), variant, ButtonSize::Medium)
                          .with_label(text)
                          .set_disabled(agents.policy_saving)
                          .on_click([ref = view_ref(shell, agents), action = std::move(action)](const qui::ClickEvent&, qui::Window&) {
                              // The reference hands over the shell first, but the actions take the
                              // agents state first, as the policy setters do; hence the swap.
                              ref([&](Shell& s, AgentsState& a) { action(a, s); });
                          })
                          .render(window),
                      qui::AccessibleRole::Button, text);
}

qui::Div header(Shell& shell, AgentsState& agents, bool active, qui::Window& window) {
    const Theme& theme = current_theme();
    // Only the source text is chosen here; it is translated further down, where it is shown.
    const char* explanation =
        active ? "Le app collegate leggono le caselle consentite. Revoca accesso blocca subito le nuove richieste di "
                 "tutte le app."
               : "Le app collegate non vedono la posta: ogni richiesta viene rifiutata. Scegli per quanto tempo "
                 "consentirla.";
    qui::Div texts = qui::div()
                         .flex()
                         .flex_col()
                         .flex_1()
                         .min_w(0)
                         .gap(4)
                         .child(qui::div()
                                    .flex()
                                    .flex_row()
                                    .items_center()
                                    .gap(8)
                                    .child(qui::text(q(tr("Accesso alla posta")))
                                               .text_size(15)
                                               .font_weight(560)
                                               .text_color(theme.text))
                                    .child(state_badge(shell, agents, active).id("access-state")))
                         .child(qui::text(q(tr(explanation))).text_size(13).text_color(theme.text_secondary))
                         .child(qui::div().id("access-scope").child(
                             qui::text(q(scope_text(shell))).text_size(13).text_color(theme.text_muted)));
    qui::Div row = qui::div().flex().flex_row().items_start().gap(16).child(std::move(texts));
    // With access off there is nothing to revoke, so the button is left out rather than disabled.
    if (active)
        std::move(row).child(
            card_button(shell, agents, "access-off", "Revoca accesso", ButtonVariant::Danger, revoke_agent_access, window));
    return row;
}

}  // namespace

// Pads both parts to two digits, so five past nine in local time reads "09:05".
std::string local_clock_label(UtcTime moment) {
    const LocalDateTime local = to_local(moment);
    return fmt::format("{:02}:{:02}", local.hour, local.minute);
}

// Compares local calendar days, not hours left. At 23:50 a grant until 00:30 is labelled as ending
// tomorrow, although only 40 minutes remain.
std::string timed_grant_label(UtcTime until, UtcTime now) {
    const date::year_month_day day = to_local(until).day;
    const date::year_month_day today = to_local(now).day;
    if (day == today) return tr_args("Acceso fino alle %@", {local_clock_label(until)});
    if (day == add_days(today, 1)) return tr_args("Acceso fino a domani alle %@", {local_clock_label(until)});
    // Any other day gets a label with the full date, in the current language and local zone. The
    // cast brings the time to the precision of Moment.
    return tr_args("Acceso fino a %@", {date_time_label_in(std::chrono::time_point_cast<Moment::duration>(until),
                                                          current_language(), local_zone())});
}

qui::AnyElement render_agent_access_card(Shell& shell, AgentsState& agents, qui::Window& window) {
    const bool active = agent_access_active(shell.snapshot().agent_policy, shell.shell_executor().utc_now());
    // Not the same as active: a timed grant is active too, but must not make the "Sempre" button
    // look chosen.
    const bool always = shell.snapshot().agent_policy.mode == AgentAccessMode::always;
    // Built ahead of the row because card_button gives it the plain button role, which has to be
    // replaced before the element is moved into place.
    qui::AnyElement for_good = card_button(shell, agents, "access-always", "Sempre",
                                           always ? ButtonVariant::Primary : ButtonVariant::Secondary,
                                           grant_agent_access_always, window);
    // Drawn as chosen while access stays on for good, and told so.
    for_good->interactivity().role = qui::AccessibleRole::ToggleButton;
    for_good->interactivity().accessible.checked = always;
    // These buttons stay visible while access is active, so another duration can be picked without
    // revoking first. None of the timed ones is drawn as chosen; the badge in the header shows
    // when a timed grant ends. The small lambdas only supply the number of minutes, while "Fino a
    // stasera" passes its setter directly.
    qui::Div durations =
        qui::div()
            .flex()
            .flex_row()
            .flex_wrap()
            .gap(8)
            .child(card_button(shell, agents, "access-15", "15 minuti", ButtonVariant::Secondary,
                               [](AgentsState& a, Shell& s) { grant_agent_access_for(a, s, 15); }, window))
            .child(card_button(shell, agents, "access-60", "1 ora", ButtonVariant::Secondary,
                               [](AgentsState& a, Shell& s) { grant_agent_access_for(a, s, 60); }, window))
            .child(card_button(shell, agents, "access-tonight", "Fino a stasera", ButtonVariant::Secondary,
                               grant_agent_access_tonight, window))
            .child(std::move(for_good));
    return qui::into_element(card(24, 16)
                                 .id("access-card")
                                 .flex()
                                 .flex_col()
                                 .gap(16)
                                 .child(header(shell, agents, active, window))
                                 .child(std::move(durations)));
}

}  // namespace quillery
