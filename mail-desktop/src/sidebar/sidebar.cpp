#include "sidebar/sidebar.h"

#include "ui/accessible.h"
#include "shell/shell.h"
#include "assets/embedded_assets.h"
#include "core/program_version.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "images/svg_rasterizing.h"
#include "qui/image.h"
#include "qui/text.h"
#include "sidebar/mail_nav.h"
#include "sidebar/nav_row.h"
#include "sidebar/update_banner.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/shortcut_label.h"
#include "ui/tooltip.h"

#include <array>

namespace quillery {

namespace {

struct SettingsGroup {
    const char* caption;  // nullptr: the product name, untranslated
    std::array<SettingsPage, 5> pages;
    std::size_t count;
};

constexpr std::array<SettingsGroup, 4> kGroups{{
    {"App", {SettingsPage::General, SettingsPage::Appearance, SettingsPage::Notifications}, 3},
    {"Posta",
     {SettingsPage::Accounts, SettingsPage::Signatures, SettingsPage::Reading, SettingsPage::Composing,
      SettingsPage::Labels},
     5},
    {"Intelligenza artificiale", {SettingsPage::Ai, SettingsPage::Assistants}, 2},
    {nullptr, {SettingsPage::Updates, SettingsPage::Support}, 2},
}};

std::optional<qui::Hsla> settings_dot(const Shell& shell, SettingsPage page) {
    const Theme& theme = current_theme();
    if (page == SettingsPage::Accounts) {
        for (const Account& account : shell.snapshot().accounts)
            if (account.lastError) return theme.warning;
    }
    if (page == SettingsPage::Assistants && agent_access_active(shell.snapshot().agent_policy)) return theme.success;
    return std::nullopt;
}

qui::AnyElement settings_nav(Shell& shell, qui::Window& window) {
    const Theme& theme = current_theme();
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString back_label = t("Torna alla posta");
    qui::AnyElement back = Button("settings-back", ButtonVariant::Ghost, ButtonSize::Small)
                               .with_label(back_label)
                               .with_icon("chevron.left")
                               .with_tooltip(back_label + " (esc)")
                               .set_full_width(true)
                               .set_align_start(true)
                               .set_animate_icon(true)
                               .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                                   if (auto self = weak.lock()) self->leave_settings();
                               })
                               .render(window);
    qui::Div header = qui::div()
                          .flex()
                          .flex_col()
                          .gap(8)
                          .px(12)
                          .pb(12)
                          .flex_shrink_0()
                          .child(qui::div().ml(-4).child(accessible(std::move(back), qui::AccessibleRole::Button, back_label)))
                          .child(qui::text(t("Impostazioni")).px(4).pb(2).text_size(19).font_weight(560).text_color(theme.text));
    qui::Div column = qui::div().flex().flex_col().gap(2).px(8).pb(16).arrow_group(qui::ArrowAxis::Vertical);
    column.interactivity().role = qui::AccessibleRole::List;
    column.interactivity().accessible_name = t("Impostazioni");
    for (const SettingsGroup& group : kGroups) {
        if (group.count == 0) continue;
        std::move(column).child(nav_section_caption(group.caption ? t(group.caption) : QStringLiteral("Quillery")));
        for (std::size_t i = 0; i < group.count; ++i) {
            const SettingsPage page = group.pages[i];
            const bool selected = shell.shown_section().page == page;
            const Section target = Section::settings(page);
            std::move(column).child(nav_row(window, "settings-" + std::string(settings_page_name(page)),
                                            t(settings_nav_label(page)), std::string(settings_nav_icon(page)), 0,
                                            selected, settings_dot(shell, page))
                                        .on_click([weak, target](const qui::ClickEvent&, qui::Window&) {
                                            if (auto self = weak.lock()) self->navigate(target);
                                        }));
        }
    }
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_col()
                                 .flex_1()
                                 .min_h(0)
                                 .child(std::move(header))
                                 .child(qui::div()
                                            .id("settings-scroll")
                                            .flex()
                                            .flex_col()
                                            .flex_1()
                                            .min_h(0)
                                            .overflow_y_scroll()
                                            .child(std::move(column))));
}

