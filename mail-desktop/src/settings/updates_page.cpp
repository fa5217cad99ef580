// The Updates page: the installed version and channel with the check button
// and what the updater is doing, the two update settings and the last check,
// and where updates come from.
#include "app/mail_app.h"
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
#include "app/update_checks.h"

namespace quillery {

namespace {

QString channel_name(UpdatesChannel channel) { return tr_q(channel == UpdatesChannel::beta ? "Beta" : "Stabile"); }

// The first of: a running check (nothing), an offer, an error, no feed, a completed check.
qui::AnyElement update_status_block(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const MailApp& app = *context.app;
    if (app.update_check_running) return nullptr;
    if (app.available_update) {
        const AvailableUpdate& offer = *app.available_update;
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
                .child(settings_button(context, "update-install", QString::fromStdString(update_action_label(app)),
                                       ButtonVariant::Primary, ButtonSize::Medium, std::nullopt,
                                       app.update_phase.downloading() != nullptr, install_update)));
        if (!offer.notes.empty())
            std::move(block).child(
                qui::text(QString::fromStdString(offer.notes)).text_size(13).text_color(theme.text_secondary));
        return qui::into_element(std::move(block));
    }
    if (app.update_status) return status_line("exclamationmark.circle", QString::fromStdString(*app.update_status), theme.danger);
    if (!updates_configured(app))
        return status_line("info.circle", tr_q("Il server degli aggiornamenti non è ancora configurato in questa versione."),
                           theme.text_secondary);
    if (app.update_checked_at) return status_line("checkmark.circle.fill", tr_q("Hai l'ultima versione."), theme.success);
    return nullptr;
}

qui::AnyElement status_card(const SettingsContext& context) {
    const Theme& theme = current_theme();
    const MailApp& app = *context.app;
    const bool configured = updates_configured(app);
    qui::Div heading = qui::div().flex().flex_row().items_center().gap(16);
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
                                        tr_args("Canale %@", {channel_name(app.preferences.updates_channel).toStdString()})))
                              .text_size(13)
                              .text_color(theme.text_muted)))
        .child(settings_button(context, "update-check",
                               tr_q(app.update_check_running ? "Controllo in corso…" : "Controlla ora"),
                               ButtonVariant::Secondary, ButtonSize::Medium, std::nullopt,
                               !configured || app.update_check_running, [](MailApp& a) { a.check_for_updates(true); }));
    qui::Div box = card(24, 16).flex().flex_col().gap(16).child(std::move(heading));
    box.add_child(update_status_block(context));
    return qui::into_element(std::move(box));
}

qui::AnyElement options_section(const SettingsContext& context) {
    const MailApp& app = *context.app;
    const bool unconfigured = !updates_configured(app);
    std::vector<qui::AnyElement> rows;
    rows.push_back(toggle_row(context, "update-auto", "Controlla automaticamente",
                              "Una volta al giorno. Quando c'è una versione nuova compare un avviso in fondo alla barra "
                              "laterale.",
                              std::nullopt, app.preferences.updates_automatic, unconfigured,
                              [](MailApp& a, bool on, qui::Window&) { a.set_updates_automatic(on); }));
    rows.push_back(picker_row<UpdatesChannel>(
        context, "update-channel", "Canale", "Beta riceve prima le novità, ma può avere qualche difetto.",
        app.preferences.updates_channel,
        {{UpdatesChannel::stable, channel_name(UpdatesChannel::stable)}, {UpdatesChannel::beta, channel_name(UpdatesChannel::beta)}},
        unconfigured, [](MailApp& a, const UpdatesChannel& channel, qui::Window&) {
            a.set_updates_channel(static_cast<std::size_t>(channel));
        }));
    const QString last = app.update_checked_at
                             ? QString::fromStdString(relative_time(
                                   std::chrono::time_point_cast<Moment::duration>(*app.update_checked_at)))
                             : tr_q("Mai");
    rows.push_back(value_row(context, "update-last-check", tr_q("Ultimo controllo"), last, false));
    return settings_section(tr_q("Opzioni"), std::nullopt, std::move(rows));
}

}  // namespace

SettingsBlocks render_updates_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(status_card(context));
    blocks.push_back(options_section(context));
    blocks.push_back(note_line("lock", tr_q("Gli aggiornamenti si scaricano solo dal sito ufficiale di Quillery.")));
    return blocks;
}

}  // namespace quillery
