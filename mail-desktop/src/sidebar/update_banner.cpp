/*
 * Builds the sidebar's update card and its sync error icon from the shell's current state, keeping
 * no state of its own. update_notice_id decides whether the card shows and gives the id under
 * which it is dismissed; render_update_banner draws the card around that id, and its buttons call
 * back into the shell. The error icon follows the same pattern: joined_sync_errors makes the text,
 * and an empty text means that nothing is drawn.
 */
#include "sidebar/update_banner.h"

#include "ui/accessible.h"
#include "shell/shell.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/div.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/tooltip.h"
#include "updates/update_phase.h"

#include <algorithm>

namespace quillery {

// The id carries the version, so a dismissal holds for that version alone: with "update-2.1.0"
// among the dismissed notices, an offer of 2.2.0 still shows. Demo mode never shows the card.
std::optional<std::string> update_notice_id(const Shell& shell) {
    if (!shell.update_offer() || shell.demo_mode()) return std::nullopt;
    std::string id = "update-" + shell.update_offer()->version;
    const auto& dismissed = shell.user_preferences().dismissed_notices;
    if (std::find(dismissed.begin(), dismissed.end(), id) != dismissed.end()) return std::nullopt;
    return id;
}

qui::AnyElement render_update_banner(Shell& shell, qui::Window& window) {
    // A notice id exists only while the shell has an offer, so the offer can be dereferenced below
    // without a second check.
    const std::optional<std::string> notice = update_notice_id(shell);
    if (!notice) return nullptr;
    const Theme& theme = current_theme();
    const bool ready = shell.update_install_phase().ready() != nullptr;
    const AvailableUpdate offer = *shell.update_offer();
    // The click handlers outlive this call, so they hold the shell weakly and do nothing if it has
    // gone by the time of the click.
    std::weak_ptr<Shell> weak = shell.weak_shell();
    const QString hide = q(tr("Nascondi"));
    // The id is copied into the handler, so a click dismisses the version this card was drawn for,
    // even if the shell's offer has changed since.
    IconButton dismiss{[weak, id = *notice](const qui::ClickEvent&, qui::Window&) {
                           if (auto self = weak.lock()) self->dismiss_notice(id);
                       },
                       hide, "xmark", "update-dismiss", 22, 10};
    // The label follows the install phase. It is kept in a variable because the accessible name
    // further down has to match the text on the button.
    const QString install_label = q(update_action_label(shell.update_install_phase()));
    // Disabled during a download, so that a second click cannot call install_update while the
    // first is still being carried out.
    qui::AnyElement install = Button("update-install", ButtonVariant::Primary, ButtonSize::Small)
                                  .with_label(install_label)
                                  .set_disabled(shell.update_install_phase().downloading() != nullptr)
                                  .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                                      if (auto self = weak.lock()) self->install_update();
                                  })
                                  .render(window);
    const QString notes_label = q(tr("Novità"));
    qui::AnyElement notes = Button("update-notes", ButtonVariant::Ghost, ButtonSize::Small)
                                .with_label(notes_label)
                                .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                                    if (auto self = weak.lock()) self->open_sheet(SheetKind::of(SheetKind::Kind::Changelog));
                                })
                                .render(window);
    const QString title = QStringLiteral("Quillery ") + q(offer.version);
    qui::Div card = qui::div()
                        .id("update-banner")
                        .flex()
                        .flex_col()
                        .gap(4)
                        .pt(6)
                        .pr(6)
                        .pb(12)
                        .pl(12)
                        .rounded(12)
                        .bg(theme.surface)
                        .border(1)
                        .border_color(theme.border)
                        .hover([c = theme.accent_line](qui::StyleSetter& s) { s.border_color(c); })
                        .shadow({{theme.ink.alpha_mul(0.06f), 0, 2, 12, 0, false}})
                        .child(qui::div()
                                   .flex()
                                   .flex_row()
                                   .items_center()
                                   .gap(8)
                                   .child(icon("arrow.down.circle.fill", 15, theme.accent))
                                   .child(qui::text(title).flex_1().min_w(0).truncate().text_size(13).font_weight(560).text_color(theme.text))
                                   .child(accessible(dismiss.render(window), qui::AccessibleRole::Button, hide)))
                        .child(qui::text(q(tr(ready ? "Pronto: riavvia per installarlo"
                                                                           : "Aggiornamento disponibile")))
                                   .pl(23)
                                   .pr(6)
                                   .text_size(12)
                                   .text_color(theme.text_secondary))
                        .child(qui::div()
                                   .flex()
                                   .flex_row()
                                   .items_center()
                                   .gap(6)
                                   .pt(6)
                                   .child(accessible(std::move(install), qui::AccessibleRole::Button, install_label))
                                   .child(accessible(std::move(notes), qui::AccessibleRole::Button, notes_label)));
    // The card is a plain div, so its role and name are set by hand; the title, with the version
    // in it, names the whole group.
    card.interactivity().role = qui::AccessibleRole::Group;
    card.interactivity().accessible_name = title;
    // The space around the card is padding on an outer div, which keeps it outside the card's
    // border and hover area. Without shrinking, the card keeps its height when the sidebar is
    // short.
    return qui::into_element(qui::div().flex().flex_col().px(12).pb(12).flex_shrink_0().child(std::move(card)));
}

// Each error is translated on its own, and the break goes before every entry but the first: two
// errors give "A\nB" with no trailing break, and an empty list gives an empty string.
std::string joined_sync_errors(const std::vector<std::string>& errors) {
    std::string joined;
    for (std::size_t i = 0; i < errors.size(); ++i) joined += (i ? "\n" : "") + tr_error(errors[i]);
    return joined;
}

qui::AnyElement render_sync_errors(const Shell& shell) {
    // The joined text serves as both tooltip and accessible text, since the icon alone does not
    // say what went wrong.
    const std::string joined = joined_sync_errors(shell.sync_error_texts());
    if (joined.empty()) return nullptr;
    const Theme& theme = current_theme();
    return accessible(qui::into_element(qui::div()
                                            .id("sync-errors")
                                            .flex()
                                            .items_center()
                                            .text_color(theme.warning)
                                            .tooltip(tooltip_for(q(joined)))
                                            .child(icon("exclamationmark.triangle.fill", 12, theme.warning))),
                      qui::AccessibleRole::StaticText, q(joined));
}

}  // namespace quillery
