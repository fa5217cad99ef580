/*
 * Chooses and draws the body of the account sheet that is open. render_edit_account_sheet() reads
 * the shown sheet's kind and id, looks the account up in the shell's snapshot and picks the add
 * sheet, the edit sheet, the caller's signature sheet or a placeholder, along with its width. It
 * then wraps the result so that the field-moving actions work the same whichever was picked. The
 * typed values live in the shared AccountForm, which the handlers reach through a ViewRef,
 * carrying the account id and not the account.
 */
#include "accounts/account_field.h"
#include "accounts/account_form.h"
#include "accounts/account_saving.h"
#include "accounts/account_sheets.h"
#include "accounts/account_widgets.h"
#include "ui/accessible.h"
#include "ui/action_names.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "qui/window.h"
#include "sender_icons/favicons.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/button.h"
#include "ui/page_blocks.h"
#include "input/text_field.h"

#include <algorithm>

namespace quillery {

namespace {

// Returns null without an id or when no account has it, for example after a removal while the
// sheet is open. The pointer leads into the shell's snapshot, so it is meant for the current
// render and must not be kept in a handler.
const Account* find_account(const Shell& shell, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    for (const Account& account : shell.snapshot().accounts)
        if (account.id == *id) return &account;
    return nullptr;
}

qui::AnyElement sheet_button(qui::Window& window, const char* id, const QString& label, ButtonVariant variant,
                             bool disabled, ClickHandler click) {
    return accessible(Button(id, variant, ButtonSize::Medium)
                          .with_label(label)
                          .set_disabled(disabled)
                          .on_click(std::move(click))
                          .render(window),
                      qui::AccessibleRole::Button, label);
}

std::string favicon_domain_hint(const std::string& email) {
    const std::size_t at = email.rfind('@');
    return at == std::string::npos ? email : email.substr(at + 1);
}

qui::AnyElement icon_site_block(const AccountForm& form, const Account& account, qui::Window& window) {
    const Theme& theme = current_theme();
    const QString reload = t("Ricarica icona");
    // The same input id goes to the press handler of the frame and to the field inside it, so the
    // two have to be changed together.
    qui::Div frame = caret_at_end_on_press(text_field(window, form.edit_icon_domain_input).id("edit-icon-domain"),
                                           form.edit_icon_domain_input, "edit-icon-domain-input")
                         .child(qui::div().flex().flex_row().items_center().gap(8).w_full()
                                    .child(field_input(window, form.edit_icon_domain_input, "edit-icon-domain-input"))
                                    .child(qui::div().pr(2).child(accessible(
                                        Button("edit-reload-icon", ButtonVariant::Ghost, ButtonSize::Small)
                                            .with_label(reload)
                                            .on_click([](const qui::ClickEvent&, qui::Window&) {
                                                // Takes no account, so the click is not limited to
                                                // the icon of this one, and the typed site is left
                                                // as it is.
                                                sender_icons::clear_favicon_cache();
                                            })
                                            .render(window),
                                        qui::AccessibleRole::Button, reload))));
    return qui::into_element(
        qui::div()
            .flex()
            .flex_col()
            .gap(6)
            .child(qui::text(t("Sito per l'icona")).font_weight(480).text_color(theme.text))
            .child(std::move(frame))
            .child(qui::text(q(tr_args("La favicon viene presa da questo sito. Lascia vuoto per usare il dominio "
                                       "dell'email (%@).",
                                       {favicon_domain_hint(account.email)})))
                       .text_size(13)
                       .text_color(theme.text_secondary)));
}

// Gives the untranslated source text. Null stands for the one label that is not translated, which
// signature_kind_label() turns into "HTML"; a kind added without a case would fall through to the
// same label.
const char* kind_label_source(SignatureKind kind) {
    switch (kind) {
        case SignatureKind::none: return "Nessuna";
        case SignatureKind::text: return "Testo";
        case SignatureKind::html: return nullptr;
        case SignatureKind::builder: return "Costruttore";
    }
    return nullptr;
}

qui::AnyElement edit_sheet(Shell& shell, AccountForm& form, const Account& account, qui::Window& window) {
    const Theme& theme = current_theme();
    const ViewRef<AccountForm> ref = view_ref(shell, form);
    // Copied for the handlers, which run after this render when the account reference may no
    // longer be valid.
    const std::string id = account.id;
    qui::Div column =
        qui::div()
            .id("edit-account-sheet")
            .flex()
            .flex_col()
            .p(24)
            .gap(16)
            .child(qui::div().flex().flex_row().items_center().gap(12)
                       .child(account_avatar(account, 36))
                       .child(qui::div().flex_1().min_w(0).child(
                           sheet_title(q(tr_args("Modifica %@", {account.email}))))))
            .child(account_field(window, "edit-display-name", t("Nome nell'app"), std::nullopt,
                                 form.edit_display_name_input))
            .child(account_field(window, "edit-sender-name", t("Nome mittente"), std::nullopt, form.edit_sender_name_input))
            .child(icon_site_block(form, account, window))
            .child(color_swatch_row(shell, form, t("Colore"), 1, new_account_palette, form.edit_color))
            .child(qui::div().flex().flex_row().items_center().gap(12)
                       .child(qui::div().flex().flex_col().flex_1().min_w(0).gap(2)
                                  .child(qui::text(t("Firma")).font_weight(480).text_color(theme.text))
                                  .child(qui::text(signature_kind_label(account_signature(account).kind))
                                             .text_size(13)
                                             .text_color(theme.text_secondary)))
                       .child(sheet_button(window, "edit-signature", t("Modifica firma…"), ButtonVariant::Secondary,
                                           false, [ref, id](const qui::ClickEvent&, qui::Window&) {
                                               ref([&](Shell& self, AccountForm& f) {
                                                   // signature_return_account is written after
                                                   // open_sheet(), so its value stands whatever opening
                                                   // the sheet does to the form.
                                                   self.open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, id));
                                                   f.signature_return_account = id;
                                               });
                                           })))
            .child(account_field(window, "edit-password", t("Nuova password"), t("Lascia vuoto per non cambiarla."),
                                 form.edit_password_input));
    if (shell.demo_mode())
        std::move(column).child(qui::text(t("Nella demo le password non vengono salvate. Le altre modifiche restano "
                                            "solo in questa sessione."))
                                    .text_size(13)
                                    .text_color(theme.text_muted));
    if (form.edit_error)
        std::move(column).child(
            qui::text(q(*form.edit_error)).id("edit-error").text_size(13).text_color(theme.danger));
    // The buttons come last, below the demo note and the error when these are shown. Save is
    // disabled while account_saving is set, so a second click cannot start the same save twice;
    // cancel stays usable.
    std::move(column).child(
        qui::div().flex().flex_row().justify_end().gap(8)
            .child(sheet_button(window, "edit-cancel", t("Annulla"), ButtonVariant::Secondary, false,
                                [weak = shell.weak_shell()](const qui::ClickEvent&, qui::Window&) {
                                    if (auto self = weak.lock()) self->close_sheet();
                                }))
            .child(sheet_button(window, "edit-save", t("Salva"), ButtonVariant::Primary, form.account_saving,
                                [ref, id](const qui::ClickEvent&, qui::Window&) {
                                    ref([&](Shell& self, AccountForm& f) { save_account_edit(f, self, id); });
                                })));
    return qui::into_element(std::move(column));
}

}  // namespace

