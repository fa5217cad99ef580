/*
 * Builds the what's-new sheet as an element tree: a fixed header above a scrolling column with the
 * offered update, if there is one, and then a block for each embedded release.
 * render_changelog_sheet() settles the notes' language once and passes it to the release blocks,
 * while colours and translated labels are looked up as each part is built. The offer card and the
 * release blocks share bullet_column(), so notes from the feed and from the asset look alike. Only
 * the brand mark is kept between calls; the release list is read again each time. Clicks leave
 * through the two callbacks in ChangelogActions.
 */
#include "updates/changelog_sheet.h"

#include "ui/accessible.h"
#include "assets/embedded_assets.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/image.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/button.h"
#include "ui/page_blocks.h"
#include "updates/changelog.h"
#include "updates/update_build_config.h"

#include <QPainter>
#include <QSvgRenderer>

namespace quillery {

namespace {

constexpr double kMarkSize = 32;

// The brand mark in its own colours, drawn once at twice its size.
const QImage& brand_mark() {
    // A function-local static is filled on the first call and kept until the program ends, so the
    // returned reference stays valid and the SVG is parsed once.
    static const QImage mark = [] {
        // With a mark size of 32 the image is 64 by 64 pixels. The header still lays it out at 32,
        // which leaves spare pixels for scaled displays.
        QImage image(static_cast<int>(kMarkSize * 2), static_cast<int>(kMarkSize * 2), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents. Clearing it keeps the area around the mark
        // see-through, and leaves a blank image when the asset is absent.
        image.fill(Qt::transparent);
        if (const auto svg = embedded_asset("brand/mark.svg")) {
            QSvgRenderer renderer(QByteArray(svg->data(), static_cast<qsizetype>(svg->size())));
            // The painter is local to this block, so it has finished with the image before the
            // image is returned.
            QPainter painter(&image);
            renderer.render(&painter);
        }
        return image;
    }();
    return mark;
}

// An empty code stands for no installed catalogue. It normally matches no language in an entry, so
// changelog_items() moves on to its fallbacks.
std::string catalogue_language() {
    const TranslationCatalog* catalog = installed_catalog();
    return catalog ? catalog->language : std::string();
}

qui::AnyElement header(const ChangelogActions& actions, qui::Window& window) {
    const Theme& theme = current_theme();
    // One label serves both the icon button and its accessible name, so the two can't drift apart.
    const QString close_label = q(tr("Chiudi"));
    // The handler holds its own copy of the callback, because a click may come after the caller's
    // actions object is gone. The callback is invoked without a check, so it must not be empty.
    IconButton close{[close = actions.close](const qui::ClickEvent&, qui::Window&) { close(); },
                     close_label, "xmark", "changelog-close", 30, 14};
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(12)
            .pt(24)
            .px(24)
            .pb(16)
            .child(qui::image(brand_mark()).w(kMarkSize).h(kMarkSize).flex_shrink_0())
            .child(qui::div()
                       .flex()
                       .flex_col()
                       .flex_1()
                       .min_w(0)
                       .child(qui::text(q(tr("Novità di Quillery"))).text_size(19).font_weight(560).text_color(theme.text))
                       .child(qui::text(q(tr_args("Versione installata: %@", {program_version()})))
                                  .text_size(13)
                                  .text_color(theme.text_secondary)))
            .child(accessible(close.render(window), qui::AccessibleRole::Button, close_label)));
}

qui::Div bullet_column(const std::vector<std::string>& lines) {
    qui::Div column = qui::div().flex().flex_col().gap(8);
    // The value child() returns is dropped, so this loop relies on the call changing the column in
    // place. The same pattern is used for the other columns below.
    for (const std::string& line : lines) std::move(column).child(changelog_bullet(line));
    return column;
}

// Shows the offered version, its notes and the install button. The phase decides the button's
// label and whether it can be pressed; the offer itself is only displayed.
qui::AnyElement offer_card(const AvailableUpdate& offer, const UpdatePhase& phase, const ChangelogActions& actions,
                           qui::Window& window) {
    const Theme& theme = current_theme();
    const QString label = q(update_action_label(phase));
    // The button is disabled for as long as the phase reports a download, so a second click can't
    // start the installation again meanwhile. Like the close handler, this one copies its
    // callback.
    qui::AnyElement install = Button("changelog-install", ButtonVariant::Primary, ButtonSize::Medium)
                                  .with_icon("arrow.down.circle")
                                  .with_label(label)
                                  .set_disabled(phase.downloading() != nullptr)
                                  .on_click([install = actions.install](const qui::ClickEvent&, qui::Window&) { install(); })
                                  .render(window);
    qui::Div column = qui::div().flex().flex_col().gap(12).child(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(8)
            .child(qui::text(q("Quillery " + offer.version))
                       .flex_1()
                       .min_w(0)
                       .text_size(15)
                       .font_weight(560)
                       .text_color(theme.text))
            .child(status_badge(q(tr("Disponibile")), Tone::Accent)));
    const std::vector<std::string> lines = update_note_lines(offer.notes);
    // An empty bullet column would still be a child and take the 12 px gap, so an offer without
    // notes adds none.
    if (!lines.empty()) std::move(column).child(bullet_column(lines));
    std::move(column).child(
        qui::div().flex().flex_row().child(accessible(std::move(install), qui::AccessibleRole::Button, label)));
    return qui::into_element(card(16, 16).id("changelog-offer").flex().flex_col().flex_shrink_0().child(std::move(column)));
}

// The language argument selects the notes only. The date label asks current_language() instead, so
// the two can differ when no catalogue is installed.
qui::AnyElement release_block(const ChangelogEntry& entry, const std::string& language) {
    const Theme& theme = current_theme();
    qui::Div title = qui::div().flex().flex_row().items_center().gap(8).child(
        qui::text(q("Quillery " + entry.version)).text_size(15).font_weight(560).text_color(theme.text));
    if (is_installed_release(entry.version, program_version()))
        std::move(title).child(status_badge(q(tr("Installata")), Tone::Neutral));
    // The empty flexible element takes up the free width and pushes the date to the right edge,
    // with or without the badge before it.
    std::move(title)
                .child(qui::div().flex_1())
                .child(qui::text(q(changelog_date_label(entry.date, current_language())))
                           .text_size(12)
                           .text_color(theme.text_muted));
    // The version is part of the element's id, so releases need distinct versions for their blocks
    // to have distinct ids.
    return qui::into_element(qui::div()
                                 .id("changelog-release-" + entry.version)
                                 .flex()
                                 .flex_col()
                                 .flex_shrink_0()
                                 .gap(12)
                                 .child(std::move(title))
                                 .child(bullet_column(changelog_items(entry, language))));
}

}  // namespace

// The dot is 5 px wide with a radius of 2.5, which makes it a circle. Its 7 px top padding sets it
// beside the first line of text, and items_start() keeps it there when the text wraps.
qui::AnyElement changelog_bullet(const std::string& text) {
    const Theme& theme = current_theme();
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_start()
            .gap(10)
            .child(qui::div().pt(7).flex_shrink_0().child(qui::div().w(5).h(5).rounded(2.5).bg(theme.accent)))
            .child(qui::text(q(text)).flex_1().min_w(0).text_size(14).text_color(theme.text_secondary)));
}

qui::AnyElement render_changelog_sheet(const std::optional<AvailableUpdate>& offer, const UpdatePhase& phase,
                                       const ChangelogActions& actions, qui::Window& window) {
    const std::string language = catalogue_language();
    qui::Div column = qui::div().flex().flex_col().gap(24);
    if (offer) std::move(column).child(offer_card(*offer, phase, actions, window));
    // Releases appear in the order of the asset; nothing sorts them. The temporary list lives
    // until the loop ends, so the entry references hold throughout.
    for (const ChangelogEntry& entry : embedded_changelog()) std::move(column).child(release_block(entry, language));
    // The header stays outside the scrolling element and so remains in view. The content below it
    // grows to 460 px and scrolls beyond that.
    return qui::into_element(qui::div()
                                 .id("changelog")
                                 .flex()
                                 .flex_col()
                                 .child(header(actions, window))
                                 .child(qui::div()
                                            .id("changelog-scroll")
                                            .flex()
                                            .flex_col()
                                            .overflow_y_scroll()
                                            .max_h(460)
                                            .px(24)
                                            .pb(28)
                                            .child(std::move(column))));
}

}  // namespace quillery
