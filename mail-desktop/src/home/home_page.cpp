/*
 * Builds the home page from the shell's snapshot and a separately kept summary: header, one
 * optional notice, four figures, the mails awaiting a reply and the list of mailboxes. Rendering
 * first refreshes the summary, then assembles the sections from top to bottom; a section with
 * nothing to show returns an empty element. Nothing here changes mail or account data: clicks go
 * back to the shell to navigate, open a sheet, reveal a message or dismiss a notice. The click
 * handlers hold the shell weakly, so they do nothing once it is gone.
 */
#include "home/home_page.h"

#include "ui/accessible.h"
#include "home/home_dates.h"
#include "home/home_summary.h"
#include "i18n/dates.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "models/provider.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "text/html_text.h"
#include "text/plain_text.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "ui/tooltip.h"

#include <algorithm>

namespace quillery {

namespace {

// The key that notice looks for among the user's dismissed notices; changing it would bring the
// card back for people who had closed it.
constexpr const char* kHideStyleNotice = "home.hideAIBanner";

using Weak = std::weak_ptr<Shell>;

// Makes a click handler that opens `target`. The section is captured by value, so the handler does
// not depend on the page that created it, and the weak pointer avoids keeping the shell alive from
// its own elements.
ClickHandler navigating(const Weak& weak, Section target) {
    return [weak, target](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) self->navigate(target);
    };
}

qui::AnyElement header(Shell& shell, UtcTime now, qui::Window& window) {
    // The greeting date must be the user's calendar day, not the UTC one: at 23:30 UTC a zone two
    // hours ahead is already on the next date. Flooring to seconds gives the precision that the
    // label function takes.
    const auto local = local_zone()->to_local(date::floor<std::chrono::seconds>(now));
    const QString label = t("Apri posta in arrivo");
    // Disabled while no account exists, as there is no inbox to show yet. The label serves both as
    // visible text and as the accessible name.
    qui::AnyElement open = accessible(Button("home-open-inbox", ButtonVariant::Secondary, ButtonSize::Medium)
                                          .with_label(label)
                                          .set_disabled(shell.snapshot().accounts.empty())
                                          .on_click(navigating(shell.weak_shell(), Section::inbox()))
                                          .render(window),
                                      qui::AccessibleRole::Button, label);
    return qui::into_element(page_header(t("Oggi"), q(local_long_date_label(local)), std::move(open)));
}

// Returns at most one card. Having no account takes precedence, since there would be no sent mail
// to analyse; the style card follows only when accounts exist.
qui::AnyElement notice(Shell& shell, qui::Window& window) {
    Weak weak = shell.weak_shell();
    if (shell.snapshot().accounts.empty()) {
        std::vector<qui::AnyElement> actions;
        actions.push_back(Button("home-add-account", ButtonVariant::Primary, ButtonSize::Medium)
                              .with_label(t("Aggiungi casella"))
                              .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                                  if (auto self = weak.lock()) self->open_sheet(SheetKind::of(SheetKind::Kind::AddAccount));
                              })
                              .render(window));
        return qui::into_element(notice_card(
            "home-notice-accounts", "tray.and.arrow.down", t("Collega le tue caselle"),
            t("Aggiungi caselle Gmail, iCloud, Yahoo, Aruba o di qualsiasi servizio IMAP: le vedi insieme in "
              "un'unica posta in arrivo."),
            std::move(actions)));
    }
    const auto& dismissed = shell.user_preferences().dismissed_notices;
    // Either condition is enough to hide the card: a profile already exists, or the user closed
    // the notice earlier. The null element means that nothing is drawn.
    if (shell.snapshot().style_profile || std::find(dismissed.begin(), dismissed.end(), kHideStyleNotice) != dismissed.end())
        return nullptr;
    std::vector<qui::AnyElement> actions;
    actions.push_back(Button("home-analyze-style", ButtonVariant::Secondary, ButtonSize::Small)
                          .with_label(t("Analizza le email inviate"))
                          .on_click(navigating(weak, Section::of(Section::Kind::Style)))
                          .render(window));
    // Unlike the account card, this one passes a closing callback, so the user can dismiss it for
    // good without running the analysis.
    return qui::into_element(notice_card(
        "home-notice-style", "text.quote", t("Fai imparare il tuo modo di scrivere"),
        t("Analizzo le email inviate per imparare saluti, chiusure e quando dai del tu o del Lei. Tutto resta sul "
          "computer."),
        std::move(actions), [weak](qui::Window&) {
            if (auto self = weak.lock()) self->dismiss_home_ai_banner();
        }));
}

