// The add-account sheet: a searchable list of providers in four groups,
// then the form of the chosen provider with its connect button.
#include "accounts/account_field.h"
#include "accounts/account_form.h"
#include "accounts/account_saving.h"
#include "accounts/account_sheets.h"
#include "accounts/account_widgets.h"
#include "accounts/new_account_checks.h"
#include "accounts/provider_table.h"
#include "ui/accessible.h"
#include "assets/embedded_assets.h"
#include "i18n/qt_text.h"
#include "qui/image.h"
#include "core/unicode.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "shell/shell.h"
#include "ui/button.h"
#include "ui/icon_tile.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "input/search_field.h"

#include <QColor>
#include <QPainter>
#include <QSvgRenderer>
#include <map>

namespace quillery {

namespace {

using FormInput = TextInputHandle AccountForm::*;

// The form's fields and the ids of their boxes.
constexpr std::array<std::pair<FormInput, const char*>, 10> kFieldIds{{
    {&AccountForm::email_input, "add-account-email"},
    {&AccountForm::password_input, "add-account-password"},
    {&AccountForm::sender_name_input, "add-account-sender-name"},
    {&AccountForm::display_name_input, "add-account-display-name"},
    {&AccountForm::icon_domain_input, "add-account-icon-site"},
    {&AccountForm::username_input, "add-account-username"},
    {&AccountForm::imap_host_input, "add-account-imap-host"},
    {&AccountForm::imap_port_input, "add-account-imap-port"},
    {&AccountForm::smtp_host_input, "add-account-smtp-host"},
    {&AccountForm::smtp_port_input, "add-account-smtp-port"},
}};

// Looks the member pointer up in the table by comparison. A member missing from kFieldIds gives an
// empty id, so a new field of this form needs an entry there; otherwise its box has no name by
// which reveal_add_field() could find it.
std::string field_id(FormInput input) {
    for (const auto& [member, id] : kFieldIds)
        if (member == input) return id;
    return {};
}

qui::Div field(qui::Window& window, const AccountForm& form, FormInput input, QString caption,
               std::optional<QString> hint = std::nullopt) {
    return account_field(window, field_id(input), std::move(caption), std::move(hint), form.*input);
}

qui::AnyElement labelled(qui::AnyElement element, const QString& name) {
    return accessible(std::move(element), qui::AccessibleRole::Button, name);
}

// The action is a plain function pointer, so it can be a function such as back_to_provider_list or
// a lambda without captures, as for the close button. The inner lambda borrows the outer one's
// captures, so ref has to run it before the click handler returns.
qui::AnyElement icon_button(Shell& shell, AccountForm& form, const char* id, const char* icon_name,
                            const char* name, void (*action)(AccountForm&, Shell&), qui::Window& window) {
    IconButton button{[ref = view_ref(shell, form), action](const qui::ClickEvent&, qui::Window&) {
                          ref([&](Shell& self, AccountForm& f) { action(f, self); });
                      },
                      std::nullopt, icon_name, id, 30, 14};
    return labelled(button.render(window), t(name));
}

qui::Hsla badge_color(const ProviderBadge& badge) {
    const Theme& theme = current_theme();
    if (!badge.rgb) return theme.text;
    qui::Hsla colour = srgb_to_hsla(*badge.rgb);
    if (theme.dark && colour.l < 0.4f) colour.l = 0.62f;
    return colour;
}

// The logo drawing with its brand colour replaced by the colour it is shown in.
QImage logo_picture(const ProviderBadge& badge) {
    // The key holds the shown colour as well as the asset, so a theme change that alters the
    // colour draws a new picture instead of returning one in the old colour. Entries stay until
    // the program ends. The map has no lock, so the function must be called from one thread.
    static std::map<std::pair<std::string, QString>, QImage> cache;
    const QString shown = QColor::fromHslF(badge_color(badge).h, badge_color(badge).s, badge_color(badge).l).name();
    auto key = std::make_pair(std::string(badge.asset), shown);
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    // Without an embedded drawing the text is empty, the renderer paints nothing, and the
    // transparent picture is cached like any other.
    const std::optional<std::string_view> svg = embedded_asset("sf/" + std::string(badge.asset) + ".svg");
    QString text = svg ? QString::fromUtf8(svg->data(), static_cast<qsizetype>(svg->size())) : QString();
    // Recolours by replacing text in the SVG: a brand colour of 0x336699 is searched for as
    // "#336699", in either letter case, and replaced by the shown colour. A drawing that writes
    // the colour another way, such as a name or rgb(), keeps it. Without a brand colour the
    // drawing is used as it is.
    if (badge.rgb) text.replace(QColor::fromRgb(static_cast<QRgb>(*badge.rgb)).name(), shown, Qt::CaseInsensitive);
    // 54 pixels is three times the 18 at which the badge shows the logo, which leaves detail for
    // scaled displays.
    QImage picture(54, 54, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QSvgRenderer renderer(text.toUtf8());
    QPainter painter(&picture);
    renderer.render(&painter);
    painter.end();
    return cache.emplace(std::move(key), picture).first->second;
}

// An icon tile is returned as it is, without the frame. The other kinds share the framed square of
// 36 and differ in the content: the logo picture, or the first letter of the provider's name when
// the badge is neither a tile nor a logo.
qui::AnyElement provider_badge_element(MailProvider provider) {
    const Theme& theme = current_theme();
    const ProviderBadge badge = provider_badge(provider);
    if (badge.kind == BadgeKind::IconTile) return qui::into_element(icon_tile(badge.asset, 36));
    qui::Div square = qui::div()
                          .size(36)
                          .flex_shrink_0()
                          .rounded(10.8)
                          .border(1)
                          .border_color(theme.border)
                          .bg(theme.surface)
                          .shadow({{theme.ink.alpha_mul(0.06f), 0, 1, 2, 0, false}})
                          .flex()
                          .items_center()
                          .justify_center();
    if (badge.kind == BadgeKind::Logo)
        return qui::into_element(std::move(square).child(qui::image(logo_picture(badge)).size(18)));
    const QString name = q(provider_display_name(provider));
    return qui::into_element(std::move(square).child(
        qui::text(name.left(1)).text_size(15.12).font_weight(560).text_color(theme.text_secondary)));
}

// The element id uses the untranslated provider name, so it does not change with the language, but
// two providers must not share a name. A basis of 269 with equal grow and shrink makes the two
// tiles of a row equally wide, and the spacer in provider_list() has to use the same numbers.
qui::AnyElement provider_tile(Shell& shell, AccountForm& form, MailProvider provider) {
    const Theme& theme = current_theme();
    const QString name = t(provider_display_name(provider));
    qui::Div tile = qui::div()
                        .id("provider-" + std::string(provider_display_name(provider)))
                        .flex()
                        .flex_row()
                        .items_center()
                        .gap(12)
                        .flex_basis(qui::px(269))
                        .flex_grow(1)
                        .flex_shrink(1)
                        .min_w(0)
                        .min_h(76)
                        .p(16)
                        .rounded(16)
                        .border(1)
                        .border_color(theme.border)
                        .bg(theme.surface)
                        .cursor_pointer()
                        .hover([colour = theme.border_strong](qui::StyleSetter& s) { s.border_color(colour); })
                        .on_click([ref = view_ref(shell, form), provider](const qui::ClickEvent&, qui::Window&) {
                            ref([&](Shell& self, AccountForm& f) { choose_provider(f, self, provider); });
                        })
                        .child(provider_badge_element(provider))
                        .child(qui::div().flex().flex_col().gap(2).flex_1().min_w(0)
                                   .child(qui::text(name).font_weight(480).text_color(theme.text))
                                   .child(qui::text(t(provider_description(provider)))
                                              .text_size(13)
                                              .text_color(theme.text_secondary)));
    tile.interactivity().role = qui::AccessibleRole::Button;
    tile.interactivity().accessible_name = name;
    return qui::into_element(std::move(tile));
}

// Above the scrolling list, so it stays in reach however far the list scrolls.
qui::Div provider_search_row(const AccountForm& form, qui::Window& window) {
    return qui::div().flex_shrink_0().px(24).pt(24).pb(12).child(
        search_field(window, "provider-search", form.provider_search_input, "cmd-k"));
}

// Draws the providers that match the search, two to a row under the heading of their group. With
// no match it offers the custom IMAP provider instead, so the user still has a way on.
qui::Div provider_list(Shell& shell, AccountForm& form, qui::Window& window) {
    const Theme& theme = current_theme();
    qui::Div column = qui::div().flex().flex_col().flex_shrink_0().px(24).pb(24).gap(12);
    const std::vector<MailProvider> found = filtered_providers(form);
    if (found.empty()) {
        const QString custom = t("Altro IMAP");
        return std::move(column)
            .child(qui::text(t("Nessun servizio trovato: scegli Altro IMAP e inserisci i server."))
                       .text_size(13)
                       .text_color(theme.text_secondary)
                       .py(24))
            .child(qui::div().flex().flex_row().child(labelled(
                Button("provider-custom", ButtonVariant::Secondary, ButtonSize::Medium)
                    .with_label(custom)
                    .with_icon("gearshape")
                    .on_click([ref = view_ref(shell, form)](const qui::ClickEvent&, qui::Window&) {
                        ref([](Shell& self, AccountForm& f) { choose_provider(f, self, MailProvider::custom); });
                    })
                    .render(window),
                custom)));
    }
    std::optional<std::string_view> group;
    std::vector<MailProvider> row;
    // Draws the collected tiles as one line and empties the row. It runs on a group change, when a
    // third tile arrives and once after the loop, so no tile is left out; the empty check covers
    // the first heading, before which nothing has been collected.
    auto emit_row = [&] {
        if (row.empty()) return;
        qui::Div line = qui::div().flex().flex_row().flex_shrink_0().gap(12);
        for (MailProvider provider : row) std::move(line).child(provider_tile(shell, form, provider));
        // A lone tile gets an invisible partner of the same basis, so it keeps half the width
        // instead of stretching over the whole line.
        if (row.size() == 1) std::move(line).child(qui::div().flex_basis(qui::px(269)).flex_grow(1).flex_shrink(1));
        // Later lines keep adding to column after this std::move, so the code counts on child()
        // changing the element in place.
        std::move(column).child(std::move(line));
        row.clear();
    };
    // group starts out empty, so the first provider opens a heading. Three providers of one group
    // go like this: the first follows the heading, the second joins it, the third finds two in the
    // row, sends them out and waits alone until the last emit_row(). Providers of a group must be
    // adjacent in the list, or their heading appears again.
    for (MailProvider provider : found) {
        if (provider_group(provider) != group) {
            emit_row();
            group = provider_group(provider);
            std::move(column).child(
                qui::text(t(*group)).flex_shrink_0().text_size(12).font_weight(480).text_color(theme.text_muted).pt(8));
        } else if (row.size() == 2) {
            emit_row();
        }
        row.push_back(provider);
    }
    emit_row();
    return column;
}

qui::Div preview_row(const AccountForm& form) {
    const Theme& theme = current_theme();
    const std::string email = form.email_input->text();
    const std::string shown = form.display_name_input->text();
    const std::string site(unicode::trim(form.icon_domain_input->text()));
    std::optional<std::string> domain;
    const std::size_t at = email.rfind('@');
    if (at != std::string::npos && (!site.empty() || email.find('.', at) != std::string::npos)) {
        Account preview;
        preview.email = email;
        if (!site.empty()) preview.iconDomain = site;
        domain = account_icon_domain(preview);
    }
    const QString subtitle = domain ? q(tr_args("Icona da %@", {*domain})) : t("L'icona arriva dal sito del dominio");
    const qui::Hsla colour = parse_hex_color(form.add_color, theme.text_muted);
    std::optional<std::string_view> icon_domain;
    if (domain) icon_domain = *domain;
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(12)
        .child(avatar(icon_domain, email, colour, 40))
        .child(qui::div().flex().flex_col().gap(2).flex_1().min_w(0)
                   .child(qui::text(shown.empty() ? t("Nuova casella") : q(shown)).font_weight(480).truncate())
                   .child(qui::text(subtitle).text_size(13).text_color(theme.text_secondary).truncate()));
}

// Host and port share a row in which the port has a fixed width of 90 and the host takes the rest.
// The recommended ports are advice to the user; nothing here checks or fills in the inputs.
qui::Div server_settings(const AccountForm& form, qui::Window& window) {
    const Theme& theme = current_theme();
    auto server_row = [&](const char* caption, FormInput host, FormInput port) {
        return qui::div()
            .flex()
            .flex_row()
            .gap(12)
            .child(qui::div().flex().flex_col().flex_1().min_w(0).child(field(window, form, host, t(caption))))
            .child(qui::div().flex().flex_col().w(90).flex_shrink_0().child(field(window, form, port, t("Porta"))));
    };
    return qui::div()
        .flex()
        .flex_col()
        .gap(12)
        .mt(16)
        .child(field(window, form, &AccountForm::username_input, t("Nome utente")))
        .child(server_row("Server IMAP", &AccountForm::imap_host_input, &AccountForm::imap_port_input))
        .child(server_row("Server SMTP", &AccountForm::smtp_host_input, &AccountForm::smtp_port_input))
        .child(qui::text(t("Porte consigliate: IMAP 993 (SSL), SMTP 465 (SSL) o 587 (STARTTLS)."))
                   .text_size(13)
                   .text_color(theme.text_secondary));
}

qui::Div account_form_body(Shell& shell, AccountForm& form, MailProvider provider, qui::Window& window) {
    const Theme& theme = current_theme();
    qui::Div column = qui::div().flex().flex_col().flex_shrink_0().p(24).gap(16);
    // Demo mode adds this notice but leaves the fields editable; the connect button is what
    // footer() disables.
    if (shell.demo_mode())
        std::move(column).child(notice_card("add-account-demo", "info.circle", t("Modalità demo"),
                                            t("Nella demo non si collegano caselle reali: nessuna password viene "
                                              "salvata e nessun server viene contattato. Puoi comunque esplorare il "
                                              "modulo.")));
    std::optional<QString> hint;
    if (auto text = provider_password_hint(provider)) hint = t(*text);
    qui::Div disclosure =
        qui::div()
            .id("add-account-advanced")
            .flex()
            .flex_row()
            .items_center()
            .gap(6)
            .cursor_pointer()
            .text_color(theme.text_secondary)
            .on_click([ref = view_ref(shell, form)](const qui::ClickEvent&, qui::Window&) {
                ref([](Shell& self, AccountForm& f) { toggle_server_settings(f, self); });
            })
            .child(icon(form.server_settings_shown ? "chevron.down" : "chevron.right", 11))
            .child(qui::text(t("Impostazioni server")).font_weight(480));
    disclosure.interactivity().role = qui::AccessibleRole::Button;
    disclosure.interactivity().accessible_name = t("Impostazioni server");
    std::move(column)
        .child(preview_row(form))
        .child(field(window, form, &AccountForm::email_input, t("Indirizzo email")))
        .child(field(window, form, &AccountForm::password_input, t("Password"), hint))
        .child(qui::div().flex().flex_row().gap(16)
                   .child(qui::div().flex().flex_col().flex_1().min_w(0).child(
                       field(window, form, &AccountForm::sender_name_input, t("Nome mittente"),
                             t("Come appare ai destinatari."))))
                   .child(qui::div().flex().flex_col().flex_1().min_w(0).child(
                       field(window, form, &AccountForm::display_name_input, t("Nome nell'app"),
                             t("Per riconoscere la casella.")))))
        .child(color_swatch_row(shell, form, t("Colore"), 0, new_account_palette, form.add_color))
        .child(field(window, form, &AccountForm::icon_domain_input, t("Sito per l'icona (facoltativo)"),
                     t("Se la casella è su un dominio diverso dal sito aziendale, indica qui il sito da cui prendere "
                       "la favicon.")))
        .child(qui::div().flex().flex_row().items_center().gap(6)
                   .child(icon("signature", 13, theme.text_secondary))
                   .child(qui::text(t("La firma (HTML, costruttore o testo) si configura da Account › Firma dopo il "
                                      "collegamento."))
                              .flex_1()
                              .min_w(0)
                              .text_size(13)
                              .text_color(theme.text_secondary)))
        .child(std::move(disclosure));
    // Added after the chain so that the server boxes sit right below their disclosure row. While
    // hidden they are not built at all, though their inputs stay in the form.
    if (form.server_settings_shown) std::move(column).child(server_settings(form, window));
    return column;
}

qui::Div footer(Shell& shell, AccountForm& form, qui::Window& window) {
    qui::Div column = qui::div().flex().flex_col().p(24).gap(8);
    if (form.add_error) std::move(column).child(error_notice(q(*form.add_error), 3, 13).id("add-account-error"));
    const QString cancel = t("Annulla");
    const QString connect = form.adding_account ? t("Verifico…") : t("Verifica e collega");
    // Connecting needs a complete form, no check already running and a session outside demo mode,
    // which keeps the button disabled even with all boxes filled. While a check runs the label
    // changes to the waiting text, and cancel stays usable.
    const bool enabled = !form.adding_account && add_form_complete(form) && !shell.demo_mode();
    return std::move(column).child(
        qui::div().flex().flex_row().justify_end().gap(8)
            .child(labelled(Button("add-account-cancel", ButtonVariant::Secondary, ButtonSize::Medium)
                                .with_label(cancel)
                                .on_click([weak = shell.weak_shell()](const qui::ClickEvent&, qui::Window&) {
                                    if (auto self = weak.lock()) self->close_sheet();
                                })
                                .render(window),
                            cancel))
            .child(labelled(Button("save-account", ButtonVariant::Primary, ButtonSize::Medium)
                                .with_label(connect)
                                .set_disabled(!enabled)
                                .on_click([ref = view_ref(shell, form)](const qui::ClickEvent&, qui::Window&) {
                                    ref([](Shell& self, AccountForm& f) { validate_new_account(f, self); });
                                })
                                .render(window),
                            connect)));
}

}  // namespace

// Scrolls the form just far enough to bring the box of the given input into view. The input is
// matched by address against the form's own members, so it has to be the object held by the form
// and not a copy.
void reveal_add_field(AccountForm& form, Shell& shell, const TextInput& input, qui::Window& window) {
    std::string id;
    for (const auto& [member, field_box] : kFieldIds)
        if (&*(form.*member) == &input) id = field_box;
    const auto box = window.bounds_of(id);
    const auto view = window.bounds_of("add-account-scroll");
    // Without bounds for both the box and the scroll area there is nothing to measure, so the
    // offset stays as it is.
    if (!box || !view) return;
    constexpr double kMargin = 12;
    QPointF offset = form.add_scroll.offset();
    // Keeps 12 units of space around the box. With a view from 100 to 500, a box ending at 520
    // adds 520 + 12 - 500 = 32 to the offset, and a box starting at 90 takes off 100 - (90 - 12) =
    // 22. The bottom edge is tested first, so a box that breaks both limits is scrolled down.
    if (box->bottom() + kMargin > view->bottom()) offset.ry() += box->bottom() + kMargin - view->bottom();
    else if (box->top() - kMargin < view->top()) offset.ry() -= view->top() - (box->top() - kMargin);
    // The margin could push the offset past either end, as for the first or last box, so it is
    // limited to the scrollable range; std::clamp needs that range not to be negative.
    form.add_scroll.set_offset(QPointF(0, std::clamp(offset.y(), 0.0, form.add_scroll.max_offset().y())));
    shell.redraw();
}

// Puts the sheet together from top to bottom: header, divider, search row while no provider is
// chosen, scrolling body, and the footer once one is. chosen_provider alone decides between the
// provider list and the form, and it is read once at the top so that all parts agree.
qui::AnyElement render_add_account_sheet(Shell& shell, AccountForm& form, double max_height, qui::Window& window) {
    const std::optional<MailProvider> provider = form.chosen_provider;
    qui::Div header = qui::div().flex().flex_row().items_center().gap(8).p(24);
    if (provider)
        std::move(header).child(icon_button(shell, form, "add-account-back", "chevron.left", "Indietro",
                                            back_to_provider_list, window));
    const QString title = provider ? q(tr_args("Collega %@", {tr(provider_display_name(*provider))}))
                                   : t("Aggiungi un account");
    std::move(header)
        .child(qui::div().flex_1().min_w(0).child(sheet_title(title)))
        .child(icon_button(shell, form, "add-account-close", "xmark", "Chiudi",
                           [](AccountForm&, Shell& self) { self.close_sheet(); }, window));
    qui::Div body = provider ? account_form_body(shell, form, *provider, window) : provider_list(shell, form, window);
    // The list and the form use the same scroll handle. The id is the one reveal_add_field() asks
    // for, so the two must change together. min_h(0) lets the area shrink below its content, so it
    // scrolls while header and footer keep their place within max_height.
    qui::Div scroll = qui::div()
                          .id("add-account-scroll")
                          .track_scroll(form.add_scroll)
                          .flex()
                          .flex_col()
                          .flex_grow(1)
                          .flex_shrink(1)
                          .min_h(0)
                          .max_h(max_height)
                          .overflow_y_scroll()
                          .child(std::move(body));
    qui::Div sheet = qui::div()
                         .id("add-account-sheet")
                         .flex()
                         .flex_col()
                         .max_h(max_height)
                         .child(std::move(header))
                         .child(divider());
    if (!provider) std::move(sheet).child(provider_search_row(form, window));
    std::move(sheet).child(std::move(scroll));
    if (provider) std::move(sheet).child(divider()).child(footer(shell, form, window));
    return qui::into_element(std::move(sheet));
}

}  // namespace quillery
