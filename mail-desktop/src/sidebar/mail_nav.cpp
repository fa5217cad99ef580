#include "sidebar/mail_nav.h"

#include "ui/accessible.h"
#include "shell/shell.h"
#include "core/unicode.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "sidebar/nav_row.h"
#include "sidebar/sync_status.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/shortcut_label.h"
#include "ui/tooltip.h"

#include <algorithm>

namespace quillery {

namespace {

struct NavContext {
    Shell& shell;
    const SidebarInputs& inputs;
    qui::Window& window;
    bool searching;

    bool selected(const Section& target) const { return !searching && shell.shown_section() == target; }

    qui::Div& navigate_on_click(qui::Div& row, Section target) const {
        std::weak_ptr<Shell> weak = shell.weak_shell();
        std::move(row).on_click([weak, target](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) self->navigate(target);
        });
        return row;
    }

    // A row whose click navigates to its target.
    qui::AnyElement destination(const std::string& id, const char* label, const char* icon_name, Section target,
                                std::uint64_t count = 0, std::optional<qui::Hsla> dot = std::nullopt) const {
        qui::Div row = nav_row(window, id, t(label), icon_name, count, selected(target), dot);
        return qui::into_element(std::move(navigate_on_click(row, std::move(target))));
    }

    // A "plus" row: never selected, its label in the accent colour.
    qui::AnyElement action(const std::string& id, const char* label, std::function<void(Shell&)> run) const {
        std::weak_ptr<Shell> weak = shell.weak_shell();
        return qui::into_element(nav_row(window, id, t(label), std::string("plus"), 0, false, std::nullopt)
                                     .text_color(current_theme().accent)
                                     .on_click([weak, run](const qui::ClickEvent&, qui::Window&) {
                                         if (auto self = weak.lock()) run(*self);
                                     }));
    }
};

struct FolderLook {
    const char* text;
    const char* icon;
    bool counted;
};

FolderLook folder_look(FolderRole role) {
    switch (role) {
        case FolderRole::inbox: return {"In arrivo", "tray", true};
        case FolderRole::sent: return {"Inviata", "paperplane", false};
        case FolderRole::drafts: return {"Bozze", "doc", false};
        case FolderRole::archive: return {"Archivio", "archivebox", false};
        case FolderRole::trash: return {"Cestino", "trash", false};
        case FolderRole::junk: return {"Spam", "xmark.bin", false};
        case FolderRole::other: return {nullptr, "folder", true};
    }
    return {nullptr, "folder", true};
}

std::uint64_t count_in(const std::unordered_map<std::string, std::uint64_t>& counts, const std::string& id) {
    const auto found = counts.find(id);
    return found == counts.end() ? 0 : found->second;
}

qui::AnyElement inbox_row(const NavContext& nav) {
    const Section target = Section::inbox();
    const bool selected = nav.selected(target);
    qui::Div row = nav_row(nav.window, "nav-inbox", t("In arrivo"), std::string("tray"), 0, selected, std::nullopt);
    std::move(row).child(render_inbox_trailing(nav.shell, nav.inputs.demo_hover, nav.window, selected));
    return qui::into_element(std::move(nav.navigate_on_click(row, target)));
}

qui::AnyElement label_row(const NavContext& nav, const MailLabel& label) {
    const Theme& theme = current_theme();
    const Section target = Section::with_id(Section::Kind::Label, label.id);
    const bool selected = nav.selected(target);
    NavRowBase base = nav_row_base(nav.window, "nav-label-" + label.id, selected);
    const qui::Hsla colour = parse_hex_color(label.colorHex, theme.text_muted);
    const QString name = q(label.name);
    const std::uint64_t count = count_in(nav.shell.snapshot().unread_by_label, label.id);
    qui::Div row = std::move(base.row)
                       .text_color(theme.text)
                       .child(qui::div().w(20).flex_shrink_0().flex().items_center().justify_center().relative().child(
                           ui::motion::icon_motion({.name = "tag", .size = 16, .color = colour}, base.motion.hovered_at)))
                       .child(nav_row_label(name, selected))
                       .child(qui::div().flex_1());
    if (count > 0) std::move(row).child(nav_count(count, selected));
    row.interactivity().accessible_name = count > 0 ? name + ", " + nav_count_text(count) : name;
    return qui::into_element(std::move(nav.navigate_on_click(row, target)));
}

qui::AnyElement account_chevron(const NavContext& nav, const Account& account, bool expanded) {
    const ViewRef<std::unordered_set<std::string>> expanded_accounts = view_ref(nav.shell, nav.inputs.expanded_accounts);
    const QString tip = t(expanded ? "Nascondi cartelle" : "Mostra cartelle");
    qui::Div chevron = qui::div()
                           .id("account-chevron-" + account.id)
                           .w(12)
                           .h(18)
                           .flex()
                           .items_center()
                           .justify_center()
                           .text_color(current_theme().text_muted)
                           .cursor_pointer()
                           .tooltip(tooltip_for(tip))
                           .on_click([expanded_accounts, id = account.id](const qui::ClickEvent&, qui::Window&) {
                               expanded_accounts([&](Shell& shell, std::unordered_set<std::string>& accounts) {
                                   toggle_account_folders(accounts, shell, id);
                               });
                           })
                           .child(icon(expanded ? "chevron.down" : "chevron.right", 10));
    return accessible(qui::into_element(std::move(chevron)), qui::AccessibleRole::Button, tip);
}

qui::AnyElement account_row(const NavContext& nav, const Account& account, bool expanded) {
    const Theme& theme = current_theme();
    const Section target = Section::with_id(Section::Kind::Account, account.id);
    const bool selected = nav.selected(target);
    NavRowBase base = nav_row_base(nav.window, "account-" + account.id, selected);
    const std::uint64_t count = count_in(nav.shell.snapshot().unread_by_account, account.id);
    const QString name = q(account.displayName);
    qui::Div row = std::move(base.row)
                       .pl(8)
                       .text_color(theme.text)
                       .tooltip(tooltip_for(q(account.lastError.value_or(account.email))))
                       // Named, so that the chevron inside keeps its place (and
                       // the focus) when the row's hover or selection layer comes or goes.
                       .child(qui::div()
                                  .id("account-lead-" + account.id)
                                  .relative()
                                  .flex()
                                  .flex_row()
                                  .items_center()
                                  .gap(4)
                                  .flex_shrink_0()
                                  .child(account_chevron(nav, account, expanded))
                                  .child(account_avatar(account, 20)))
                       .child(nav_row_label(name, selected));
    if (account.lastError) std::move(row).child(nav_dot(theme.warning));
    std::move(row).child(qui::div().flex_1());
    if (count > 0) std::move(row).child(nav_count(count, selected));
    row.interactivity().accessible_name = count > 0 ? name + ", " + nav_count_text(count) : name;
    return qui::into_element(std::move(nav.navigate_on_click(row, target)));
}

qui::AnyElement folder_row(const NavContext& nav, const Folder& folder) {
    const FolderLook look = folder_look(folder.role);
    const Section target = Section::with_id(Section::Kind::Folder, folder.id);
    const QString text = look.text ? t(look.text) : q(folder.name);
    const std::uint64_t count = look.counted ? static_cast<std::uint64_t>(std::max<std::int64_t>(folder.unreadCount, 0)) : 0;
    qui::Div row = nav_row(nav.window, "nav-folder-" + folder.id, text, std::string(look.icon), count,
                           nav.selected(target), std::nullopt)
                       .pl(32);
    return qui::into_element(std::move(nav.navigate_on_click(row, target)));
}

qui::AnyElement compose_area(Shell& shell, qui::Window& window) {
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString label = t("Scrivi");
    qui::AnyElement button = Button("compose", ButtonVariant::Primary, ButtonSize::Large)
                                 .with_label(label)
                                 .with_icon("square.and.pencil")
                                 .with_tooltip(t("Nuovo messaggio") + " (" + shortcut_label("cmd-n") + ")")
                                 .set_full_width(true)
                                 .set_animate_icon(true)
                                 .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                                     if (auto self = weak.lock()) self->open_composer_window({});
                                 })
                                 .render(window);
    return qui::into_element(qui::div().flex().flex_col().gap(8).px(12).pb(12).flex_shrink_0().child(
        accessible(std::move(button), qui::AccessibleRole::Button, label)));
}

