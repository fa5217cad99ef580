/*
 * Draws a navigation sidebar and a separately positioned search field from MailApp's current
 * state. The sidebar turns fixed sections, accounts and labels into entries of one kind, and a
 * single row builder gives them the same look, highlight and click behaviour. Clicking a row calls
 * navigate() on the app through a weak pointer, and the highlight is worked out again from the
 * app's section at the next draw. Nothing is stored here between draws.
 */
#include "app/shell_sidebar.h"

#include "app/accessible.h"
#include "app/mail_app.h"
#include "app/page_router.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/search_field.h"

namespace quillery {

namespace {

// One row before it is drawn. An empty count means the row has no number to show; a count of zero
// is drawn the same way. The icon is a plain pointer, so it must outlive the entry, as the string
// literals used here do.
struct NavEntry {
    std::string id;
    const char* icon;
    Section section;
    std::optional<std::uint64_t> count;
};

qui::AnyElement nav_row(const std::shared_ptr<MailApp>& app, const NavEntry& entry, const QString& label) {
    const Theme& theme = current_theme();
    // While a search has text no row is highlighted, because the search, not the section, then
    // decides what is shown.
    const bool active = app->search_text().empty() && app->section == entry.section;
    // The demo can draw the inbox row as if the pointer were over it.
    const bool hover_demo = app->demo_sidebar_hover && entry.id == "nav-inbox";
    const qui::Hsla hover_bg = theme.surface_hover;
    std::weak_ptr<MailApp> weak = app;
    // Copied for the click handler, because the entry is only a reference to a local of the caller
    // and is gone by the time of a click.
    Section target = entry.section;
    qui::Div row = qui::div()
                       .id(entry.id)
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(10)
                       .h(32)
                       .px(10)
                       .rounded(9)
                       .cursor_pointer()
                       .text_color(active ? theme.accent_strong : theme.text)
                       .hover([hover_bg](qui::StyleSetter& s) { s.bg(hover_bg); })
                       .on_click([weak, target](const qui::ClickEvent&, qui::Window&) {
                           if (auto self = weak.lock()) self->navigate(target);
                       })
                       .child(icon(entry.icon, 15))
                       .child(qui::text(label).flex_1().min_w(0).truncate().text_size(13.5));
    if (active) std::move(row).bg(theme.accent_soft);
    // The selected row keeps its accent background; without the check for active, this later call
    // would replace it.
    if (hover_demo && !active) std::move(row).bg(hover_bg);
    // Zero is hidden like a missing count: 3 draws "3", while 0 and nullopt draw nothing.
    if (entry.count && *entry.count > 0)
        std::move(row).child(qui::text(QString::number(*entry.count)).text_size(12).text_color(theme.text_muted));
    // The label is passed again as the accessible name, since the visible text may be truncated.
    return accessible(qui::into_element(std::move(row)), qui::AccessibleRole::ListItem, label);
}

// The small muted heading above a group; callers add it only when the group has entries, so no
// heading stands alone.
qui::AnyElement group_label(const QString& text) {
    const Theme& theme = current_theme();
    return qui::into_element(qui::div().pt(14).pb(4).px(10).child(
        qui::text(text).text_size(11.5).font_weight(560).text_color(theme.text_muted)));
}

}  // namespace

// Stacks a scrolling list above a fixed settings row. The row order is the order of the entries:
// the fixed sections, then accounts, then labels, each in the order the app holds them.
qui::AnyElement render_shell_sidebar(const std::shared_ptr<MailApp>& app, qui::Window&) {
    const Theme& theme = current_theme();
    const std::vector<NavEntry> views{
        {"nav-home", "house", Section::home(), std::nullopt},
        {"nav-inbox", "tray", Section::inbox(), app->unread_total},
        {"nav-awaiting", "arrowshape.turn.up.left", Section::mailbox(MailboxScope::awaiting_reply()), app->awaiting_count},
        {"nav-flagged", "flag", Section::mailbox(MailboxScope::flagged()), std::nullopt},
        {"nav-sent", "paperplane", Section::mailbox(MailboxScope::unified(FolderRole::sent)), std::nullopt},
        {"nav-tasks", "checklist", Section::tasks(), std::nullopt},
        {"nav-outbox", "clock", Section::of(Section::Kind::Outbox), std::nullopt},
        {"nav-style", "pencil", Section::of(Section::Kind::Style), std::nullopt},
        {"nav-agents", "sparkles", Section::of(Section::Kind::Agents), std::nullopt},
    };
    // flex_1 with a minimum height of 0 lets the list shrink below its content and scroll, so a
    // long list of labels does not push the settings row out of the window.
    qui::Div list = qui::div().id("shell-nav").flex().flex_col().gap(1).pt(44).px(8).flex_1().min_h(0).overflow_y_scroll();
    list.interactivity().role = qui::AccessibleRole::List;
    list.interactivity().accessible_name = QString::fromStdString(tr("Navigazione"));
    for (const NavEntry& entry : views) std::move(list).child(nav_row(app, entry, section_title(*app, entry.section)));
    if (!app->accounts.empty()) std::move(list).child(group_label(QString::fromStdString(tr("Account"))));
    for (const Account& account : app->accounts) {
        const auto unread = app->unread_by_account.find(account.id);
        // The prefix keeps row ids apart: an account and a label that both have id "7" become
        // "nav-account-7" and "nav-label-7". An account missing from the map gets no count, not an
        // error.
        NavEntry entry{"nav-account-" + account.id, "person",
                       Section::with_id(Section::Kind::Account, account.id),
                       unread == app->unread_by_account.end() ? std::nullopt : std::optional(unread->second)};
        std::move(list).child(nav_row(app, entry, QString::fromStdString(account.displayName)));
    }
    if (!app->labels.empty()) std::move(list).child(group_label(QString::fromStdString(tr("Etichette"))));
    for (const MailLabel& label : app->labels) {
        NavEntry entry{"nav-label-" + label.id, "tag", Section::with_id(Section::Kind::Label, label.id), std::nullopt};
        std::move(list).child(nav_row(app, entry, QString::fromStdString(label.name)));
    }
    NavEntry settings{"nav-settings", "gearshape", Section::settings(SettingsPage::General), std::nullopt};
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_col()
                                 .size_full()
                                 .text_color(theme.text)
                                 .child(std::move(list))
                                 .child(qui::div().flex().flex_col().p(8).child(nav_row(app, settings, QString::fromStdString(tr("Impostazioni"))))));
}

// The field is placed absolutely, 24 px to the right of the sidebar: a width of 240 puts it at
// 264. It therefore needs a positioned parent whose left edge is the window's.
qui::AnyElement render_top_search(const std::shared_ptr<MailApp>& app, double sidebar_width, qui::Window& window) {
    qui::Div field = search_field(window, "top-search", app->search_input, "ctrl-k");
    field.interactivity().role = qui::AccessibleRole::TextInput;
    // The placeholder doubles as the accessible name, as the field has no separate label.
    field.interactivity().accessible_name = QString::fromStdString(app->search_input->placeholder);
    return qui::into_element(qui::div().absolute().top(6).left(sidebar_width + 24).w(420).child(std::move(field)));
}

}  // namespace quillery