// `caption` is the untranslated source text, looked up here for both the tile and the accessible
// name, whereas `note` must arrive already translated.
qui::Div metric_cell(const Weak& weak, std::string id, std::uint64_t value, const char* caption, QString note,
                     Section target) {
    qui::Div cell = qui::div()
                        .id(std::move(id))
                        .flex()
                        .flex_1()
                        .min_w(0)
                        .p(16)
                        .cursor_pointer()
                        .on_click(navigating(weak, std::move(target)))
                        .child(metric_tile(q(std::to_string(value)), t(caption), std::move(note)));
    // A plain div has no meaning for assistive technology, so the role and name are set by hand to
    // present the clickable cell as a button.
    cell.interactivity().role = qui::AccessibleRole::Button;
    cell.interactivity().accessible_name = t(caption);
    return cell;
}

// Draws the four counters in one card. Unread and awaiting totals come straight from the snapshot,
// and open tasks are counted here; only the number received today comes from the summary, which
// must therefore be refreshed first.
qui::AnyElement figures(Shell& shell, const HomeSummary& home) {
    const Theme& theme = current_theme();
    Weak weak = shell.weak_shell();
    const std::uint32_t days = shell.user_preferences().awaiting_reply_days;
    // Seven days has a catalogue entry of its own; other values fill the placeholder, so 14 gives
    // "ultimi 14 giorni". A setting of 0 is shown as 1.
    const QString awaiting_note = days == 7 ? t("ultimi 7 giorni")
                                            : q(tr_args("ultimi %lld giorni",
                                                        {static_cast<std::int64_t>(std::max<std::uint32_t>(days, 1))}));
    const SnapshotData& data = shell.snapshot();
    // Anything not done counts as open, so tasks in progress or waiting are included along with
    // those still to do.
    const auto open_tasks = static_cast<std::uint64_t>(std::count_if(
        data.tasks.begin(), data.tasks.end(), [](const TaskItem& task) { return task.status != TaskStatus::done; }));
    // A function and not a shared element, because each child is moved into the card and three
    // separate dividers are needed.
    auto divider = [&] { return qui::div().w(1).self_stretch().bg(theme.border); };
    return qui::into_element(
        card(0, 20)
            .id("home-metrics")
            .flex()
            .flex_row()
            .items_stretch()
            .overflow_hidden()
            .child(metric_cell(weak, "home-metric-unread", data.unread_total, "Non lette", t("in arrivo"), Section::inbox()))
            .child(divider())
            .child(metric_cell(weak, "home-metric-today", home.received_today, "Ricevute oggi",
                               t("tutte le caselle"), Section::inbox()))
            .child(divider())
            .child(metric_cell(weak, "home-metric-awaiting", data.awaiting_count, "Da rispondere", awaiting_note,
                               Section::mailbox(MailboxScope::awaiting_reply())))
            .child(divider())
            .child(metric_cell(weak, "home-metric-tasks", open_tasks, "To-do aperti", t("nella bacheca"),
                               Section::tasks())));
}

// The person a row names: the first recipient of one's own mail, else the sender.
MailAddress row_person(const MailMessage& message) {
    // In sent mail and drafts the sender is the user, which would make each such row look alike. A
    // draft without recipients has no one else to name and falls through to the sender.
    const bool own = message.folderRole == FolderRole::sent || message.folderRole == FolderRole::drafts;
    if (own && !message.toList.empty()) return message.toList.front();
    return message_sender(message);
}

std::string row_preview(const MailMessage& message) {
    // Some snippets hold raw HTML; converting them to text first keeps tags out of the row, and
    // the result is then shortened again.
    if (looks_like_html(message.snippet)) return snippet(html_to_text(message.snippet), 300);
    return message.snippet;
}

