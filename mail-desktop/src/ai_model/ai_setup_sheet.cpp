/*
 * Draws the setup sheet from top to bottom: header, facts card, then a progress bar, an error text
 * and a hint when the install status calls for them, and the buttons last. What appears is decided
 * by the install status in the shell's LocalModelState, read again at each render. Clicks leave
 * through the shell: they close the sheet, forget the waiting requests, cancel the download or
 * start one, and the sheet shows the outcome the next time it is drawn. The model's spec must be
 * set before a render, since its name, size, licence and memory are read without a check.
 */
#include "ai_model/ai_setup_sheet.h"

#include "ai_model/model_card.h"
#include "ai_model/model_install.h"
#include "ui/accessible.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/div.h"
#include "qui/text.h"
#include "shell/shell_click.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icon_tile.h"
#include "ui/icons.h"

namespace quillery {

namespace {

// Verifying counts as downloading because it is the tail of the same run: the cancel button and
// the hint stay in place while the file is checked, instead of giving way to a download button for
// a moment.
bool downloading(const ModelInstallStatus& status) {
    return std::holds_alternative<install_status::Downloading>(status) ||
           std::holds_alternative<install_status::Verifying>(status);
}

// The cross calls close_sheet directly and not dismiss_ai_setup, so a waiting summary or to-do
// survives it. That is what lets the hint at the foot of the sheet promise a summary after the
// window is closed.
qui::AnyElement header(Shell& shell, qui::Window& window) {
    const Theme& theme = current_theme();
    // One translated string serves both the icon button and its accessible name, so the two cannot
    // drift apart.
    const QString close_label = q(tr("Chiudi"));
    IconButton close{on_shell(shell, [](Shell& self) { self.close_sheet(); }), close_label, "xmark", "ai-setup-close",
                     30, 14};
    // The middle column takes the free width and may shrink below its text's natural width (flex_1
    // with min_w(0)), so long translations wrap between the icon and the cross instead of pushing
    // the cross out.
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_start()
            .gap(12)
            .child(icon_tile("text.alignleft", 36).flex_shrink_0())
            .child(qui::div()
                       .flex()
                       .flex_col()
                       .flex_1()
                       .min_w(0)
                       .gap(4)
                       .child(qui::text(q(tr("Riassunti con l'AI sul computer")))
                                  .text_size(17)
                                  .font_weight(560)
                                  .text_color(theme.text))
                       .child(qui::text(q(tr("Per riassumere le email Quillery usa un modello AI che funziona "
                                             "interamente qui, senza cloud.")))
                                  .text_size(13)
                                  .text_color(theme.text_secondary)))
            .child(accessible(close.render(window), qui::AccessibleRole::Button, close_label)));
}

qui::AnyElement facts_card(const LocalModelState& model) {
    const Theme& theme = current_theme();
    // Dereferenced without a test: the caller must pass a state whose spec is set.
    const ModelSpec& spec = *model.spec;
    return qui::into_element(
        qui::div()
            .id("ai-setup-facts")
            .flex()
            .flex_col()
            .gap(10)
            .p(16)
            .rounded(16)
            .bg(theme.surface_subtle)
            .border(1)
            .border_color(theme.border)
            .child(setup_feature_row(
                "lock", tr("I testi delle email restano sul computer: non vengono mai inviati a servizi esterni.")))
            .child(setup_feature_row(
                "arrow.down.circle",
                tr_args("Il modello si scarica una volta sola: %@. Poi funziona anche senza connessione.",
                        {model_size_text(model)})))
            .child(setup_feature_row("cpu", model_memory_note(model)))
            .child(setup_feature_row("doc.text",
                                     tr_args("Modello %@ (licenza %@).", {spec.display_name, spec.license_name}))));
}

// Shows either the cancel button alone or the pair "later" and "download", never both sets. A
// download under way therefore has to be cancelled before another can be asked for here.
qui::AnyElement button_row(Shell& shell, ModelInstallOptions& options, qui::Window& window) {
    // The row is passed through std::move to child() and then used again, so this code depends on
    // child() adding to the div in place.
    qui::Div row = qui::div().flex().flex_row().w_full().justify_end().gap(8);
    if (downloading(shell.local_model_state().install_status)) {
        const QString cancel = q(tr("Annulla download"));
        std::move(row).child(accessible(Button("ai-setup-cancel", ButtonVariant::Secondary, ButtonSize::Medium)
                                            .with_label(cancel)
                                            .on_click(on_shell(shell, cancel_model_download))
                                            .render(window),
                                        qui::AccessibleRole::Button, cancel));
    } else {
        // Going through dismiss_ai_setup makes this a refusal of what was waiting, which the cross
        // in the header is not.
        const QString later = q(tr("Non ora"));
        std::move(row)
            .child(accessible(Button("ai-setup-later", ButtonVariant::Secondary, ButtonSize::Medium)
                                  .with_label(later)
                                  .on_click(on_shell(shell, dismiss_ai_setup))
                                  .render(window),
                              qui::AccessibleRole::Button, later))
            .child(model_download_button("ai-setup-download", shell, options, window));
    }
    // The outer column exists for the 8 units of padding above the buttons, added to the sheet's
    // own gap of 16.
    return qui::into_element(qui::div().flex().flex_col().pt(8).child(std::move(row)));
}

}  // namespace

