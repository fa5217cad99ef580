/*
 * Draws the outbox page from the state it is handed and keeps none of its own. Items still in the
 * outbox come first, followed by sent mails whose copy waits to be filed; both kinds share one row
 * layout, and separate status functions supply their icon, text and colour. Only the first kind
 * gets buttons, chosen from the item's status and from whether the server has accepted it. A press
 * calls a Shell method with the item's id.
 */
#include "outbox/outbox_page.h"

#include "ui/accessible.h"
#include "shell/shell.h"
#include "core/unicode.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "outbox/send_time_text.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/icon_tile.h"
#include "ui/page_blocks.h"

namespace quillery {

namespace {

using OutboxAction = void (Shell::*)(const std::string&);

// The click handler holds a weak pointer to the shell and its own copy of the id, because it can
// run after this drawing pass, when the item reference may no longer be valid. If the shell is
// gone, the click does nothing. The word goes into the element id, as in "outbox-send-" plus the
// item id, which keeps the buttons of one row apart.
qui::AnyElement action_button(Shell& shell, const OutboxItem& item, const char* word,
                              const char* label, ButtonVariant variant, OutboxAction action, qui::Window& window) {
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString text = q(tr(label));
    return accessible(Button(std::string("outbox-") + word + "-" + item.id, variant, ButtonSize::Small)
                          .with_label(text)
                          .on_click([weak, id = item.id, action](const qui::ClickEvent&, qui::Window&) {
                              if (auto self = weak.lock()) ((*self).*action)(id);
                          })
                          .render(window),
                      qui::AccessibleRole::Button, text);
}

qui::Div action_box(Shell& shell, const OutboxItem& item, qui::Window& window) {
    qui::Div box = qui::div().flex().flex_row().items_center().gap(8).flex_shrink_0();
    // An item being sent gets an empty box: discarding, editing or sending it again could collide
    // with the send in progress.
    if (item.status == OutboxStatus::sending) return box;
    std::move(box).child(
        action_button(shell, item, "discard", "Elimina", ButtonVariant::Ghost, &Shell::remove_outbox_item, window));
    // A mail the server accepted has left: editing or retrying it would send it twice.
    if (item.acceptedAt) return box;
    // Only the label depends on the failure: a retry and an early send both go through
    // send_outbox_now.
    const bool failed = item.status == OutboxStatus::failed;
    return std::move(box)
        .child(action_button(shell, item, "edit", "Modifica", ButtonVariant::Secondary, &Shell::undo_outbox_send, window))
        .child(action_button(shell, item, "send", failed ? "Riprova" : "Invia ora", ButtonVariant::Primary,
                             &Shell::send_outbox_now, window));
}

// A row's icon, texts and account badge; the caller adds its actions.
qui::Div row_frame(Shell& shell, std::string id, const OutboxRowStatus& status,
                   const std::string& stored_subject, const std::string& recipients, const std::string& account_id) {
    const Theme& theme = current_theme();
    const std::string subject = unicode::is_blank(stored_subject) ? tr("(nessun oggetto)") : stored_subject;
    // The text column takes the free width and has a minimum of 0, so long subjects and recipients
    // are cut short instead of pushing the badge and the actions out. The status line is not
    // truncated, so an error can be read in full.
    qui::Div row =
        qui::div()
            .id(std::move(id))
            .flex()
            .flex_row()
            .items_center()
            .gap(12)
            .p(16)
            .child(icon_tile(status.icon, 30))
            .child(qui::div()
                       .flex()
                       .flex_col()
                       .flex_1()
                       .min_w(0)
                       .gap(2)
                       .child(qui::text(q(subject)).font_weight(480).text_color(theme.text).truncate())
                       .child(qui::text(q(tr_args("A %@", {recipients})))
                                  .text_size(13)
                                  .text_color(theme.text_secondary)
                                  .truncate())
                       .child(qui::text(q(status.text)).text_size(13).text_color(status.color)));
    // The badge appears only if the account is still in the snapshot; a row whose account id
    // matches none is drawn without one.
    for (const Account& account : shell.snapshot().accounts) {
        if (account.id != account_id) continue;
        std::move(row).child(account_badge(q(account.displayName), account_color(shell.snapshot().accounts, account.id)).flex_shrink_0());
        break;
    }
    return row;
}

qui::AnyElement outbox_row(Shell& shell, const OutboxItem& item, qui::Window& window) {
    return qui::into_element(row_frame(shell, "outbox-row-" + item.id, outbox_row_status(item, current_theme()),
                                       item.subject, item.recipients, item.accountId)
                                 .child(action_box(shell, item, window)));
}

// A sent mail whose copy waits to be filed: nothing to do but wait for the sync.
qui::AnyElement sent_copy_row(Shell& shell, const PendingSentCopy& copy) {
    return qui::into_element(row_frame(shell, "outbox-copy-" + copy.messageId, sent_copy_status(copy, current_theme()),
                                       copy.subject, copy.recipients, copy.accountId)
                                 .child(qui::div().flex_shrink_0()));
}

// The empty card needs both lists to be empty, so a single waiting copy is enough to show the
// list.
qui::AnyElement outbox_list(Shell& shell, const OutboxState& outbox, qui::Window& window) {
    const Theme& theme = current_theme();
    if (outbox.items.empty() && outbox.sent_copies.empty()) {
        return qui::into_element(card(0, 16).id("outbox-empty").flex().h(260).child(
            empty_state("tray.and.arrow.up", q(tr("Niente in uscita")),
                        q(tr("Con «Invia più tardi» un messaggio aspetta qui l'orario scelto.")))));
    }
    qui::Div list = card(0, 16).id("outbox-list").flex().flex_col();
    const std::size_t items = outbox.items.size();
    const std::size_t count = items + outbox.sent_copies.size();
    // One index runs over both lists so that dividers are also right where they meet. With 2 items
    // and 1 copy, i = 2 reads sent_copies[0], and dividers follow entries 0 and 1 but not the
    // last.
    for (std::size_t i = 0; i < count; ++i) {
        qui::Div entry = qui::div().flex().flex_col().child(
            i < items ? outbox_row(shell, outbox.items[i], window) : sent_copy_row(shell, outbox.sent_copies[i - items]));
        if (i + 1 < count) std::move(entry).child(qui::div().id("outbox-divider").h(1).w_full().flex_shrink_0().bg(theme.border));
        std::move(list).child(std::move(entry));
    }
    return qui::into_element(std::move(list));
}

}  // namespace

std::string sent_without_copy_text() {
    return tr("Inviato: il server ha accettato il messaggio, ma la copia in Inviata non è stata salvata. Non "
              "inviarlo di nuovo.");
}

// The status is decided first, then acceptance. A failed item that the server had accepted gets
// the check mark and the neutral colour, not the warning, since the mail itself has gone out. In
// both failed cases the item's stored error takes precedence over the general text.
OutboxRowStatus outbox_row_status(const OutboxItem& item, const Theme& theme) {
    switch (item.status) {
        case OutboxStatus::queued:
            if (item.scheduled) return {"clock", tr_args("Partirà %@", {format_send_time(item.sendAt)}), theme.accent};
            return {"paperplane", tr("Sta per partire"), theme.text_secondary};
        case OutboxStatus::sending: return {"paperplane", tr("Invio in corso…"), theme.text_secondary};
        // Failed leaves the switch, because its text depends on acceptedAt, tested below.
        case OutboxStatus::failed: break;
    }
    if (item.acceptedAt) return {"checkmark.circle", item.error ? *item.error : sent_without_copy_text(), theme.text_secondary};
    return {"exclamationmark.triangle", item.error ? *item.error : tr("Non inviato"), theme.warning};
}

// The check mark stays even when an error is recorded, because the error concerns filing the copy
// and not the sending. The error passes through tr_error before it is placed in the sentence,
// unlike an outbox item's error, which is shown as stored.
OutboxRowStatus sent_copy_status(const PendingSentCopy& copy, const Theme& theme) {
    if (!copy.lastError) {
        return {"checkmark.circle", tr("Inviato: la copia in Inviata sarà salvata alla prossima sincronizzazione."),
                theme.text_secondary};
    }
    return {"checkmark.circle",
            tr_args("Inviato; copia in Inviata non ancora salvata (%@): nuovo tentativo alla prossima sincronizzazione.",
                    {tr_error(*copy.lastError)}),
            theme.text_secondary};
}

// The scaffold supplies a scroll area and a column separately: the column is filled first, then
// page_finish joins the two.
qui::AnyElement render_outbox_page(Shell& shell, const OutboxState& outbox, qui::Window& window) {
    PageScaffold page = page_scaffold("outbox-page", 820);
    qui::Div column = std::move(page.column)
                          .gap(32)
                          .child(page_header(q(tr("In uscita")),
                                             q(tr("I messaggi che devono ancora partire: programmati, appena inviati o non riusciti."))))
                          .child(outbox_list(shell, outbox, window));
    return qui::into_element(page_finish(std::move(page.scroll_area), std::move(column)));
}

}  // namespace quillery
