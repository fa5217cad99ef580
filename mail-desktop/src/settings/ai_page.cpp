// The "AI locale" page: the local model's install state with download,
// cancel and delete, the switch of every AI feature, the features list and
// the preferences that shape how the model writes.
#include "ai_model/model_card.h"
#include "ai_model/model_install.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "settings/settings_pages.h"
#include "settings/settings_picker.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/icon_tile.h"
#include "input/text_field.h"

namespace quillery {

namespace {

// The six states the page tells apart, in the order it lists them.
enum class PageState { NotDownloaded, Downloading, Verifying, Ready, Loading, Failed };

// Maps by the position of the active alternative, so the numbers here must follow the order in
// which ModelInstallStatus lists its alternatives. Reordering them would still compile and show
// the wrong state. Index 0, and an index without a case, counts as not downloaded.
PageState page_state(const ModelInstallStatus& status) {
    switch (status.index()) {
        case 1: return PageState::Downloading;
        case 2: return PageState::Verifying;
        case 3: return PageState::Ready;
        case 4: return PageState::Loading;
        case 5: return PageState::Failed;
        default: return PageState::NotDownloaded;
    }
}

// std::get throws std::bad_variant_access when another alternative is active, so this may be
// called only once the state is known to be Failed, as both callers check.
QString failure_text(const ModelInstallStatus& status) {
    return q(tr_error(std::get<install_status::Failed>(status).text));
}

// The state must have been derived from this same model, since the Failed branch reads the failure
// out of its status. Verifying shares the download's sentence and Loading shares the one for
// Ready, so six states give four kinds of text.
QString header_description(const LocalModelState& model, PageState state) {
    const ModelInstallStatus& status = model.install_status;
    switch (state) {
        case PageState::NotDownloaded:
            return q(tr_args("Scarica il modello (%@) per usare l'AI: funziona interamente su questo computer.",
                             {model_size_text(model)}));
        case PageState::Downloading:
        case PageState::Verifying: return tr_q("Download del modello in corso");
        case PageState::Ready:
        case PageState::Loading: return tr_q("Il modello è sul computer e funziona anche senza connessione.");
        case PageState::Failed:
            // A damaged file gets its own explanation here; the failure's own text then still
            // appears in model_card, under the buttons.
            if (model_file_damaged(status)) return q(damaged_model_text());
            return failure_text(status);
    }
    // Reached only by a value outside the enumerators, since each case above returns.
    return {};
}

// Groups the states as header_description does, so badge and sentence agree: Verifying still reads
// as a download, and Loading already as ready. Failed leaves the switch for the warning badge at
// the end, which also gives the function a value on every path.
qui::Div state_badge(PageState state) {
    switch (state) {
        case PageState::NotDownloaded: return status_badge(tr_q("Da scaricare"), Tone::Neutral);
        case PageState::Downloading:
        case PageState::Verifying: return status_badge(tr_q("In download"), Tone::Accent);
        case PageState::Ready:
        case PageState::Loading: return status_badge(tr_q("Pronta"), Tone::Success, "circle.fill");
        case PageState::Failed: break;
    }
    return status_badge(tr_q("Non disponibile"), Tone::Warning);
}

// Shown whatever the AI switch says. Unlike the features and writing sections it is not wrapped in
// disabled_overlay, because it holds the switch that turns AI back on.
qui::AnyElement overview_section(const SettingsContext& context, PageState state) {
    std::vector<qui::AnyElement> rows;
    rows.push_back(settings_row(tr_q("AI locale"), header_description(context.shell.local_model_state(), state), "cpu",
                                qui::into_element(state_badge(state).id("ai-model-badge"))));
    // The switch shows the stored preference and its callback writes through the Shell it is
    // handed, so this function keeps no state of its own. Row helpers such as toggle_row are given
    // the source text, while settings_row gets text already passed through tr_q.
    rows.push_back(toggle_row(context, "ai-enabled", "Usa le funzioni AI",
                              "Spegnendo, spariscono tutti i pulsanti AI dell'app.", std::nullopt,
                              context.shell.user_preferences().ai_enabled, false,
                              [](Shell& s, bool on, qui::Window&) { s.set_ai_enabled(on); }));
    return settings_section(std::nullopt, std::nullopt, std::move(rows));
}

// The closure holds its own copy of views and no reference to context, which is only borrowed for
// this call. The click goes to on_model_delete_clicked with the install and reader views, not
// straight to the Shell.
qui::AnyElement delete_button(const SettingsContext& context, bool disabled) {
    return settings_button(context, "ai-model-delete", tr_q("Elimina modello"), ButtonVariant::Secondary,
                           ButtonSize::Small, "trash", disabled, [views = context.views](Shell& shell) { on_model_delete_clicked(views.model_install, shell, views.reader); });
}

// A damaged file can be removed alone, or removed and fetched again.
qui::AnyElement damaged_file_buttons(const SettingsContext& context) {
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .flex_shrink_0()
                                 .items_center()
                                 .gap(8)
                                 .child(delete_button(context, false))
                                 .child(model_download_button("ai-model-download", context.shell, context.views.model_install, context.window)));
}

// Chooses the one action that fits the state: download when there is no model, cancel while it is
// being fetched or verified, delete once it is there. The branches reuse the id
// "ai-model-download", which stays unique because only one branch is built at a time.
qui::AnyElement card_button(const SettingsContext& context, PageState state) {
    switch (state) {
        case PageState::NotDownloaded: return model_download_button("ai-model-download", context.shell, context.views.model_install, context.window);
        case PageState::Failed:
            // Only a damaged file leaves something to delete, so it gets both buttons; another
            // failure offers the download again.
            if (model_file_damaged(context.shell.local_model_state().install_status))
                return damaged_file_buttons(context);
            return model_download_button("ai-model-download", context.shell, context.views.model_install, context.window);
        case PageState::Downloading:
        case PageState::Verifying:
            return settings_button(context, "ai-model-cancel", tr_q("Annulla download"), ButtonVariant::Secondary,
                                   ButtonSize::Medium, std::nullopt, false, cancel_model_download);
        case PageState::Ready:
        case PageState::Loading: break;
    }
    // Reached for Ready and Loading. While the model is loading the button stays visible but
    // disabled, so the layout does not change when loading ends.
    return delete_button(context, state == PageState::Loading);
}

// Builds the fixed row of icon, name, memory note and button first, then appends the parts that
// depend on the state: download progress and the failure text. The state passed in must match the
// model's current status, because the failure text is read from it.
qui::AnyElement model_card(const SettingsContext& context, PageState state) {
    const LocalModelState& model = context.shell.local_model_state();
    const Theme& theme = current_theme();
    qui::Div content =
        qui::div()
            .id("ai-model-card")
            .flex()
            .flex_col()
            .p(16)
            .gap(12)
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(12)
                       .child(icon_tile("internaldrive", 30).flex_shrink_0())
                       .child(qui::div()
                                  .flex()
                                  .flex_col()
                                  .flex_1()
                                  .min_w(0)
                                  .gap(2)
                                  .child(model_name_line(model))
                                  .child(qui::text(q(model_memory_note(model)))
                                             .text_size(13)
                                             .text_color(theme.text_secondary)))
                       .child(card_button(context, state)));
    // child() changes the builder in place: its result is dropped here and content is used again
    // below, so std::move does not end its life. Progress is added only when
    // model_download_progress returns an element.
    if (auto progress = model_download_progress(model)) std::move(content).child(std::move(progress));
    // This check is also what makes the call to failure_text valid. For a failure other than a
    // damaged file the same text appears in the overview row too.
    if (state == PageState::Failed)
        std::move(content).child(qui::text(failure_text(model.install_status))
                                     .id("ai-model-error")
                                     .text_size(13)
                                     .text_color(theme.danger));
    return settings_card(tr_q("Modello"),
                         tr_q("Si scarica solo quando lo chiedi, da Hugging Face, e ne viene verificata l'integrità "
                              "prima dell'uso."),
                         qui::into_element(std::move(content)));
}

