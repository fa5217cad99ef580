/*
 * Turns the app's current section and open sheet into element trees for the main column and the
 * modal layer. render_page first asks list_source_for whether there is mail to list, then tries
 * the sections with pages of their own, and ends in a plain page. render_sheet_host picks a
 * sheet's body and wraps it in a card, a rising fade and a dimmed backdrop. Fixed titles come from
 * lookup switches as Italian source strings, which the code that shows them passes through tr().
 * The click and dismiss handlers made here hold the app weakly, so one that fires after the app is
 * gone does nothing.
 */
#include "app/page_router.h"

#include "accounts/account_sheets.h"
#include "agents/agents_page.h"
#include "ai_model/ai_setup_sheet.h"
#include "ui/accessible.h"
#include "app/mail_app.h"
#include "app/update_checks.h"
#include "home/home_page.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "signatures/signature_sheet.h"
#include "tasks/task_board.h"
#include "tasks/task_sheet.h"
#include "labels/label_editor.h"
#include "mailbox/mailbox_view.h"
#include "outbox/outbox_page.h"
#include "qui/animation.h"
#include "qui/app.h"
#include "qui/text.h"
#include "settings/settings_rows.h"
#include "settings/settings_window.h"
#include "style_page/style_page.h"
#include "theme/theme.h"
#include "updates/changelog_sheet.h"
#include "ui/button.h"
#include "ui/page_blocks.h"

namespace quillery {

namespace {

// The kind is tested before the role, because the two special scopes ignore their role: Flagged
// with role inbox gives "Contrassegnati", not "In arrivo". The text returned is the source string,
// so the caller has to translate it.
const char* scope_title(const MailboxScope& scope) {
    if (scope.kind == MailboxScope::Kind::AwaitingReply) return "Da rispondere";
    if (scope.kind == MailboxScope::Kind::Flagged) return "Contrassegnati";
    switch (scope.role) {
        case FolderRole::inbox: return "In arrivo";
        case FolderRole::sent: return "Inviata";
        case FolderRole::drafts: return "Bozze";
        case FolderRole::archive: return "Archivio";
        case FolderRole::trash: return "Cestino";
        case FolderRole::junk: return "Spam";
        case FolderRole::other: return "Altre cartelle";
    }
    // Reached only by a role value outside the cases above. As the switch has no default, a
    // compiler with enum warnings on can point out a role added without a title.
    return "";
}

// The default gives the mailbox, account, folder, filter and label sections one shared tray icon,
// and a new kind gets it too until it has a case here.
const char* section_icon(const Section& section) {
    switch (section.kind) {
        case Section::Kind::Home: return "house";
        case Section::Kind::Tasks: return "checklist";
        case Section::Kind::Style: return "pencil";
        case Section::Kind::Agents: return "sparkles";
        case Section::Kind::Outbox: return "paperplane";
        case Section::Kind::Settings: return "gearshape";
        default: return "tray";
    }
}

// A plain page standing in for the view of a section until its own view lands.
qui::AnyElement placeholder_page(const MailApp& app, const Section& section, const std::string& search) {
    // Search text takes the place of the section's own title, so a search for "fattura" in the
    // tasks section reads "Risultati per «fattura»".
    const QString title = search.empty() ? section_title(app, section)
                                         : q(tr_args("Risultati per «%@»", {search}));
    return qui::into_element(
        qui::div()
            .id("page-" + page_animation_key(section))
            .flex()
            .flex_col()
            .size_full()
            .pt(48)
            .child(empty_state(section_icon(section), title,
                               q(tr("Questa vista non è ancora disponibile in questa versione.")))));
}

// Shows the texts that confirm_texts holds for the tag and ties the red button to
// perform_confirmation. Nothing is carried out while rendering; the action waits for the click.
qui::AnyElement confirm_dialog(const std::shared_ptr<MailApp>& app, const ConfirmKind& kind, qui::Window& window) {
    const Theme& theme = current_theme();
    const ConfirmTexts texts = confirm_texts(kind.tag);
    std::weak_ptr<MailApp> weak = app;
    // Shared by the corner cross and the cancel button, so both leave the dialog the same way,
    // without performing the action.
    auto close = [weak](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) self->close_sheet();
    };
    IconButton close_button{close, std::nullopt, "xmark", "confirm-close", 30, 14};
    return qui::into_element(
        qui::div()
            .id("confirm-dialog")
            .flex()
            .flex_col()
            .gap(12)
            .p(24)
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .items_start()
                       .child(qui::text(q(tr(texts.title))).flex_1().min_w(0).text_size(17).font_weight(560))
                       .child(accessible(close_button.render(window), qui::AccessibleRole::Button, q(tr("Chiudi")))))
            .child(qui::text(q(tr(texts.body))).text_size(13).text_color(theme.text_secondary))
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .justify_end()
                       .gap(8)
                       .pt(12)
                       .child(accessible(Button("confirm-cancel", ButtonVariant::Secondary, ButtonSize::Medium)
                                             .with_label(q(tr("Annulla")))
                                             .on_click(close)
                                             .render(window),
                                         qui::AccessibleRole::Button, q(tr("Annulla"))))
                       .child(accessible(Button("confirm-ok", ButtonVariant::Danger, ButtonSize::Medium)
                                             .with_label(q(tr(texts.button)))
                                             .on_click([weak, kind](const qui::ClickEvent&, qui::Window&) {
                                                 // Uses the copy of kind made by the capture. The
                                                 // parameter is a reference, and the click comes
                                                 // after this function has returned, when the sheet
                                                 // it referred to may have been replaced. Closing the
                                                 // sheet is not done here, so it is up to
                                                 // perform_confirmation.
                                                 if (auto self = weak.lock()) self->perform_confirmation(kind);
                                             })
                                             .render(window),
                                         qui::AccessibleRole::Button, q(tr(texts.button))))));
}

