/*
 * Draws the settings page that lists the connected mailboxes, and the rows of the menu behind
 * "Gestisci". render_accounts_settings() reads the shell's snapshot and lays out one account_row()
 * per account, which joins the avatar, names, sync state, sync button and manage menu. Clicks go
 * back to the shell as a sync, a sheet or a change of section. Those handlers can run after the
 * render call has ended, so they hold a weak pointer to the shell and their own copy of the
 * account id.
 */
#include "accounts/accounts_settings.h"

#include "accounts/account_form.h"
#include "accounts/account_widgets.h"
#include "ui/accessible.h"
#include "i18n/dates.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "shell/shell.h"
#include "ui/button.h"
#include "ui/menu.h"
#include "ui/page_blocks.h"

namespace quillery {

namespace {

// Picks one line by priority: a running sync, then the last error, then the time of the last sync,
// then the waiting text. The running state belongs to the shell and not to the account, so during
// a sync all rows show the same line and an earlier error is hidden until the sync ends.
qui::AnyElement sync_state_line(const Shell& shell, const Account& account) {
    const Theme& theme = current_theme();
    if (shell.sync_in_progress())
        return qui::into_element(qui::text(t("Sincronizzazione in corso…")).text_size(12).text_color(theme.text_muted));
    // An error string that is present but empty counts as no error, so the row goes on to the time
    // of the last sync.
    if (account.lastError && !account.lastError->empty())
        return qui::into_element(error_notice(q(*account.lastError), 2, 12));
    if (account.lastSyncAt) {
        const auto moment = std::chrono::time_point_cast<Moment::duration>(*account.lastSyncAt);
        return qui::into_element(
            qui::div().flex().flex_row().items_center().gap(5).text_size(12).text_color(theme.text_muted)
                .child(qui::div().size(6).rounded(9999).flex_shrink_0().bg(theme.success))
                .child(qui::text(q(tr_args("Aggiornata %@", {relative_time(moment)})))));
    }
    return qui::into_element(
        qui::text(t("In attesa della prima sincronizzazione")).text_size(12).text_color(theme.text_muted));
}

// While a sync runs the button has no click handler and is drawn at half opacity, so a second
// click cannot start another sync from here. The two tests of sync_in_progress() belong together:
// without the first the faded button would still react.
qui::AnyElement sync_button(Shell& shell, const Account& account, qui::Window& window) {
    std::weak_ptr<Shell> weak = shell.weak_shell();
    IconButton button{std::nullopt, t("Sincronizza questa casella"), "arrow.clockwise", "account-sync-" + account.id};
    if (!shell.sync_in_progress())
        button.on_click = [weak](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) self->sync_now();
        };
    qui::AnyElement drawn = accessible(button.render(window), qui::AccessibleRole::Button, t("Sincronizza questa casella"));
    if (!shell.sync_in_progress()) return drawn;
    return qui::into_element(qui::div().opacity(0.5).child(std::move(drawn)));
}

qui::AnyElement manage_menu(Shell& shell, const Account& account, qui::Window& window) {
    Dropdown dropdown = new_dropdown("account-manage-" + account.id, t("Gestisci"), std::nullopt,
                                     ButtonVariant::Secondary, ButtonSize::Small, false);
    dropdown.menu_width = 240;
    dropdown.align_right = true;
    std::weak_ptr<Shell> weak = shell.weak_shell();
    // The closure keeps copies of the id and of the signature label as they were at this render,
    // because the account reference may be gone when the dropdown asks for its rows. If the shell
    // no longer exists the menu is empty.
    dropdown.menu = [weak, id = account.id, label = signature_kind_label(account_signature(account).kind)](
                        const DropdownStateHandle& state, qui::Window& w) -> std::vector<qui::AnyElement> {
        auto self = weak.lock();
        if (!self) return {};
        return account_menu_rows(*self, id, label, state, w);
    };
    return dropdown.render(window);
}

qui::AnyElement account_row(Shell& shell, const Account& account, qui::Window& window) {
    const Theme& theme = current_theme();
    return qui::into_element(
        qui::div().id("account-row-" + account.id).flex().flex_row().items_center().gap(12).px(16).py(14)
            .child(account_avatar(account, 36))
            .child(qui::div().flex().flex_col().gap(3).flex_1().min_w(0)
                       .child(qui::div().flex().flex_row().items_baseline().gap(6).min_w(0)
                                  .child(qui::div().min_w(0).child(qui::text(q(account.displayName))
                                                                       .font_weight(480)
                                                                       .text_color(theme.text)
                                                                       .truncate()))
                                  .child(qui::text(q(tr(provider_display_name(account.provider))))
                                             .text_size(12)
                                             .text_color(theme.text_muted)
                                             .flex_shrink_0()))
                       .child(small_label(q(account.email), theme.text_secondary))
                       .child(sync_state_line(shell, account)))
            .child(sync_button(shell, account, window))
            .child(manage_menu(shell, account, window)));
}

// Moves the element into the list. A braced list would have to copy it, because the items of an
// initializer list are constant.
std::vector<qui::AnyElement> one_element(qui::AnyElement element) {
    std::vector<qui::AnyElement> list;
    list.push_back(std::move(element));
    return list;
}

}  // namespace