// Takes source text and translates it itself, so callers must not pass strings that have already
// been through tr_q. A badge fills the place of a control, leaving the row nothing to switch.
qui::AnyElement coming_row(const char* title, const char* description, std::string icon) {
    return settings_row(tr_q(title), tr_q(description), std::move(icon),
                        qui::into_element(status_badge(tr_q("Prossimamente"), Tone::Neutral)));
}

// The composer's assistant is built, so its row carries no "coming" badge and
// the subtitle promises only what is still missing.
qui::AnyElement features_section(const SettingsContext& context) {
    const Preferences& p = context.shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    rows.push_back(toggle_row(context, "ai-summaries", "Riassunti", "Il pulsante «Riassumi» nei messaggi.",
                              "text.alignleft", p.ai_summaries, false,
                              [](Shell& s, bool on, qui::Window&) { s.set_ai_summaries(on); }));
    // The null element leaves the control's place empty: this feature has no switch of its own
    // here and follows the AI switch alone.
    rows.push_back(settings_row(tr_q("Bozze e riscrittura"),
                                tr_q("Risposte nel tuo stile, «Scrivi» e «Riscrivi» nella composizione."),
                                "square.and.pencil", nullptr));
    rows.push_back(coming_row("Domande sulla posta", "Il campo «Chiedi qualcosa sulla tua posta» nella Home.",
                              "bubble.left.and.text.bubble.right"));
    rows.push_back(coming_row("To-do automatici", "Dopo ogni sincronizzazione legge le email nuove e crea i to-do.",
                              "checklist"));
    // The overlay covers the whole section while AI is off. The rows are still built with their
    // stored values, so the user's choices are not lost when AI is switched off and on again.
    return disabled_overlay(
        settings_section(tr_q("Funzioni"),
                         tr_q("L'AI locale scrive i riassunti e ti aiuta a scrivere le email. Domande e to-do "
                              "automatici arriveranno con un aggiornamento."),
                         std::move(rows)),
        !p.ai_enabled);
}