// The text is drawn as given, so callers translate it and fill in its arguments first. The icon
// sits 2 units lower than the row's top to line up with the first line of a text that may wrap
// onto several.
qui::AnyElement setup_feature_row(std::string_view icon_name, const std::string& text) {
    const Theme& theme = current_theme();
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .items_start()
                                 .gap(10)
                                 .child(qui::div().pt(2).text_color(theme.text_muted).child(icon(icon_name, 14, theme.text_muted)))
                                 .child(qui::text(q(text))
                                            .flex_1()
                                            .min_w(0)
                                            .text_size(13)
                                            .text_color(theme.text_secondary)));
}

// Forgets the waiting requests before closing, so a model installed later finds nothing left over
// from this sheet. It raises no cancel flag: the button that leads here is drawn only when no
// download is running.
void dismiss_ai_setup(Shell& shell) {
    LocalModelState& model = shell.local_model_state();
    model.pending_summary.reset();
    model.pending_todo.reset();
    shell.close_sheet();
}

// Children are added in the order they appear on screen, so moving one of the conditional steps
// below moves its block in the sheet.
qui::AnyElement render_ai_setup_sheet(Shell& shell, ModelInstallOptions& options, qui::Window& window) {
    const Theme& theme = current_theme();
    const LocalModelState& model = shell.local_model_state();
    const ModelInstallStatus& status = model.install_status;
    qui::Div column = qui::div()
                          .id("ai-setup")
                          .flex()
                          .flex_col()
                          .gap(16)
                          .p(24)
                          .child(header(shell, window))
                          .child(facts_card(model));
    // The progress element comes back null unless a download or a check is running; testing it
    // here keeps an empty child, and the gap around it, out of the column.
    if (auto progress = model_download_progress(model)) std::move(column).child(std::move(progress));
    // The stored failure text is translated here, at drawing time, so it follows the language in
    // use. A damaged file gets the fixed advice to delete and download again in place of the
    // stored text.
    if (const auto* failed = std::get_if<install_status::Failed>(&status))
        std::move(column).child(qui::text(q(failed->damaged_file ? damaged_model_text() : tr_error(failed->text)))
                                    .id("ai-setup-error")
                                    .text_size(13)
                                    .text_color(theme.danger));
    // Uses the same test as the button row, so the hint and the cancel button come and go
    // together.
    if (downloading(status))
        std::move(column).child(qui::text(q(tr("Puoi chiudere questa finestra: il download continua e il riassunto "
                                               "compare appena il modello è pronto.")))
                                    .text_size(12)
                                    .text_color(theme.text_muted));
    return qui::into_element(std::move(column).child(button_row(shell, options, window)));
}

}  // namespace quillery
