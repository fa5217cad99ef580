// The Updates page: the installed version and channel with the check button
// and what the updater is doing, the two update settings and the last check,
// and where updates come from.
#include "i18n/dates.h"
#include "i18n/translator.h"
#include "qui/image.h"
#include "settings/brand_mark.h"
#include "settings/settings_pages.h"
#include "settings/settings_picker.h"
#include "settings/value_row.h"
#include "theme/theme.h"
#include "ui/page_blocks.h"
#include "updates/update_build_config.h"
#include "updates/update_phase.h"

namespace quillery {

namespace {

// Any value other than beta reads as the stable channel. The result is already translated.
QString channel_name(UpdatesChannel channel) { return tr_q(channel == UpdatesChannel::beta ? "Beta" : "Stabile"); }

// The first of: a running check (nothing), an offer, an error, no feed, a completed check.
qui::AnyElement update_status_block(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const Shell& shell = context.shell;
    // The result of an earlier check would look current while a new one runs; the check button's
    // label reports the progress meanwhile.
    if (shell.update_check_in_progress()) return nullptr;
    // An offer outranks an error text, so a known update can still be installed when a later step
    // left a message. The label and the disabled state of the button both come from the install
    // phase: during a download it cannot be pressed again.
    if (shell.update_offer()) {
        const AvailableUpdate& offer = *shell.update_offer();
        qui::Div block = qui::div().flex().flex_col().gap(6).child(
            qui::div()
                .flex()
                .flex_row()
                .items_center()
                .gap(12)
                .child(qui::text(QString::fromStdString(tr_args("Disponibile la versione %@", {offer.version})))
                           .flex_1()
                           .min_w(0)
                           .font_weight(480)
                           .text_color(theme.text))
                .child(settings_button(context, "update-install", QString::fromStdString(update_action_label(shell.update_install_phase())),
                                       ButtonVariant::Primary, ButtonSize::Medium, std::nullopt,
                                       shell.update_install_phase().downloading() != nullptr,
                                       [](Shell& s) { s.install_update(); })));
        if (!offer.notes.empty())
            std::move(block).child(
                qui::text(QString::fromStdString(offer.notes)).text_size(13).text_color(theme.text_secondary));
        return qui::into_element(std::move(block));
    }
    // Comes before the test for a configured feed, so an error message is not hidden by the
    // general notice. The text is shown as the shell gives it.
    if (shell.update_status_text())
        return status_line("exclamationmark.circle", QString::fromStdString(*shell.update_status_text()), theme.danger);
    if (!shell.updates_configured())
        return status_line("info.circle", tr_q("Il server degli aggiornamenti non è ancora configurato in questa versione."),
                           theme.text_secondary);
    // At this point there is no running check, no offer and no error, and a feed is configured; a
    // recorded check time is then enough to say that the version is the latest.
    if (shell.update_checked_time()) return status_line("checkmark.circle.fill", tr_q("Hai l'ultima versione."), theme.success);
    // Configured but not yet checked: nothing is known, so nothing is claimed.
    return nullptr;
}

// Puts the mark, version, channel and check button in one row and the updater's state below it.
// The channel comes from the preference, so it changes with the picker in options_section, even
// before another check has run.
qui::AnyElement status_card(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const Shell& shell = context.shell;
    const bool configured = shell.updates_configured();
    qui::Div heading = qui::div().flex().flex_row().items_center().gap(16);
    // Without a usable mark the row simply starts with the version text. As the heading is filled
    // further afterwards, the moved call must leave it usable.
    if (const QImage& mark = brand_mark(56); !mark.isNull()) std::move(heading).child(qui::image(mark).size(56).flex_shrink_0());
    std::move(heading)
        .child(qui::div()
                   .flex()
                   .flex_col()
                   .flex_1()
                   .min_w(0)
                   .gap(2)
                   .child(qui::text(QString::fromStdString(tr_args("Quillery %@", {std::string(program_version())})))
                              .text_size(19)
                              .font_weight(560)
                              .text_color(theme.text))
                   .child(qui::text(QString::fromStdString(
                                        tr_args("Canale %@", {channel_name(shell.user_preferences().updates_channel).toStdString()})))
                              .text_size(13)
                              .text_color(theme.text_muted)))
        .child(settings_button(context, "update-check",
                               tr_q(shell.update_check_in_progress() ? "Controllo in corso…" : "Controlla ora"),
                               ButtonVariant::Secondary, ButtonSize::Medium, std::nullopt,
                               !configured || shell.update_check_in_progress(), [](Shell& s) { s.check_for_updates(true); }));
    qui::Div box = card(24, 16).flex().flex_col().gap(16).child(std::move(heading));
    // The block may be null, as during a check or before the first one.
    box.add_child(update_status_block(context));
    return qui::into_element(std::move(box));
}

// Both settings are disabled while no feed is configured, but keep showing the stored choice.
// toggle_row and picker_row receive the Italian source texts, while value_row shows its title as
// given and therefore needs it translated here.
qui::AnyElement options_section(const SettingsContext& context) {
    const Shell& shell = context.shell;
    const Preferences& p = shell.user_preferences();
    const bool unconfigured = !shell.updates_configured();
    std::vector<qui::AnyElement> rows;
    rows.push_back(toggle_row(context, "update-auto", "Controlla automaticamente",
                              "Una volta al giorno. Quando c'è una versione nuova compare un avviso in fondo alla barra "
                              "laterale.",
                              std::nullopt, p.updates_automatic, unconfigured,
                              [](Shell& s, bool on, qui::Window&) { s.set_updates_automatic(on); }));
    rows.push_back(picker_row<UpdatesChannel>(
        context, "update-channel", "Canale", "Beta riceve prima le novità, ma può avere qualche difetto.",
        p.updates_channel,
        {{UpdatesChannel::stable, channel_name(UpdatesChannel::stable)}, {UpdatesChannel::beta, channel_name(UpdatesChannel::beta)}},
        unconfigured, [](Shell& s, const UpdatesChannel& channel, qui::Window&) {
            // The channel is handed over as its numeric value, so reordering the enumerators would
            // change which channel the shell receives.
            s.set_updates_channel(static_cast<std::size_t>(channel));
        }));
    // relative_time works on Moment, so the time of the check is converted to that precision
    // first. Without a completed check the row reads "Mai".
    const QString last = shell.update_checked_time()
                             ? QString::fromStdString(relative_time(
                                   std::chrono::time_point_cast<Moment::duration>(*shell.update_checked_time())))
                             : tr_q("Mai");
    rows.push_back(value_row(context, "update-last-check", tr_q("Ultimo controllo"), last, false));
    return settings_section(tr_q("Opzioni"), std::nullopt, std::move(rows));
}

}  // namespace

// The closing note is fixed text and appears whatever the updater's state is.
SettingsBlocks render_updates_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(status_card(context));
    blocks.push_back(options_section(context));
    blocks.push_back(note_line("lock", tr_q("Gli aggiornamenti si scaricano solo dal sito ufficiale di Quillery.")));
    return blocks;
}

}  // namespace quillery