// One row of the awaiting list: an optional avatar, then a column with name and date, subject,
// preview and account. Unseen messages get heavier type and stronger colours throughout, and one
// accent dot whose place depends on whether avatars are shown.
qui::AnyElement awaiting_row(Shell& shell, const MailMessage& message, UtcTime now) {
    const Theme& theme = current_theme();
    const bool unseen = !message.isSeen;
    const MailAddress person = row_person(message);
    const std::string label = address_display_name(person);
    Weak weak = shell.weak_shell();
    qui::Div row = hover_row("home-awaiting-" + message.id)
                       .items_start()
                       .gap(12)
                       .cursor_pointer()
                       .on_click([weak, id = message.id](const qui::ClickEvent&, qui::Window&) {
                           if (auto self = weak.lock()) open_awaiting_message(*self, id);
                       });
    row.interactivity().role = qui::AccessibleRole::ListItem;
    row.interactivity().accessible_name = q(label + " · " + message.subject);
    const bool icons = shell.user_preferences().show_sender_icons;
    if (icons) {
        // Without a usable domain the avatar gets no domain at all and has just the label to go
        // by.
        const std::optional<std::string> domain = icon_domain_for_address(person.address);
        qui::Div picture = qui::div().relative().flex_shrink_0().child(
            avatar(domain ? std::optional<std::string_view>(*domain) : std::nullopt, label, std::nullopt, 28));
        // With avatars on, the unseen dot sits on the picture's upper right corner; its
        // surface-coloured border sets it off from the image.
        if (unseen)
            std::move(picture).child(qui::div()
                                         .absolute()
                                         .top(-3)
                                         .right(-3)
                                         .size(12)
                                         .rounded(9999)
                                         .bg(theme.accent)
                                         .border(2)
                                         .border_color(theme.surface));
        // child takes an rvalue but changes the object in place, so `row` goes on being built
        // after the move; the same pattern is used for `first` and `column` below.
        std::move(row).child(std::move(picture));
    }
    qui::Div first = qui::div().flex().flex_row().items_center().gap(6);
    // Without avatars the dot moves in front of the name, so the unseen state is still visible and
    // never marked twice.
    if (!icons && unseen) std::move(first).child(qui::div().size(8).flex_shrink_0().rounded(9999).bg(theme.accent));
    // The name takes the remaining width and is the part that gets cut off; a minimum width of 0
    // lets it shrink, while the date after it keeps its full size.
    std::move(first).child(qui::text(q(label))
                               .flex_1()
                               .min_w(0)
                               .truncate()
                               .font_weight(unseen ? 640 : 380)
                               .text_color(unseen ? theme.text : theme.text_secondary));
    if (message.isFlagged) std::move(first).child(icon("flag.fill", 9, theme.warning));
    if (message.isAnswered) std::move(first).child(icon("arrowshape.turn.up.left", 12, theme.text_secondary));
    if (message.hasAttachments) std::move(first).child(icon("paperclip", 10, theme.text_muted));
    std::move(first).child(qui::text(q(recent_date_label(message.date, now, local_zone())))
                               .flex_shrink_0()
                               .text_size(12)
                               .font_weight(unseen ? 480 : 380)
                               .text_color(unseen ? theme.accent : theme.text_muted));
    qui::Div column = qui::div().flex().flex_col().flex_1().min_w(0).gap(2).child(std::move(first));
    // Gives the line some text when the subject is empty, so the rows keep the same structure.
    const std::string subject = message.subject.empty() ? tr("(nessun oggetto)") : message.subject;
    std::move(column).child(qui::text(q(subject))
                                .truncate()
                                .text_size(13)
                                .font_weight(unseen ? 560 : 380)
                                .text_color(unseen ? theme.text : theme.text_secondary));
    const std::uint8_t lines = shell.user_preferences().preview_lines;
    // A setting of 0 preview lines turns the preview off; otherwise the number is the most lines
    // shown. Empty previews add no element and thus no gap.
    if (const std::string preview = row_preview(message); lines > 0 && !preview.empty())
        std::move(column).child(
            qui::text(q(preview)).text_size(13).text_color(theme.text_muted).line_clamp(lines));
    // Which mailbox a mail belongs to is only worth showing when there are at least two. A message
    // whose account is not in the snapshot simply gets no badge.
    if (const std::vector<Account>& accounts = shell.snapshot().accounts; accounts.size() >= 2) {
        const auto account = std::find_if(accounts.begin(), accounts.end(),
                                          [&](const Account& a) { return a.id == message.accountId; });
        if (account != accounts.end())
            std::move(column).child(qui::div().mt(3).child(
                account_badge(q(account->displayName), parse_hex_color(account->colorHex, theme.text_muted))));
    }
    return qui::into_element(std::move(row).child(std::move(column)));
}

// With nothing awaiting, the whole section disappears, heading included. The button leads to the
// same mailbox that the rows open.
qui::AnyElement awaiting_section(Shell& shell, const HomeSummary& home, UtcTime now, qui::Window& window) {
    if (home.awaiting.empty()) return nullptr;
    const QString all = t("Vedi tutti");
    qui::AnyElement see_all = accessible(Button("home-awaiting-all", ButtonVariant::Ghost, ButtonSize::Small)
                                             .with_label(all)
                                             .on_click(navigating(shell.weak_shell(), Section::mailbox(MailboxScope::awaiting_reply())))
                                             .render(window),
                                         qui::AccessibleRole::Button, all);
    qui::Div rows = tile_surface().id("home-awaiting").flex().flex_col().p(4);
    for (const MailMessage& message : home.awaiting) std::move(rows).child(awaiting_row(shell, message, now));
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_col()
                                 .gap(16)
                                 .child(section_header(t("In attesa di una tua risposta"), std::nullopt, std::move(see_all)))
                                 .child(std::move(rows)));
}

