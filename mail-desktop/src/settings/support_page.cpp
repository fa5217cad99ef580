// The Support page: a ready support request, the contacts, the diagnostics
// with a copy of them, the data folder and the sender-icon cache.
#include "i18n/language.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/image.h"
#include "sender_icons/favicons.h"
#include "settings/brand_mark.h"
#include "settings/settings_pages.h"
#include "settings/support_diagnostics.h"
#include "settings/value_row.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icon_tile.h"
#include "ui/page_blocks.h"
#include "updates/update_build_config.h"

namespace quillery {

namespace {

// With at least one account the request opens in the app's own composer; with none it could not be
// sent from here, so it goes to the system's mail program as a mailto: link. Only the link needs
// subject and body percent-encoded, since a raw "&" or line break would break the URL apart.
void open_support_mail(Shell& shell, const std::string& subject, const std::string& body) {
    if (!shell.snapshot().accounts.empty()) {
        ComposerRequest request;
        request.to = std::string(kSupportAddress);
        request.subject = subject;
        request.body = body;
        shell.open_composer_window(request);
        return;
    }
    const std::string url = "mailto:" + std::string(kSupportAddress) + "?subject=" + percent_encode(subject) +
                            "&body=" + percent_encode(body);
    // The hook may be unset, and then the click has no effect.
    if (shell.desktop_hooks().open_mail_link) shell.desktop_hooks().open_mail_link(url);
}

// The greeting and the headings follow the interface language, while the diagnostics put in place
// of %@ stay untranslated. The text is built at the click, so it describes the state at that
// moment.
void write_to_support(Shell& shell) {
    const std::string body = tr_args(
        "Buongiorno,\n\n[descrivi qui il problema]\n\n\n— Informazioni tecniche —\n%@", {diagnostics_text(shell)});
    open_support_mail(shell, tr("Assistenza Quillery"), body);
}

// The key has to equal the one diagnostics_section compares with, or the button would not show its
// check mark. mark_copied also does the redraw.
void copy_diagnostics(Shell& shell, SettingsState& settings) {
    copy_plain_text(QString::fromStdString(diagnostics_text(shell)));
    mark_copied(settings, shell, "support-diagnostics");
}

// The flag is set before the redraw, so the very next rendering already shows the button as
// "Svuotata" and disabled.
void clear_site_icons(Shell& shell, SettingsState& settings) {
    sender_icons::clear_favicon_cache();
    settings.site_icons_cleared = true;
    shell.redraw();
}

// The text column may shrink below its natural width (min_w 0) while the buttons may not, so a
// narrow window wraps or squeezes the words and leaves the buttons whole. write_to_support needs
// only the shell and is passed as it is; handlers that also change the settings state go through
// with_settings.
qui::AnyElement help_card(const SettingsContext& context) {
    const Theme& theme = current_theme();
    return qui::into_element(
        card(24, 16)
            .flex()
            .flex_row()
            .items_center()
            .gap(16)
            .child(icon_tile("questionmark.bubble", 40))
            .child(qui::div()
                       .flex()
                       .flex_col()
                       .flex_1()
                       .min_w(0)
                       .gap(4)
                       .child(qui::text(tr_q("Serve aiuto?")).text_size(15).font_weight(560).text_color(theme.text))
                       .child(qui::text(tr_q("Scrivici: ti risponde il team di Quillery."))
                                  .text_size(13)
                                  .text_color(theme.text_secondary)))
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .flex_shrink_0()
                       .gap(8)
                       .child(settings_button(context, "support-write", tr_q("Scrivi al supporto"), ButtonVariant::Primary,
                                            ButtonSize::Medium, "envelope", false, write_to_support))
                       .child(settings_button(context, "support-site", tr_q("Sito Quillery"), ButtonVariant::Secondary,
                                            ButtonSize::Medium, std::nullopt, false, [](Shell& shell) {
                                                open_web_page(shell, std::string(kProductSite));
                                            }))));
}

// Only the email row gets a copy button. The site row shows the shortened address, whereas the
// button in help_card opens the full one.
qui::AnyElement contacts_section(const SettingsContext& context) {
    std::vector<qui::AnyElement> rows;
    rows.push_back(value_row(context, "support-email", tr_q("Email"), q(kSupportAddress), true));
    rows.push_back(value_row(context, "support-site-value", tr_q("Sito"), q(site_display_text(kProductSite)), false));
    return settings_section(tr_q("Contatti"), std::nullopt, std::move(rows));
}

// One name for each account in snapshot order, without merging: two mailboxes at the same provider
// list its name twice.
QString provider_list(const Shell& shell) {
    if (shell.snapshot().accounts.empty()) return tr_q("Nessuna");
    std::string names;
    for (const Account& account : shell.snapshot().accounts) {
        if (!names.empty()) names += ", ";
        names += provider_display_name(account.provider);
    }
    return q(names);
}

// The rows are a short summary for reading. The copy button takes the longer report of
// diagnostics_text instead, so a fact added to the rows does not reach the copied text by itself.
qui::AnyElement diagnostics_section(const SettingsContext& context) {
    // Compared with the single copied_key shared with the value rows, so copying any of those
    // takes the check mark away from this button.
    const bool copied = context.settings.copied_key == "support-diagnostics";
    std::vector<qui::AnyElement> rows;
    rows.push_back(value_row(context, "diag-version", tr_q("Versione"), q(program_version()), false));
    rows.push_back(value_row(context, "diag-os", q(platform_name()), q(operating_system_description()), false));
    rows.push_back(value_row(context, "diag-accounts", tr_q("Caselle"), provider_list(context.shell), false));
    rows.push_back(value_row(context, "diag-ai", tr_q("AI locale"), tr_q("Non disponibile"), false));
    rows.push_back(settings_row(tr_q("Copia tutto"), std::nullopt, std::nullopt,
                                settings_button(context, "support-copy", tr_q(copied ? "Copiato" : "Copia"),
                                              ButtonVariant::Secondary, ButtonSize::Small,
                                              copied ? "checkmark" : "doc.on.doc", false,
                                              with_settings(context, copy_diagnostics))));
    return settings_section(tr_q("Informazioni per la diagnosi"),
                            tr_q("Vengono aggiunte da sole quando scrivi al supporto. Non contengono password né email."),
                            std::move(rows));
}

qui::AnyElement data_section(const SettingsContext& context) {
    const Shell& shell = context.shell;
    // Measured on disk at each rendering, so the figure follows the archive's growth with the next
    // redraw.
    const std::uint64_t size = archive_size(shell.data_paths().database_path);
    std::optional<QString> archive_description;
    // A size of 0 means that none of the database files could be measured or that they are empty;
    // the row then appears without a description. The language is resolved first because
    // archive_size_text compares concrete codes such as "en" to choose the decimal sign.
    if (size > 0)
        archive_description = QString::fromStdString(
            tr_args("Occupa %@. Contiene la copia locale dei messaggi.",
                    {archive_size_text(size, resolve_language(shell.user_preferences().language))}));
    const bool cleared = context.settings.site_icons_cleared;
    std::vector<qui::AnyElement> rows;
    rows.push_back(settings_row(
        tr_q("Archivio della posta"), archive_description, std::nullopt,
        settings_button(context, "support-reveal", tr_q("Mostra nel gestore file"), ButtonVariant::Secondary,
                      ButtonSize::Small, std::nullopt, false, [](Shell& s) {
                          // Opens the data folder, not the database file itself, and does nothing
                          // when the hook is unset.
                          if (s.desktop_hooks().reveal_folder) s.desktop_hooks().reveal_folder(s.data_paths().data_dir);
                      })));
    rows.push_back(settings_row(tr_q("Icone dei siti"),
                                tr_q("Se un'icona è sbagliata o vecchia, svuotale: si riscaricano da sole."),
                                std::nullopt,
                                settings_button(context, "support-clear-icons", tr_q(cleared ? "Svuotata" : "Svuota"),
                                              ButtonVariant::Secondary, ButtonSize::Small, std::nullopt, cleared,
                                              with_settings(context, clear_site_icons))));
    return settings_section(tr_q("Dati sul computer"), std::nullopt, std::move(rows));
}

qui::AnyElement footer() {
    qui::Div row = qui::div().flex().flex_row().items_center().justify_center().gap(8);
    // A null mark is left out and the text stands alone in the row. The result of child is dropped
    // and the row used again below, so this relies on child changing the row in place despite the
    // move.
    if (const QImage& mark = brand_mark(18); !mark.isNull()) std::move(row).child(qui::image(mark).size(18).flex_shrink_0());
    return qui::into_element(std::move(row).child(
        qui::text(QString::fromStdString(tr_args("Quillery %@ per %@: la posta resta sul tuo computer.",
                                                 {std::string(program_version()), std::string(platform_name())})))
            .text_size(12)
            .text_color(current_theme().text_muted)));
}

}  // namespace

// The order of the calls is the order on the page. The blocks hold what was read during this
// rendering, so each change of state has to be followed by a redraw to show.
SettingsBlocks render_support_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(help_card(context));
    blocks.push_back(contacts_section(context));
    blocks.push_back(diagnostics_section(context));
    blocks.push_back(data_section(context));
    blocks.push_back(footer());
    return blocks;
}

}  // namespace quillery