// Serves as the dialog's accessible name, not as visible text. Confirm yields an empty string
// because render_sheet_host takes the question from confirm_texts instead.
const char* sheet_title(const SheetKind& sheet) {
    switch (sheet.kind) {
        case SheetKind::Kind::AddAccount: return "Aggiungi un account";
        case SheetKind::Kind::EditAccount: return "Modifica account";
        case SheetKind::Kind::Signature: return "Firma";
        case SheetKind::Kind::TaskDetail: return "To-do";
        case SheetKind::Kind::NewTask: return "Nuovo to-do";
        case SheetKind::Kind::Changelog: return "Novità";
        // A label sheet with an id edits that label; without one it creates a new label.
        case SheetKind::Kind::Label: return sheet.id ? "Modifica etichetta" : "Nuova etichetta";
        case SheetKind::Kind::AiSetup: return "AI locale";
        case SheetKind::Kind::Confirm: return "";
    }
    return "";
}

// These three kinds share one renderer, render_edit_account_sheet, which also decides the card's
// width. A kind added here must be one that renderer can draw.
bool is_account_sheet(const SheetKind& sheet) {
    return sheet.kind == SheetKind::Kind::AddAccount || sheet.kind == SheetKind::Kind::EditAccount ||
           sheet.kind == SheetKind::Kind::Signature;
}

// The default is what the account kinds get, but render_sheet_host replaces it with the width
// their renderer reports. Changing 520 therefore doesn't resize those sheets.
double sheet_width(const SheetKind& sheet) {
    switch (sheet.kind) {
        case SheetKind::Kind::Changelog: return 560;
        case SheetKind::Kind::Confirm: return 420;
        case SheetKind::Kind::AiSetup: return 480;
        case SheetKind::Kind::Label: return kLabelSheetWidth;
        case SheetKind::Kind::NewTask:
        case SheetKind::Kind::TaskDetail: return kTaskSheetWidth;
        default: return 520;
    }
}

// Stacks three shadows tinted with the theme's ink, each fainter than the one before. The factor
// multiplies the ink's own alpha and doesn't replace it: an ink at alpha 0.5 gives a first layer
// of 0.5 × 0.08 = 0.04.
std::vector<qui::BoxShadow> card_shadows(const Theme& theme) {
    auto ink = [&](float factor) {
        qui::Hsla c = theme.ink;
        c.a *= factor;
        return c;
    };
    return {{ink(0.08f), 0, 3, 6, 0, false}, {ink(0.07f), 0, 11, 11, 0, false}, {ink(0.04f), 0, 26, 15, 0, false}};
}

}  // namespace