// The text lives in context.settings.style_instructions, not in this block, so building the page
// again does not reset it. The box is at least 76 high and aligned to the start, so a short text
// sits at the top.
qui::AnyElement instructions_block(const SettingsContext& context) {
    const Theme& theme = current_theme();
    return qui::into_element(
        qui::div()
            .id("ai-instructions")
            .flex()
            .flex_col()
            .p(16)
            .gap(6)
            .child(qui::text(tr_q("Istruzioni personali"))
                       .id(std::string(kSettingsRowTitleId))
                       .font_weight(480)
                       .text_color(theme.text))
            .child(qui::text(tr_q("Regole che l'AI segue sempre quando scrive per te."))
                       .text_size(13)
                       .text_color(theme.text_secondary))
            .child(input_box(context.window, context.settings.style_instructions).min_h(76).py(8).items_start()));
}

qui::AnyElement writing_section(const SettingsContext& context) {
    const Preferences& p = context.shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    // The subtitle depends on whether the snapshot holds a style profile; without one it sends the
    // user to the page that link_row opens below. The switch can be changed in both cases.
    rows.push_back(toggle_row(context, "ai-use-style", "Imita il mio stile",
                              context.shell.snapshot().style_profile
                                  ? "Saluti, chiusure, tu o Lei: come scrivi tu a ogni persona."
                                  : "Non ha ancora studiato le tue email inviate: fallo da Stile di scrittura.",
                              std::nullopt, p.ai_use_style, false,
                              [](Shell& s, bool on, qui::Window&) { s.set_ai_use_style(on); }));
    // The setter takes the enumerator's number, so the values of AiLength must stay in step with
    // what set_ai_length expects. The creativity picker below depends on its own enum in the same
    // way.
    rows.push_back(picker_row<AiLength>(
        context, "ai-length", "Lunghezza dei testi", nullptr, p.ai_length,
        {{AiLength::short_, tr_q("Brevi")}, {AiLength::balanced, tr_q("Normali")}, {AiLength::detailed, tr_q("Dettagliate")}},
        false, [](Shell& s, const AiLength& v, qui::Window&) { s.set_ai_length(static_cast<std::size_t>(v)); }));
    // The picker knows two keys, empty for the language of the received email and "app" for the
    // app's own. A stored value that is not empty is shown as "app", so the picker has a matching
    // choice even for other text.
    rows.push_back(picker_row<std::string>(
        context, "ai-language", "Lingua delle risposte", nullptr, p.ai_language.empty() ? "" : "app",
        {{"", tr_q("Come l'email ricevuta")}, {"app", tr_q("Sempre nella lingua dell'app")}}, false,
        [](Shell& s, const std::string& v, qui::Window&) { s.set_ai_language(v); }));
    rows.push_back(picker_row<AiCreativity>(
        context, "ai-creativity", "Creatività", "Precisa resta vicina alle tue parole, Creativa varia di più.",
        p.ai_creativity,
        {{AiCreativity::precise, tr_q("Precisa")}, {AiCreativity::balanced, tr_q("Equilibrata")},
         {AiCreativity::creative, tr_q("Creativa")}},
        false, [](Shell& s, const AiCreativity& v, qui::Window&) { s.set_ai_creativity(static_cast<std::size_t>(v)); }));
    rows.push_back(instructions_block(context));
    rows.push_back(link_row(context, "ai-link-style", "Stile di scrittura",
                            "Analizza le email inviate e guarda cosa ha imparato", "text.quote",
                            [](Shell& s, qui::Window&) { s.navigate(Section::of(Section::Kind::Style)); }));
    // The overlay takes in the link to the writing style page as well, as that row is part of the
    // same section.
    return disabled_overlay(settings_section(tr_q("Come scrive"), std::nullopt, std::move(rows)), !p.ai_enabled);
}

}  // namespace

// The state is worked out once and handed to both the overview and the card, so they cannot
// disagree within one rendering.
SettingsBlocks render_ai_settings(const SettingsContext& context) {
    const PageState state = page_state(context.shell.local_model_state().install_status);
    SettingsBlocks blocks;
    blocks.push_back(overview_section(context, state));
    // With AI off the model card is left out altogether, while the two sections after it stay on
    // the page under their overlay. The overview above still tells the model's state.
    if (context.shell.user_preferences().ai_enabled) blocks.push_back(model_card(context, state));
    blocks.push_back(features_section(context));
    blocks.push_back(writing_section(context));
    blocks.push_back(note_line("lock", tr_q("Quillery non usa AI nel cloud: nessun testo viene inviato a servizi esterni.")));
    return blocks;
}

}  // namespace quillery