std::vector<qui::AnyElement> account_menu_rows(Shell& shell, const std::string& account_id,
                                               const QString& signature_label, const DropdownStateHandle& dropdown,
                                               qui::Window& window) {
    std::weak_ptr<Shell> weak = shell.weak_shell();
    // The helper translates the label itself, while the description must arrive already
    // translated. It borrows this call's locals and so must not outlive it; the click handler it
    // stores captures by value and may.
    auto row = [&](const char* id, const char* label, const char* icon, std::optional<QString> description,
                   std::function<void(Shell&)> action) {
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = id;
        item.label = t(label);
        item.icon = icon;
        item.description = std::move(description);
        item.on_click = [weak, action = std::move(action)](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) action(*self);
        };
        return item.render(window);
    };
    // Own copy for the actions below, which run on a later click when the caller's string may no
    // longer exist.
    const std::string id = account_id;
    std::vector<qui::AnyElement> rows;
    rows.push_back(row("edit", "Modifica", "pencil", t("Nome, colore, icona, password"), [id](Shell& self) {
        self.open_sheet(SheetKind::with_id(SheetKind::Kind::EditAccount, id));
    }));
    rows.push_back(row("signature", "Firma", "signature", signature_label, [id](Shell& self) {
        self.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, id));
    }));
    rows.push_back(row("inbox", "Apri posta in arrivo", "tray", std::nullopt, [id](Shell& self) {
        self.navigate(Section::with_id(Section::Kind::Account, id));
    }));
    rows.push_back(qui::into_element(menu_separator()));
    // Opens the confirmation sheet and removes nothing itself.
    rows.push_back(row("remove", "Rimuovi casella…", "trash", std::nullopt, [id](Shell& self) {
        self.open_sheet(SheetKind::confirmation(ConfirmKind::remove_account(id)));
    }));
    return rows;
}

qui::AnyElement render_accounts_settings(Shell& shell, qui::Window& window) {
    const Theme& theme = current_theme();
    if (shell.snapshot().accounts.empty())
        return qui::into_element(card(0, 16).h(260).flex().flex_col().justify_center().child(
            empty_state("tray", t("Nessuna casella"), t("Collega Gmail, iCloud, Yahoo, Aruba o qualsiasi casella IMAP."),
                        one_element(add_account_button(shell, "accounts-empty-add", window)))));
    qui::Div list = card(0, 16).id("accounts-list").flex().flex_col();
    // A copy of the list, so the references passed to account_row() stay valid through the loop
    // whatever happens to the snapshot.
    const std::vector<Account> accounts = shell.snapshot().accounts;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        // The line goes before each row but the first, so three accounts get two lines and the
        // card has none at its edges.
        if (i > 0)
            std::move(list).child(qui::div().h(1).ml(16).flex_shrink_0().bg(theme.border));
        std::move(list).child(account_row(shell, accounts[i], window));
    }
    return qui::into_element(
        qui::div().id("accounts-settings").flex().flex_col().gap(8)
            .child(std::move(list))
            .child(qui::text(t("Rimuovere una casella cancella solo la copia sul PC: sul server non viene toccato nulla."))
                       .px(4)
                       .text_size(13)
                       .text_color(theme.text_muted)));
}

}  // namespace quillery