// Both the visible dialog and its accessible name read from here, so they stay in agreement. The
// pointers refer to string literals and remain valid for the whole run; the texts are
// untranslated, and an unknown tag gives three empty strings, not null pointers.
ConfirmTexts confirm_texts(ConfirmKindTag tag) {
    switch (tag) {
        case ConfirmKindTag::RemoveAccount:
            return {"Rimuovere la casella?",
                    "La casella e la sua posta scaricata spariscono da Quillery. Sul server non cambia nulla.", "Rimuovi"};
        case ConfirmKindTag::EmptyTrash:
            return {"Eliminare definitivamente?",
                    "I messaggi selezionati sono già nel Cestino: verranno eliminati per sempre anche dal server.",
                    "Elimina"};
        case ConfirmKindTag::DeleteTask: return {"Eliminare il to-do?", "Il to-do sparisce dalla bacheca.", "Elimina"};
        case ConfirmKindTag::DeleteFilter:
            return {"Eliminare il filtro?", "Il filtro sparisce dalla barra laterale. I messaggi restano dove sono.",
                    "Elimina"};
        case ConfirmKindTag::DeleteLabel:
            return {"Eliminare l'etichetta?", "L'etichetta sparisce da tutte le email. Le email restano dove sono.",
                    "Elimina"};
    }
    return {"", "", ""};
}

// Fixed titles go through tr(), while the names of accounts, folders, filters and labels are shown
// as stored, since they are data and not catalogue entries.
QString section_title(const MailApp& app, const Section& section) {
    // Scans the list for the section's id and returns the first match's name. An id that is no
    // longer in the list, such as that of a folder removed while selected, gives an empty title
    // and no error.
    auto named = [&](const auto& list, auto name_of) -> QString {
        for (const auto& item : list)
            if (item.id == section.id) return q(name_of(item));
        return {};
    };
    switch (section.kind) {
        case Section::Kind::Home: return q(tr("Home"));
        case Section::Kind::Tasks: return q(tr("To-do"));
        case Section::Kind::Mailbox: return q(tr(scope_title(section.scope)));
        case Section::Kind::Account: return named(app.accounts, [](const Account& a) { return a.displayName; });
        case Section::Kind::Folder: return named(app.folders, [](const Folder& f) { return f.name; });
        case Section::Kind::Filter: return named(app.saved_filters, [](const SavedFilter& f) { return f.name; });
        case Section::Kind::Label: return named(app.labels, [](const MailLabel& l) { return l.name; });
        case Section::Kind::Style: return q(tr("Stile di scrittura"));
        case Section::Kind::Agents: return q(tr("Agenti"));
        case Section::Kind::Outbox: return q(tr("In uscita"));
        case Section::Kind::Settings: return q(tr(settings_page_texts(section.page).title));
    }
    return {};
}

// The order of the tests matters: a list source wins over everything below it, and Settings comes
// before the pages that step aside for a search.
qui::AnyElement render_page(const std::shared_ptr<MailApp>& app, qui::Window& window) {
    if (auto source = list_source_for(*app))
        return qui::into_element(qui::div().id("page-" + page_animation_key(app->section)).size_full().child(
            render_mailbox(*app, app->mailbox, app->reader, app->label_editor, app->search_input, *source, window)));
    // Gives each page an id built from the section, the same scheme the mailbox branch and
    // placeholder_page use, so a change of section also changes the element's identity.
    auto page = [&](qui::AnyElement content) {
        return qui::into_element(
            qui::div().id("page-" + page_animation_key(app->section)).size_full().child(std::move(content)));
    };
    // Unlike the pages below, this one doesn't look at the search text, so typing in the search
    // field doesn't push the settings away.
    if (app->section.kind == Section::Kind::Settings) return page(render_settings(*app, app->settings,
                                    {app->account_form, app->agents, app->label_editor, app->model_install, app->reader},
                                    app->section.page, window));
    // From here on a page is drawn only while the search field is empty. With text in it these
    // sections fall through to placeholder_page, which titles itself with the search.
    if (app->section.kind == Section::Kind::Home && app->search_text().empty()) return page(render_home_page(*app, app->home, window));
    if (app->section.kind == Section::Kind::Tasks && app->search_text().empty()) return page(render_tasks_board(*app, app->task_editor, window));
    if (app->section.kind == Section::Kind::Outbox && app->search_text().empty()) return page(render_outbox_page(*app, app->outbox, window));
    if (app->section.kind == Section::Kind::Agents && app->search_text().empty())
        return page(render_agents_page(*app, app->agents, app->settings.ai_clients, window));
    if (app->section.kind == Section::Kind::Style && app->search_text().empty())
        return page(render_style_page(*app, app->style_view, window));
    return placeholder_page(*app, app->section, app->search_text());
}