QString signature_kind_label(SignatureKind kind) {
    const char* source = kind_label_source(kind);
    return source ? t(source) : QStringLiteral("HTML");
}

// Nine tenths of the window height less 2, and no more than 640: a window 700 high allows 700 *
// 0.9 - 2 = 628, one 800 high would give 718 and is held to 640.
double account_sheet_max_height(qui::Window& window) { return std::min(window.size().height() * 0.9 - 2, 640.0); }

qui::AnyElement render_missing_account() {
    return qui::into_element(qui::div().h(200).flex().flex_col().justify_center().child(
        empty_state("tray", t("Nessuna casella"), QString())));
}

AccountSheet render_edit_account_sheet(Shell& shell, AccountForm& form, qui::Window& window,
                                       const SignatureSheetBody& signature_sheet) {
    AccountSheet sheet{nullptr, 420};
    // A sheet must be open when this is called, since the result of shown_sheet() is dereferenced
    // without a check.
    const SheetKind& kind = *shell.shown_sheet();
    // The add sheet is tested first because it works without an account. The rest need one: a kind
    // other than EditAccount gets the signature sheet, and an id with no account gets the
    // placeholder at the starting width of 420.
    if (kind.kind == SheetKind::Kind::AddAccount) {
        sheet = {render_add_account_sheet(shell, form, account_sheet_max_height(window), window), 600};
    } else if (const Account* account = find_account(shell, kind.id)) {
        if (kind.kind == SheetKind::Kind::EditAccount)
            sheet = {edit_sheet(shell, form, *account, window), 480};
        else
            sheet = {signature_sheet(*account, account_sheet_max_height(window)), 980};
    } else {
        sheet.body = render_missing_account();
    }
    const ViewRef<AccountForm> ref = view_ref(shell, form);
    // The wrapper carries the key context and the two field actions, so one pair of handlers
    // serves whichever body was chosen; 1 moves forward, -1 backward.
    sheet.body = qui::into_element(
        qui::div()
            .key_context("Sheet")
            .flex()
            .flex_col()
            .w_full()
            .on_action(std::string(actions::NextField),
                       [ref](const qui::Action&, qui::Window& w) {
                           ref([&](Shell& self, AccountForm& f) { tab_in_account_sheet(f, self, 1, w); });
                       })
            .on_action(std::string(actions::PreviousField),
                       [ref](const qui::Action&, qui::Window& w) {
                           ref([&](Shell& self, AccountForm& f) { tab_in_account_sheet(f, self, -1, w); });
                       })
            .child(std::move(sheet.body)));
    // Comes last because it works on the finished element: the body has to be set and wrapped
    // before the ring of fields is applied to it.
    order_field_ring(*sheet.body, sheet_field_ring(form, shell));
    return sheet;
}

}  // namespace quillery