// As many as the Drafts list shows without criteria: the drafts saved here
// and proposed by agents, and the mail of the accounts' drafts folders.
std::uint64_t listed_drafts(const SnapshotData& data) {
    std::uint64_t count = data.own_drafts.size() + data.agent_drafts.size();
    for (const Folder& folder : data.folders)
        if (folder.role == FolderRole::drafts) count += static_cast<std::uint64_t>(std::max<std::int64_t>(folder.totalCount, 0));
    return count;
}

std::uint64_t open_tasks(const std::vector<TaskItem>& tasks) {
    return static_cast<std::uint64_t>(
        std::count_if(tasks.begin(), tasks.end(), [](const TaskItem& task) { return task.status != TaskStatus::done; }));
}

void add_rows(qui::Div& list, const NavContext& nav) {
    const SnapshotData& data = nav.shell.snapshot();
    const Theme& theme = current_theme();
    auto add = [&](qui::AnyElement element) { std::move(list).child(std::move(element)); };
    add(nav.destination("nav-home", "Home", "house", Section::home()));
    add(nav.destination("nav-tasks", "To-do", "checklist", Section::tasks(), open_tasks(data.tasks)));
    add(nav_section_caption(t("Posta")));
    add(inbox_row(nav));
    add(nav.destination("nav-awaiting", "Da rispondere", "arrowshape.turn.up.left",
                        Section::mailbox(MailboxScope::awaiting_reply()), data.awaiting_count));
    add(nav.destination("nav-flagged", "Contrassegnati", "flag", Section::mailbox(MailboxScope::flagged())));
    add(nav.destination("nav-sent", "Inviata", "paperplane", Section::mailbox(MailboxScope::unified(FolderRole::sent))));
    add(nav.destination("nav-drafts", "Bozze", "doc", Section::mailbox(MailboxScope::unified(FolderRole::drafts)),
                        listed_drafts(data)));
    add(nav.destination("nav-archive", "Archivio", "archivebox",
                        Section::mailbox(MailboxScope::unified(FolderRole::archive))));
    const std::size_t outbox_rows = nav.shell.outbox_page_rows();
    if (outbox_rows > 0 || nav.shell.shown_section().kind == Section::Kind::Outbox)
        add(nav.destination("nav-outbox", "In uscita", "tray.and.arrow.up", Section::of(Section::Kind::Outbox),
                            outbox_rows));

    add(nav_section_caption(t("Filtri")));
    for (const SavedFilter& filter : data.saved_filters) {
        const bool blank = unicode::trim(filter.name).empty();
        const Section target = Section::with_id(Section::Kind::Filter, filter.id);
        qui::Div row = nav_row(nav.window, "nav-filter-" + filter.id, blank ? t("Filtro senza nome") : q(filter.name),
                               std::string("line.3.horizontal.decrease"), 0, nav.selected(target), std::nullopt);
        add(qui::into_element(std::move(nav.navigate_on_click(row, target))));
    }
    add(nav.action("nav-new-filter", "Nuovo filtro", [](Shell& shell) { shell.add_new_saved_filter(); }));

    add(nav_section_caption(t("Etichette")));
    for (const MailLabel& label : data.labels) add(label_row(nav, label));
    add(nav.action("nav-new-label", "Nuova etichetta", [open = nav.inputs.open_new_label](Shell&) { open(); }));

    add(nav_section_caption(t("Caselle")));
    for (const Account& account : data.accounts) {
        const bool expanded = nav.inputs.expanded_accounts.contains(account.id);
        add(account_row(nav, account, expanded));
        if (!expanded) continue;
        for (const Folder& folder : nav.shell.account_folders(account.id)) add(folder_row(nav, folder));
    }
    add(nav.action("nav-add-account", "Aggiungi casella",
                   [](Shell& shell) { shell.open_sheet(SheetKind::of(SheetKind::Kind::AddAccount)); }));

    add(nav_section_caption(t("Strumenti")));
    add(nav.destination("nav-style", "Stile di scrittura", "text.quote", Section::of(Section::Kind::Style)));
    add(nav.destination("nav-agents", "Agenti", "point.3.connected.trianglepath.dotted",
                        Section::of(Section::Kind::Agents), data.agent_drafts.size(),
                        agent_access_active(data.agent_policy) ? std::optional(theme.success) : std::nullopt));
}

}  // namespace