qui::AnyElement account_row(Shell& shell, const Account& account) {
    const Theme& theme = current_theme();
    qui::Div details = qui::div()
                           .flex()
                           .flex_col()
                           .flex_1()
                           .min_w(0)
                           .gap(2)
                           .child(qui::text(q(account.displayName)).truncate().font_weight(480).text_color(theme.text))
                           .child(qui::text(q(account.email)).truncate().text_size(13).text_color(theme.text_muted));
    // An error takes the place of the last sync time, so a row shows one or the other, and neither
    // for an account that has not synced yet. The badge has a fixed text and the stored error
    // appears in its tooltip.
    if (account.lastError) {
        qui::Div badge = status_badge(t("Errore di sincronizzazione"), Tone::Danger)
                             .id("home-account-error-" + account.id)
                             .tooltip(tooltip_for(q(*account.lastError)));
        std::move(details).child(qui::div().flex().flex_row().child(std::move(badge)));
    } else if (account.lastSyncAt) {
        // The stored time may be finer than the system clock's tick, and such a conversion has to
        // be asked for explicitly.
        const auto moment = std::chrono::time_point_cast<std::chrono::system_clock::duration>(*account.lastSyncAt);
        std::move(details).child(qui::text(q(tr_args("Aggiornata %@", {relative_time(moment)})))
                                     .text_size(13)
                                     .text_color(theme.text_muted));
    }
    qui::Div row = hover_row("home-account-" + account.id)
                       .items_center()
                       .gap(14)
                       .cursor_pointer()
                       .on_click(navigating(shell.weak_shell(), Section::with_id(Section::Kind::Account, account.id)))
                       .child(account_avatar(account, 36))
                       .child(std::move(details));
    row.interactivity().role = qui::AccessibleRole::ListItem;
    row.interactivity().accessible_name = q(account.displayName);
    const auto& unread_by_account = shell.snapshot().unread_by_account;
    const auto unread = unread_by_account.find(account.id);
    // Accounts without an entry in the map are treated like those with 0 unread: no badge.
    if (unread != unread_by_account.end() && unread->second > 0)
        std::move(row).child(status_badge(q(tr_args("%lld non lette", {static_cast<std::int64_t>(unread->second)})),
                                          Tone::Accent));
    return qui::into_element(std::move(row).child(qui::div().pl(4).child(icon("chevron.right", 11, theme.text_muted))));
}

// Lists the accounts in snapshot order. There is no empty state here, because render_home_page
// adds this section only when at least one account exists.
qui::AnyElement mailboxes_section(Shell& shell) {
    qui::Div rows = tile_surface().id("home-accounts").flex().flex_col().p(4);
    for (const Account& account : shell.snapshot().accounts) std::move(rows).child(account_row(shell, account));
    return qui::into_element(
        qui::div().flex().flex_col().gap(16).child(section_header(t("Caselle"))).child(std::move(rows)));
}

}  // namespace

// Opens the message inside the awaiting-reply mailbox, so the user lands in the list that the row
// came from.
void open_awaiting_message(Shell& shell, const std::string& message_id) {
    shell.reveal_message(Section::mailbox(MailboxScope::awaiting_reply()), message_id);
}

// Needs the caller to keep `home` between renderings, as it is updated in place here before the
// sections read it.
qui::AnyElement render_home_page(Shell& shell, HomeSummary& home, qui::Window& window) {
    // Read once and handed to the summary, the header and the row dates, so that they agree on
    // which day it is even when a rendering crosses midnight.
    const UtcTime now = utc_now();
    refresh_home_summary(shell, home, now);
    PageScaffold page = page_scaffold("home-page", 820);
    qui::Div column = std::move(page.column).gap(32).child(header(shell, now, window)).child(notice(shell, window));
    // Without accounts the page ends after the header and the invitation to add one, which avoids
    // a row of zeros and an empty mailbox list.
    if (!shell.snapshot().accounts.empty())
        std::move(column)
            .child(figures(shell, home))
            .child(awaiting_section(shell, home, now, window))
            .child(mailboxes_section(shell));
    return qui::into_element(page_finish(std::move(page.scroll_area), std::move(column)));
}

}  // namespace quillery
