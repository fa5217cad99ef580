/*
 * Builds the signature settings body as a column of cards, one for each account in the shell's
 * snapshot, or an empty state with an add button when there are no accounts. Rendering first drops
 * preview slots whose account has gone, then lets each card derive kind, HTML and reply flag from
 * the account. The slots live in the account form and so carry over from one render to the next.
 * Buttons and switches change nothing here: they reach the shell later through a weak handle and
 * an account id.
 */
#include "signatures/signatures_settings.h"

#include "accounts/account_form.h"
#include "accounts/account_saving.h"
#include "accounts/account_signature.h"
#include "accounts/account_widgets.h"
#include "accounts/accounts_settings.h"
#include "ui/accessible.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "signatures/signature_editor.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "shell/shell.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/page_blocks.h"
#include "ui/toggle_switch.h"

#include <unordered_set>

namespace quillery {

namespace {

// A missing `html` means the account has no signature and gives a muted sentence instead of a
// sheet. In that case no preview slot is created, since the lookup comes after the early return.
qui::AnyElement preview(AccountForm& form, const Account& account, const std::optional<std::string>& html,
                        qui::Window& window) {
    const Theme& theme = current_theme();
    if (!html)
        return qui::into_element(qui::div().p(16).child(
            qui::text(t("Nessuna firma: i messaggi da questa casella partono senza.")).text_size(13).text_color(
                theme.text_muted)));
    // The index operator creates the slot at the account's first preview. It is held by reference
    // so that whatever cached_signature_document keeps in it stays in the form for the next
    // render.
    SignatureDocumentSlot& slot = form.signature_previews[account.id];
    const SharedMailDocument document = cached_signature_document(slot, *html);
    // The sheet is white with a faint black edge in every theme, because the colours are fixed
    // rather than taken from `theme`. Content taller than 320 px is cut off, so one long signature
    // can't stretch the page.
    return qui::into_element(qui::div().w_full().p(12).child(
        qui::div()
            .bg(qui::hsla(0, 0, 1, 1))
            .px(16)
            .py(12)
            .rounded(12)
            .border(1)
            .border_color(qui::hsla(0, 0, 0, 0.08f))
            .child(qui::div().id("signature-preview-" + account.id).max_h(320).overflow_hidden().child(
                render_signature_preview(document, window)))));
}

// The kind decides the card's shape: with `none` the button is the primary "create" action and the
// reply row is left out, otherwise the button is a secondary "edit" and the row appears under the
// preview.
qui::AnyElement signature_card(Shell& shell, AccountForm& form, const Account& account, qui::Window& window) {
    const Theme& theme = current_theme();
    const AccountSignature signature = account_signature(account);
    const bool none = signature.kind == SignatureKind::none;
    // The click handlers run long after this call, so they hold a weak handle and do nothing once
    // the shell is gone. They also copy the id, because `account` refers to a list that lives only
    // as long as the page's render call.
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const std::string id = account.id;
    const QString edit = none ? t("Crea firma") : t("Modifica");
    qui::Div header =
        qui::div().flex().flex_row().items_center().gap(12).p(16)
            .child(account_avatar(account, 32))
            .child(qui::div().flex().flex_col().gap(2).flex_1().min_w(0)
                       .child(medium_label(q(account.displayName), theme.text))
                       .child(small_label(q(account.email), theme.text_secondary)))
            .child(status_badge(signature_kind_label(signature.kind), none ? Tone::Neutral : Tone::Accent))
            .child(accessible(Button("signature-edit-" + id, none ? ButtonVariant::Primary : ButtonVariant::Secondary,
                                     ButtonSize::Small)
                                  .with_label(edit)
                                  .on_click([weak, id](const qui::ClickEvent&, qui::Window&) {
                                      if (auto self = weak.lock())
                                          self->open_sheet(SheetKind::with_id(SheetKind::Kind::Signature, id));
                                  })
                                  .render(window),
                              qui::AccessibleRole::Button, edit));
    qui::Div card_column = card(0, 16).id("signature-card-" + id).flex().flex_col().overflow_hidden()
                               .child(std::move(header))
                               .child(divider())
                               .child(preview(form, account, signature_html(signature), window));
    // The result of the chained call is dropped: `child` changes `card_column` in place, and the
    // same object is returned below.
    if (!none)
        std::move(card_column).child(divider()).child(
            qui::div().flex().flex_row().items_center().gap(12).px(16).py(12).min_h(56)
                .child(qui::div().flex().flex_col().gap(2).flex_1().min_w(0)
                           .child(qui::text(t("Aggiungi anche a risposte e inoltri")).font_weight(480).text_color(theme.text))
                           .child(qui::text(t("Se è spento, la firma va solo nei messaggi nuovi."))
                                      .text_size(13)
                                      .text_color(theme.text_secondary)))
                .child(toggle_switch("signature-replies-" + id, signature.includeInReplies,
                                     [weak, id](bool on, qui::Window&) {
                                         if (auto self = weak.lock()) set_signature_in_replies(*self, id, on);
                                     })
                           .accessible_name(t("Aggiungi anche a risposte e inoltri"))));
    return qui::into_element(std::move(card_column));
}

// A braced initialiser would have to copy the element, while pushing the moved one hands it over
// without a copy.
std::vector<qui::AnyElement> one_element(qui::AnyElement element) {
    std::vector<qui::AnyElement> list;
    list.push_back(std::move(element));
    return list;
}

}  // namespace

qui::AnyElement render_signatures_settings(Shell& shell, AccountForm& form, qui::Window& window) {
    if (shell.snapshot().accounts.empty())
        return qui::into_element(card(0, 16).h(240).flex().flex_col().justify_center().child(
            empty_state("signature", t("Nessuna casella"), t("Aggiungi una casella per impostarne la firma."),
                        one_element(add_account_button(shell, "signatures-empty-add", window)))));
    // One copy of the list serves both the pruning and the cards, so the two agree on which
    // accounts exist.
    const std::vector<Account> accounts = shell.snapshot().accounts;
    std::unordered_set<std::string> ids;
    for (const Account& account : accounts) ids.insert(account.id);
    // Slots are keyed by account id. With slots for a, b and c and accounts a and c, the slot of b
    // is erased and the other two keep their contents.
    std::erase_if(form.signature_previews, [&](const auto& entry) { return !ids.contains(entry.first); });
    qui::Div column = qui::div().id("signatures-settings").flex().flex_col().gap(32);
    for (const Account& account : accounts) std::move(column).child(signature_card(shell, form, account, window));
    return qui::into_element(std::move(column));
}

}  // namespace quillery