qui::AnyElement settings_item(Shell& shell, qui::Window& window) {
    const Theme& theme = current_theme();
    std::shared_ptr<Hover> state = ui::motion::hover_state(window, "settings-open-motion");
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString label = t("Impostazioni");
    qui::Div item = qui::div()
                        .id("settings-open")
                        .flex()
                        .flex_row()
                        .items_center()
                        .gap(8)
                        .py(6)
                        .text_size(13)
                        .font_weight(480)
                        .text_color(theme.text_secondary)
                        .hover([c = theme.text](qui::StyleSetter& s) { s.text_color(c); })
                        .cursor_pointer()
                        .tooltip(tooltip_for(label + " (" + shortcut_label("cmd-,") + ")"))
                        .on_hover([state](bool hovered, qui::Window&) { update_hover_state(*state, hovered); })
                        .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                            if (auto self = weak.lock()) self->navigate(Section::settings(SettingsPage::General));
                        })
                        .child(ui::motion::icon_motion({.name = "gearshape", .size = 13}, state->hovered_at))
                        .child(qui::text(label));
    return accessible(qui::into_element(std::move(item)), qui::AccessibleRole::Button, label);
}

// The brand mark rendered once, at twice its drawn size for sharp high-density screens.
const QImage& brand_mark() {
    static const QImage mark = [] {
        const auto svg = embedded_asset("brand/mark.svg");
        const auto rgba = svg ? rasterize_svg(*svg, 32) : std::nullopt;
        if (!rgba) return QImage();
        return QImage(rgba->pixels.data(), static_cast<int>(rgba->width), static_cast<int>(rgba->height),
                      QImage::Format_RGBA8888)
            .copy();
    }();
    return mark;
}

qui::AnyElement brand_footer() {
    qui::Div row = qui::div().flex().flex_row().items_center().gap(8);
    if (!brand_mark().isNull()) std::move(row).child(qui::image(brand_mark()).size(16).flex_shrink_0());
    return qui::into_element(std::move(row).child(qui::text(QString::fromStdString("Quillery " + std::string(program_version())))
                                                      .text_size(12)
                                                      .text_color(current_theme().text_muted)));
}

}  // namespace

const char* settings_nav_label(SettingsPage page) {
    static constexpr std::array<const char*, kSettingsPageCount> labels{
        "Generale", "Aspetto", "Notifiche", "Caselle", "Firme", "Lettura", "Scrittura", "Etichette", "AI locale",
        "Claude e ChatGPT", "Aggiornamenti", "Supporto"};
    return labels[static_cast<std::size_t>(page)];
}

const char* settings_nav_icon(SettingsPage page) {
    static constexpr std::array<const char*, kSettingsPageCount> icons{
        "gearshape", "paintpalette", "bell", "tray.2", "signature", "envelope.open", "square.and.pencil", "tag",
        "sparkle", "point.3.connected.trianglepath.dotted", "arrow.down.circle", "questionmark.bubble"};
    return icons[static_cast<std::size_t>(page)];
}

qui::AnyElement render_sidebar(Shell& shell, const SidebarInputs& inputs, qui::Window& window) {
    const Theme& theme = current_theme();
    const bool settings = shell.shown_section().kind == Section::Kind::Settings;
    qui::Div footer = qui::div().flex().flex_row().items_center().gap(8).px(16).h(52).flex_shrink_0();
    if (settings) {
        std::move(footer).child(brand_footer());
    } else {
        std::move(footer).child(settings_item(shell, window)).child(qui::div().flex_1()).child(render_sync_errors(shell));
    }
    return qui::into_element(qui::div()
                                 .id("sidebar")
                                 .flex()
                                 .flex_col()
                                 .size_full()
                                 .text_color(theme.text)
                                 .child(qui::div().h(48).flex_shrink_0())
                                 .child(settings ? settings_nav(shell, window) : render_mail_nav(shell, inputs, window))
                                 .child(render_update_banner(shell, window))
                                 .child(qui::div().h(1).w_full().flex_shrink_0().bg(theme.border))
                                 .child(std::move(footer)));
}

}  // namespace quillery