// Builds from the inside out: the body, the card that holds it, the card's animation, then the
// backdrop around it all. The sheet is passed in, not read from the app, so the caller must have
// checked that one is open.
qui::AnyElement render_sheet_host(const std::shared_ptr<MailApp>& app, const SheetKind& sheet, qui::Window& window) {
    const Theme& theme = current_theme();
    // Becomes part of both animation ids, so that a different sheet gets its own animation instead
    // of sharing the one already played by the sheet before it.
    const std::string key = sheet_text(sheet);
    double width = sheet_width(sheet);
    qui::AnyElement content;
    if (is_account_sheet(sheet)) {
        // The callback lets the account renderer place the signature editor for an account at a
        // height it works out itself. It captures app and window by reference, so it is meant to
        // be called during this render and must not be stored in a handler.
        AccountSheet account_sheet =
            render_edit_account_sheet(*app, app->account_form, window, [&app, &window](const Account& account,
                                                                                      double height) {
                return render_signature_sheet(*app, app->account_form, account, height, window);
            });
        content = std::move(account_sheet.body);
        width = account_sheet.width;
    } else {
        // The last branch takes whatever the others leave, which today is NewTask and TaskDetail.
        // A new sheet kind needs its own test above it, or it will open as a task.
        content = sheet.kind == SheetKind::Kind::Confirm     ? confirm_dialog(app, sheet.confirm, window)
                  : sheet.kind == SheetKind::Kind::Label     ? render_label_sheet(*app, app->label_editor, window)
                  : sheet.kind == SheetKind::Kind::Changelog ? render_changelog_sheet(app->available_update, app->update_phase, changelog_actions(*app), window)
                  : sheet.kind == SheetKind::Kind::AiSetup   ? render_ai_setup_sheet(*app, app->model_install, window)
                                                             : render_task_sheet(*app, app->task_editor, window);
    }
    // On a dark theme the edge is white at 0.14; on a light one it is the ink with its alpha
    // scaled by 0.14, so a translucent ink gives an even fainter edge.
    qui::Hsla border = theme.dark ? qui::hsla(0, 0, 1, 0.14f) : theme.ink;
    if (!theme.dark) border.a *= 0.14f;
    // Leaves a margin around tall sheets: in a window 800 high the card stops at 720 and its
    // content scrolls inside it.
    const double max_height = window.size().height() * 0.9;
    qui::Div card = qui::div()
                        .id("sheet")
                        .flex()
                        .flex_col()
                        .w(width)
                        .max_h(max_height)
                        .overflow_y_scroll()
                        .rounded(20)
                        .bg(theme.surface)
                        .border(1)
                        .border_color(border)
                        .shadow(card_shadows(theme))
                        .relative()
                        .child(std::move(content));
    card.interactivity().role = qui::AccessibleRole::Dialog;
    // Assistive technology announces the dialog by this name. A confirmation uses its question,
    // since sheet_title has nothing for it.
    card.interactivity().accessible_name = sheet.kind == SheetKind::Kind::Confirm
                                               ? q(tr(confirm_texts(sheet.confirm.tag).title))
                                               : q(tr(sheet_title(sheet)));
    const qui::Animation fade{std::chrono::milliseconds(280)};
    // With p going from 0 to 1, the card starts transparent and 12 px low, is 6 px low at p = 0.5
    // and rests in place at 1. The shift relies on the card's relative position, which moves it
    // without changing the layout around it.
    qui::Div rising = qui::with_animation(std::move(card), "sheet-card-" + key, fade, [](qui::Div& e, double p) {
        e.style().opacity = p;
        e.style().inset.top = qui::px(12 * (1 - p));
    });
    // Fills the window and centres the card. Blocking clicks keeps the page underneath from
    // reacting while the sheet is open.
    qui::Div backdrop = qui::div()
                            .id("sheet-backdrop")
                            .absolute()
                            .inset_0()
                            .flex()
                            .items_center()
                            .justify_center()
                            .bg(qui::hsla(0, 0, 0, theme.dark ? 0.45f : 0.22f))
                            .block_clicks()
                            // Escape closes it as the close action would, unless a field's Escape closed it already.
                            .layer({.dismiss = [weak = std::weak_ptr<MailApp>(app)](qui::Window& w) {
                                if (auto self = weak.lock(); self && self->sheet) self->close_overlay(&w);
                            }})
                            .child(std::move(rising));
    return qui::into_element(qui::with_animation(std::move(backdrop), "sheet-backdrop-" + key, fade,
                                                 [](qui::Div& e, double p) { e.style().opacity = p; }));
}

}  // namespace quillery
