/*
 * Lays out the signature sheet: a header with the kind switch, the editor for the chosen kind
 * beside a live preview, and a footer with the replies switch and the save and cancel buttons. The
 * whole sheet is rebuilt from the account form at each render, so the form's draft and inputs are
 * the one place where its state lives. Clicks go through a view reference to the functions of the
 * signature editor or of account saving, which change the form; the redraw that follows brings the
 * change into both editor and preview.
 */
#include "signatures/signature_sheet.h"

#include "accounts/account_form.h"
#include "accounts/account_saving.h"
#include "accounts/account_signature.h"
#include "accounts/account_widgets.h"
#include "ui/accessible.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "input/text_input_element_field.h"
#include "qui/text.h"
#include "signatures/signature_editor.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "shell/shell.h"
#include "ui/button.h"
#include "input/form_field.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "ui/segmented_control.h"
#include "input/text_field.h"
#include "ui/toggle_switch.h"

#include <QStringList>

namespace quillery {

namespace {

using Ref = ViewRef<AccountForm>;

// Takes the untranslated source text and translates it here, so callers must not pass text that is
// already translated.
qui::AnyElement caption(const char* source) {
    return qui::into_element(qui::text(t(source)).font_weight(480).text_color(current_theme().text));
}

// Uses the visible label as the accessible name as well, so the two cannot drift apart.
qui::AnyElement button(qui::Window& window, const char* id, const QString& label, ButtonVariant variant, ButtonSize size,
                       bool disabled, ClickHandler click) {
    return accessible(Button(id, variant, size).with_label(label).set_disabled(disabled).on_click(std::move(click)).render(window),
                      qui::AccessibleRole::Button, label);
}

// Both halves grow equally from a minimum width of 0, so long content in one field cannot push the
// other out of the row.
qui::Div field_pair(qui::AnyElement left, qui::AnyElement right) {
    return qui::div()
        .flex_shrink_0()
        .flex()
        .flex_row()
        .items_start()
        .gap(12)
        .child(qui::div().flex().flex_col().flex_1().min_w(0).child(std::move(left)))
        .child(qui::div().flex().flex_col().flex_1().min_w(0).child(std::move(right)));
}

// The frame does the scrolling and holds two children: the text input at its natural height and a
// strip that fills the space left below it. Ids for both are derived from the given one, for
// example "signature-html-input" and "signature-html-end".
qui::Div signature_editor_box(const std::string& id, const TextInputHandle& input, bool monospaced, qui::Window& window) {
    qui::Div frame = text_field(window, input)
                         .id(id)
                         .flex_1()
                         .min_h(160)
                         .pt(10)
                         .pb(10)
                         .pl(12)
                         .pr(12)
                         .flex()
                         .flex_col()
                         .items_stretch()
                         .overflow_y_scroll();
    // The setter changes frame in place, and std::move only selects the overload; nothing is moved
    // out, so frame can still be used below. The same pattern returns in the functions that
    // follow.
    if (monospaced) std::move(frame).font_family(QStringLiteral("Consolas"));
    // With a short text most of the box lies below the input. The strip makes that area clickable,
    // putting the focus in the input and the caret at the end of its text. Its minimum of 12 keeps
    // it reachable when the text fills the box.
    qui::Div end = qui::div().id(id + "-end").flex_grow(1).min_h(12).cursor_text().on_mouse_down(
        qui::MouseButton::Left, [input](const qui::MouseDownEvent&, qui::Window& w) {
            w.focus(input->focus_handle);
            input->doc_end();
        });
    // Full natural height, not flex_1: in a column the editor would share the frame's height with the end
    // strip and clip the lines of a long signature instead of scrolling them.
    qui::Div editor = qui::div().w_full().flex_shrink_0().child(text_input_field(input.shared(), window, id + "-input"));
    return std::move(frame).child(std::move(editor)).child(std::move(end));
}

// The scrolling column around this takes the height of its content, so a fixed height is needed
// for the centring to have an effect.
qui::AnyElement kind_none() {
    return qui::into_element(qui::div().h(360).flex().flex_col().justify_center().child(
        empty_state("signature", t("Nessuna firma"), t("I messaggi da questa casella partiranno senza firma."))));
}

// The minimum height of 0 lets this column shrink to the sheet, so that a long text scrolls inside
// the editor box and does not stretch the layout.
qui::Div kind_text(const AccountForm& form, qui::Window& window) {
    return qui::div().flex().flex_col().gap(6).flex_1().min_h(0)
        .child(caption("Testo della firma"))
        .child(signature_editor_box("signature-text", form.signature_text_input, false, window));
}

qui::Div kind_html(Shell& shell, AccountForm& form, qui::Window& window) {
    // Handlers run after this render has returned, so they copy ref and get the shell and the form
    // from it at the click, instead of capturing the references passed in here.
    const Ref ref = view_ref(shell, form);
    return qui::div().flex().flex_col().gap(12).flex_1().min_h(0)
        .child(qui::div().flex().flex_row().items_center().gap(8)
                   .child(qui::div().flex_1().min_w(0).child(caption("Codice HTML")))
                   .child(button(window, "signature-import", t("Importa file…"), ButtonVariant::Secondary,
                                 ButtonSize::Small, false, [ref](const qui::ClickEvent&, qui::Window&) {
                                     ref([](Shell& self, AccountForm& f) { import_signature_file(f, self); });
                                 }))
                   .child(button(window, "signature-paste", t("Incolla"), ButtonVariant::Secondary, ButtonSize::Small,
                                 false, [ref](const qui::ClickEvent&, qui::Window& w) {
                                     // The inner lambda borrows the window by reference, so it has
                                     // to run before the click handler returns; it must not be
                                     // stored for later.
                                     ref([&](Shell& self, AccountForm& f) { paste_signature_html(f, self, w); });
                                 })))
        .child(signature_editor_box("signature-html", form.signature_html_input, true, window))
        .child(qui::text(t("Le immagini devono essere ospitate online (URL https): le immagini incorporate vengono "
                           "spesso bloccate da Gmail e Outlook."))
                   .text_size(13)
                   .text_color(current_theme().text_secondary));
}

qui::Div kind_builder(Shell& shell, AccountForm& form, qui::Window& window) {
    const Theme& theme = current_theme();
    const Ref ref = view_ref(shell, form);
    // Shorthand for a labelled field without a hint. The logo field further down calls form_field
    // directly because it has one.
    auto field = [&](const char* label, const TextInputHandle& input) {
        return qui::into_element(form_field(window, t(label), std::nullopt, input).flex_shrink_0());
    };
    qui::Div more = qui::div()
                        .id("signature-more")
                        .flex_shrink_0()
                        .flex()
                        .flex_row()
                        .items_center()
                        .gap(6)
                        .py(2)
                        .cursor_pointer()
                        .font_weight(480)
                        .text_color(theme.text_secondary)
                        .hover([colour = theme.text](qui::StyleSetter& s) { s.text_color(colour); })
                        .on_click([ref](const qui::ClickEvent&, qui::Window&) {
                            ref([](Shell& self, AccountForm& f) { toggle_signature_details(f, self); });
                        })
                        .child(icon(form.signature_details_open ? "chevron.down" : "chevron.right", 11))
                        .child(qui::text(t("Altri dettagli")));
    // The row is a plain div with a click handler, so its role and name are set by hand to present
    // it as a button.
    more.interactivity().role = qui::AccessibleRole::Button;
    more.interactivity().accessible_name = t("Altri dettagli");
    qui::Div column =
        qui::div().flex().flex_col().flex_shrink_0().gap(16)
            .child(qui::div().flex().flex_col().flex_shrink_0().gap(16)
                       .child(field_pair(field("Nome e cognome", form.signature_full_name_input),
                                         field("Ruolo", form.signature_role_input)))
                       .child(field_pair(field("Azienda", form.signature_company_input),
                                         field("Telefono", form.signature_phone_input)))
                       .child(field_pair(field("Email", form.signature_email_input),
                                         field("Sito", form.signature_website_input))))
            .child(divider())
            .child(std::move(more));
    // The inputs belong to the form, so closing the details only leaves these rows out of the
    // layout; what was typed in them stays.
    if (form.signature_details_open) {
        const TextInputHandle note_input = form.signature_note_input;
        // The padding around the note is part of the frame and not of the input, so a press there
        // has to pass the focus on. The handler keeps its own copy of the input handle because it
        // outlives this call.
        qui::Div note = text_field(window, note_input)
                            .id("signature-note")
                            .pt(8)
                            .pb(8)
                            .items_start()
                            .on_mouse_down(qui::MouseButton::Left, [note_input](const qui::MouseDownEvent&, qui::Window& w) {
                                w.focus(note_input->focus_handle);
                            })
                            .child(stretching_input(window, note_input));
        std::move(column).child(
            qui::div().flex().flex_col().flex_shrink_0().gap(16)
                .child(field_pair(field("Cellulare", form.signature_mobile_input),
                                  field("Indirizzo", form.signature_address_input)))
                .child(form_field(window, t("URL del logo"),
                                  t("Immagine online (https). Lascia vuoto per una firma senza logo."),
                                  form.signature_logo_input)
                           .flex_shrink_0())
                .child(color_swatch_row(shell, form, t("Colore accento"), 2, kSignatureAccentPalette,
                                        form.signature_draft.fields.accentHex)
                           .flex_shrink_0())
                .child(qui::div().flex().flex_col().flex_shrink_0().gap(6).child(caption("Nota legale (facoltativa)")).child(std::move(note))));
    }
    // Stands outside the details block, so the conversion is offered whether they are open or
    // closed. It covers the closed fields too, as it works from the form and not from what is
    // drawn.
    return std::move(column).child(qui::div().pt(4).flex_shrink_0().flex().flex_row().child(
        button(window, "signature-to-html", t("Converti in HTML per modificarla a mano"), ButtonVariant::Ghost,
               ButtonSize::Small, false, [ref](const qui::ClickEvent&, qui::Window&) {
                   ref([](Shell& self, AccountForm& f) { convert_builder_to_html(f, self); });
               })));
}

// The kinds differ in what scrolls. For text and HTML the column keeps the sheet's height and the
// editor box scrolls inside it; for the other two the column itself scrolls. Putting the editor
// box into a scrolling column would nest two scroll areas and leave its flexible height without a
// bound.
qui::AnyElement editor_column(Shell& shell, AccountForm& form, qui::Window& window) {
    const SignatureKind kind = form.signature_draft.kind;
    if (kind == SignatureKind::text || kind == SignatureKind::html) {
        qui::Div content = kind == SignatureKind::text ? kind_text(form, window) : kind_html(shell, form, window);
        return qui::into_element(
            qui::div().w(440).h_full().flex_shrink_0().flex().flex_col().p(24).child(std::move(content)));
    }
    // Whatever is not none, text or HTML is drawn as the builder, so a new kind would need a case
    // of its own here.
    qui::AnyElement content =
        kind == SignatureKind::none ? kind_none() : qui::into_element(kind_builder(shell, form, window));
    return qui::into_element(qui::div().id("signature-editor").w(440).h_full().flex_shrink_0().flex().flex_col().overflow_y_scroll().child(
        qui::div().flex().flex_col().flex_shrink_0().w_full().p(24).child(std::move(content))));
}

qui::AnyElement preview_panel(AccountForm& form, qui::Window& window) {
    const Theme& theme = current_theme();
    // The sample message and its card use fixed colours on white, not those of the theme, so the
    // preview looks the same whichever theme the application uses.
    qui::Div sample = qui::div().flex().flex_col();
    // The sample is translated as one text and split afterwards, so a translation may have a
    // different number of lines. The Italian text gives four, the third of them empty; the minimum
    // height of 20 keeps that empty line as tall as the others.
    const QStringList lines =
        q(tr("Buongiorno,\nLe invio in allegato quanto richiesto.\n\nCordiali saluti")).split(QLatin1Char('\n'));
    for (const QString& line : lines)
        std::move(sample).child(qui::div().min_h(20).text_size(13).line_height(qui::LineHeight::px(20)).text_color(srgb_to_hsla(0x71717A)).child(
            qui::text(line)));
    // Read from the form at each render, which is why the preview follows unsaved edits. No value
    // means there is no signature to show, and a note takes its place. The parsed document is kept
    // in the form, through cached_signature_document, for the renders that follow.
    const std::optional<std::string> html = signature_html(signature_from_form(form));
    qui::AnyElement signature =
        html ? render_signature_preview(cached_signature_document(form.signature_preview_document, *html), window)
             : qui::into_element(qui::text(t("(nessuna firma)")).text_size(13).text_color(srgb_to_hsla(0x8E8E98)));
    qui::Div card = qui::div()
                        .w_full()
                        .bg(qui::hsla(0, 0, 1, 1))
                        .border(1)
                        .border_color(qui::hsla(0, 0, 0, 0.08f))
                        .rounded(16)
                        .shadow({{qui::hsla(0, 0, 0, 0.04f), 0, 1, 12, 0, false}})
                        .pt(24)
                        .pb(24)
                        .pl(28)
                        .pr(28)
                        .flex()
                        .flex_col()
                        .gap(16)
                        .child(std::move(sample))
                        .child(std::move(signature));
    // The editor column has a fixed width of 440, so the preview takes what remains of the sheet
    // and scrolls on its own.
    return qui::into_element(qui::div()
                                 .id("signature-preview")
                                 .flex_1()
                                 .min_w(0)
                                 .h_full()
                                 .overflow_y_scroll()
                                 .bg(theme.background)
                                 .child(qui::div().flex().flex_col().flex_shrink_0().w_full().gap(12).pt(24).pl(24).pr(24).pb(32)
                                            .child(qui::text(t("ANTEPRIMA")).text_size(12).font_weight(480).text_color(
                                                theme.text_muted))
                                            .child(std::move(card))));
}

qui::AnyElement footer(Shell& shell, AccountForm& form, const Account& account, qui::Window& window) {
    const Theme& theme = current_theme();
    const Ref ref = view_ref(shell, form);
    const AccountSignature& draft = form.signature_draft;
    qui::Div replies = qui::div()
                           .flex()
                           .flex_row()
                           .items_center()
                           .gap(8)
                           .flex_shrink_0()
                           .child(qui::text(t("Aggiungi anche a risposte e inoltri")).text_color(theme.text))
                           .child(toggle_switch("signature-replies", draft.includeInReplies, [ref](bool on, qui::Window&) {
                               // Here on is borrowed by reference, so this too relies on the inner
                               // lambda running before the handler returns.
                               ref([&](Shell& self, AccountForm& f) { set_sheet_in_replies(f, self, on); });
                           }).accessible_name(t("Aggiungi anche a risposte e inoltri")));
    // This only dims the row; the switch still takes clicks. It is set_sheet_in_replies that
    // leaves the setting unchanged while the kind is none.
    if (draft.kind == SignatureKind::none) std::move(replies).opacity(0.48);
    // Added even without an error, because its flexible width is what pushes the two buttons to
    // the right edge. A long message is held to two lines so that the footer stays low.
    qui::Div message = qui::div().flex_1().min_w(0);
    if (form.signature_error)
        std::move(message).child(
            qui::text(q(*form.signature_error)).id("signature-error").text_size(13).text_color(theme.danger).line_clamp(2));
    // The save handler keeps its own copy of the id, since the account reference may no longer be
    // valid when the click comes.
    const std::string id = account.id;
    return qui::into_element(
        qui::div().flex().flex_row().items_center().gap(8).p(24)
            .child(std::move(replies))
            .child(std::move(message))
            .child(button(window, "signature-cancel", t("Annulla"), ButtonVariant::Secondary, ButtonSize::Medium, false,
                          [ref](const qui::ClickEvent&, qui::Window&) {
                              // Cancelling goes through finish_account_edit and passes nothing
                              // from the draft to save_signature.
                              ref([](Shell& self, AccountForm& f) { finish_account_edit(f, self); });
                          }))
            .child(button(window, "signature-save", t("Salva firma"), ButtonVariant::Primary, ButtonSize::Medium,
                          form.account_saving, [ref, id](const qui::ClickEvent&, qui::Window&) {
                              ref([&](Shell& self, AccountForm& f) { save_signature(f, self, id); });
                          })));
}

}  // namespace

// The caller sets the total height. Header, dividers and footer take what they need, and the
// middle row gets the rest; its minimum height of 0 lets it become smaller than its content, so
// the editor and the preview scroll while the footer stays in view.
qui::AnyElement render_signature_sheet(Shell& shell, AccountForm& form, const Account& account, double height,
                                       qui::Window& window) {
    const Theme& theme = current_theme();
    const Ref ref = view_ref(shell, form);
    // The order here is the order of the segments. "HTML" is the same in every language and so
    // bypasses translation.
    const std::vector<std::pair<SignatureKind, QString>> options{{SignatureKind::none, t("Nessuna")},
                                                                  {SignatureKind::text, t("Testo")},
                                                                  {SignatureKind::html, QStringLiteral("HTML")},
                                                                  {SignatureKind::builder, t("Costruttore")}};
    qui::Div header =
        qui::div().flex().flex_row().items_center().gap(12).p(24)
            .child(account_avatar(account, 32))
            .child(qui::div().flex().flex_col().gap(2).flex_1().min_w(0)
                       .child(sheet_title(t("Firma")))
                       .child(qui::text(q(account.email)).text_size(13).text_color(theme.text_secondary).truncate()))
            .child(segmented_control<SignatureKind>("signature-kind", form.signature_draft.kind, options,
                                                    [ref](const SignatureKind& kind, qui::Window&) {
                                                        // Switching the kind changes the draft alone. The
                                                        // inputs of the other kinds keep their text, so
                                                        // going back to an earlier kind finds it as it was
                                                        // left.
                                                        ref([&](Shell& self, AccountForm& f) {
                                                            set_signature_kind(f, self, kind);
                                                        });
                                                    }));
    return qui::into_element(qui::div()
                                 .id("signature-sheet")
                                 .flex()
                                 .flex_col()
                                 .h(height)
                                 .w_full()
                                 .child(std::move(header))
                                 .child(divider())
                                 .child(qui::div().flex().flex_row().flex_1().min_h(0)
                                            .child(editor_column(shell, form, window))
                                            .child(vertical_divider())
                                            .child(preview_panel(form, window)))
                                 .child(divider())
                                 .child(footer(shell, form, account, window)));
}

}  // namespace quillery
