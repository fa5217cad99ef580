/*
 * Turns the install status and the model's spec into the texts, figures and elements that show
 * them. The progress bar first reduces the status to a fraction and a text, and the download
 * button picks its label from the same status, so bar and button agree within a render. Nothing
 * here changes the state: a click on the button hands over to request_model_download. The
 * functions that read the spec need it to be set.
 */
#include "ai_model/model_card.h"

#include "ai_model/byte_size.h"
#include "ai_model/model_install.h"
#include "ui/accessible.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "shell/shell.h"
#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillery {

namespace {

// The fraction is raw and may lie outside what the bar can show; model_download_progress clamps
// it. The text is already translated.
struct ProgressFigures {
    float fraction = 0;
    std::string text;
};

// An empty result means there is no bar to draw. With 1'200'000'000 of 2'400'000'000 bytes in
// Italian it gives about 0.5 and "1,2 GB di 2,4 GB".
std::optional<ProgressFigures> progress_figures(const ModelInstallStatus& status) {
    if (const auto* downloading = std::get_if<install_status::Downloading>(&status)) {
        // A total of zero would divide by zero; raised to 1, it gives a fraction of 0 when nothing
        // has arrived yet.
        const float total = std::max(static_cast<float>(downloading->total), 1.0f);
        const std::string language = current_language();
        return ProgressFigures{static_cast<float>(downloading->downloaded) / total,
                               tr_args("%@ di %@", {format_byte_size(downloading->downloaded, language),
                                                    format_byte_size(downloading->total, language)})};
    }
    // All bytes are in by now, so the bar stays full while the text changes.
    if (std::holds_alternative<install_status::Verifying>(status))
        return ProgressFigures{1, tr("Controllo l'integrità del file…")};
    return std::nullopt;
}

// Returns the untranslated source string; the caller passes it through tr.
const char* download_label(const ModelInstallStatus& status) {
    // Must come before the Failed test: a damaged file is also a Failed status and would otherwise
    // be labelled as a plain retry.
    if (model_file_damaged(status)) return "Elimina e scarica di nuovo";
    if (std::holds_alternative<install_status::Failed>(status)) return "Riprova";
    // Without bytes kept from an earlier attempt there is nothing to resume, and the plain label
    // below applies.
    if (const auto* absent = std::get_if<install_status::NotInstalled>(&status); absent && absent->partial_bytes > 0)
        return "Riprendi il download";
    return "Scarica modello";
}

}  // namespace

bool model_file_damaged(const ModelInstallStatus& status) {
    const auto* failed = std::get_if<install_status::Failed>(&status);
    return failed && failed->damaged_file;
}

std::string damaged_model_text() {
    return tr("Il file del modello è danneggiato: eliminalo e scaricalo di nuovo.");
}

std::string model_size_text(const LocalModelState& model) {
    return format_byte_size(model.spec->size_bytes, current_language());
}

// Rounds up so the note does not understate the need: 4.0 stays 4, while 4.1 becomes 5.
std::uint32_t model_memory_figure(float memory_gb) {
    const double rounded = std::ceil(static_cast<double>(memory_gb));
    // Written as a negation so that NaN, for which every comparison is false, also ends here with
    // zero and negative values.
    if (!(rounded > 0)) return 0;
    constexpr double kMax = std::numeric_limits<std::uint32_t>::max();
    // Converting a double beyond the range of uint32_t is undefined behaviour, so large values and
    // infinity are capped before the cast.
    return rounded >= kMax ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(rounded);
}

std::string model_memory_note(const LocalModelState& model) {
    return tr_args("Funziona sul processore: su computer meno recenti un riassunto può richiedere fino a un minuto. "
                   "Mentre lavora occupa circa %@ GB di memoria.",
                   {std::to_string(model_memory_figure(model.spec->memory_gb))});
}

// The label is fixed when the button is drawn, but what a click does is decided by
// request_model_download from the status at that moment.
qui::AnyElement model_download_button(std::string id, Shell& shell, ModelInstallOptions& options, qui::Window& window) {
    const QString label = q(tr(download_label(shell.local_model_state().install_status)));
    return accessible(Button(std::move(id), ButtonVariant::Primary, ButtonSize::Medium)
                          .with_icon("arrow.down.circle")
                          .with_label(label)
                          .on_click([ref = view_ref(shell, options)](const qui::ClickEvent&, qui::Window&) {
                              ref([](Shell& self, ModelInstallOptions& held) { request_model_download(held, self); });
                          })
                          .render(window),
                      qui::AccessibleRole::Button, label);
}

qui::AnyElement model_download_progress(const LocalModelState& model) {
    const auto figures = progress_figures(model.install_status);
    // Callers test the returned element before adding it, so null stands for "nothing to show".
    if (!figures) return nullptr;
    const Theme& theme = current_theme();
    // The track is white at 8% opacity on a dark theme; on a light one it is the ink colour with
    // its own alpha scaled to 8%.
    qui::Hsla track = theme.dark ? qui::hsla(0, 0, 1, 0.08f) : theme.ink;
    if (!theme.dark) track.a *= 0.08f;
    // At least 2% is filled, so a download that has just begun shows a sliver: a fraction of 0.005
    // is drawn as 2%. The upper bound keeps the fill inside the track if more bytes arrive than
    // the total announced.
    const double fill = std::clamp(static_cast<double>(figures->fraction), 0.02, 1.0);
    return qui::into_element(
        qui::div()
            .id("model-download-progress")
            .flex()
            .flex_col()
            .gap(6)
            .child(qui::div().id("model-download-track").w_full().h(6).rounded(9999).bg(track).child(
                qui::div().id("model-download-fill").h_full().w(qui::pct(fill * 100)).rounded(9999).bg(theme.accent)))
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .gap(8)
                       .text_size(12)
                       .text_color(theme.text_muted)
                       .child(qui::text(q(tr("Download del modello in corso"))).flex_1().min_w(0))
                       .child(qui::text(q(figures->text)))));
}

// The size goes through model_size_text, so it reads the same here as in the setup sheet.
qui::AnyElement model_name_line(const LocalModelState& model) {
    const Theme& theme = current_theme();
    const ModelSpec& spec = *model.spec;
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(8)
            .child(qui::text(q(spec.display_name)).font_weight(480).text_color(theme.text))
            .child(qui::text(q(model_size_text(model) + " · " + spec.license_name))
                       .text_size(13)
                       .text_color(theme.text_muted)));
}

}  // namespace quillery