qui::AnyElement nav_section_caption(const QString& text) {
    return qui::into_element(qui::div().pt(12).px(12).pb(2).flex_shrink_0().child(
        qui::text(text).truncate().text_size(13).font_weight(480).text_color(current_theme().text_muted)));
}

void toggle_account_folders(std::unordered_set<std::string>& expanded_accounts, Shell& shell,
                            const std::string& account_id) {
    if (!expanded_accounts.erase(account_id)) expanded_accounts.insert(account_id);
    shell.redraw();
}

qui::AnyElement render_mail_nav(Shell& shell, const SidebarInputs& inputs, qui::Window& window) {
    const NavContext nav{shell, inputs, window, !shell.search_text().empty()};
    qui::Div list = qui::div().flex().flex_col().gap(2).px(8).pb(16).arrow_group(qui::ArrowAxis::Vertical);
    list.interactivity().role = qui::AccessibleRole::List;
    list.interactivity().accessible_name = t("Navigazione");
    add_rows(list, nav);
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_col()
                                 .flex_1()
                                 .min_h(0)
                                 .child(compose_area(shell, window))
                                 .child(qui::div()
                                            .id("sidebar-scroll")
                                            .flex()
                                            .flex_col()
                                            .flex_1()
                                            .min_h(0)
                                            .overflow_y_scroll()
                                            .child(std::move(list))));
}

}  // namespace quillery
