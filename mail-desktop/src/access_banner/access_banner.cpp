/*
 * Shows a card with an access code or sign-in link found in a message, and lets the user copy the
 * one or open the other. Rendering reads the item and wires clicks back to the banner's methods
 * through weak pointers; a click on the card itself takes the primary action, where a code wins
 * over a link. Copying changes the button's label and schedules the closing, while opening closes
 * at once. Both end in the same closing step, guarded by a flag so that the owner's hook is told
 * once. Free functions place the window, build demo items, fill the clipboard and check links.
 */
#include "access_banner/access_banner.h"

#include "access/sign_in_link.h"
#include "ui/accessible.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "platform/app_identity.h"
#include "qui/animation.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/button.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

// Fades a section in while it slides up to its place. The index sets how late it starts, and the
// same id names both element and animation.
qui::Div banner_entrance(const std::string& id, int index, qui::Div section) {
    const qui::Animation run{kBannerEntrance};
    return qui::with_animation(std::move(section).id(id), id, run, [index](qui::Div& e, double t) {
        const EntranceFrame frame = banner_entrance_frame(t, index);
        e.style().opacity = frame.opacity;
        e.style().inset.top = qui::px(frame.offset);
    });
}

}  // namespace

// Turns the shared progress t, from 0 to 1, into one section's opacity and downward offset. For
// index 2 the delay is 0.32: up to there it is invisible and 10 px low; at t = 0.66, p is 0.5,
// opacity about 0.97 and offset about 0.3; at 1 it is at rest.
EntranceFrame banner_entrance_frame(double t, int index) {
    const double delay = index * 0.16;
    // Dividing by the remaining time lets late starters finish at t = 1 together with the first.
    // The index must stay at 6 or below, as from 7 on the delay passes 1 and the divisor turns
    // negative.
    const double p = std::clamp((t - delay) / (1 - delay), 0.0, 1.0);
    const double eased = 1 - std::pow(1 - p, 5);
    return {eased, (1 - eased) * 10};
}

AccessBanner::AccessBanner(AccessItem item, AccessBannerHooks hooks, ShellExecutor executor)
    : item_(std::move(item)), hooks_(std::move(hooks)), executor_(std::move(executor)) {}

void AccessBanner::copy_access_code() {
    if (!item_.match.code) return;
    copy_access_code_text(*item_.match.code);
    // Set before notify, since rendering picks the button's label and icon by this flag.
    copied_ = true;
    notify();
    // The delayed call holds a weak pointer, so a pending timer does not keep a dismissed banner
    // alive. Copying twice schedules two closings; the later one finds the banner closing or gone
    // and does nothing.
    std::weak_ptr<AccessBanner> weak = std::static_pointer_cast<AccessBanner>(shared_from_this());
    executor_.after(kCloseAfterCopy, [weak] {
        if (auto self = weak.lock()) self->close_banner();
    });
}

void AccessBanner::open_access_link() {
    if (item_.match.link) {
        open_checked_access_link(hooks_.open_link, *item_.match.link);
    }
    // Closes even when there was no link or the check refused it.
    close_banner();
}

void AccessBanner::banner_primary_action() {
    // A click that arrives once closing has begun must neither copy nor open anything.
    if (closing_) return;
    if (item_.match.code) copy_access_code();
    else open_access_link();
}

void AccessBanner::close_banner() {
    if (closing_ || !window) return;
    // Set before the hook runs, so a hook that calls back into this method returns at once and is
    // not told twice.
    closing_ = true;
    if (hooks_.on_closed) hooks_.on_closed();
    remove_window();
}

void AccessBanner::remove_window() {
    // Empties the member before closing, so a nested call finds no window and cannot close it a
    // second time.
    qui::Window* shown = std::exchange(window, nullptr);
    if (shown) shown->close();
}

qui::AnyElement AccessBanner::render(qui::Window& win) {
    const Theme& theme = current_theme();
    std::weak_ptr<AccessBanner> weak = std::static_pointer_cast<AccessBanner>(shared_from_this());
    // Builds a click handler from a member function. It locks the weak pointer at click time, so
    // the elements do not own the banner and a late click on a destroyed one is ignored.
    auto act = [weak](void (AccessBanner::*operation)()) {
        return [weak, operation](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) ((*self).*operation)();
        };
    };
    const AccessMatch& match = item_.match;

    qui::Div header = qui::div().flex().flex_row().items_center().gap(8);
    std::optional<std::string_view> domain;
    // A view into the item's own text, without a copy; it must not outlive the item.
    if (item_.sender_domain) domain = *item_.sender_domain;
    std::move(header)
        .child(avatar(domain, item_.sender_text, std::nullopt, 20))
        .child(qui::div().flex_1().min_w(0).child(
            qui::text(q(item_.sender_text)).text_size(13).font_weight(560).text_color(theme.text).truncate()))
        .child(IconButton{.on_click = act(&AccessBanner::close_banner),
                          .tooltip = q(tr("Chiudi")),
                          .icon = "xmark",
                          .id = "access-close",
                          .size = 24,
                          .icon_size = 12}
                   .render(win));

    const QString kind_label = q(tr(match.code ? "Codice di accesso" : "Link di accesso"));
    // For a link, the card shows just the host and not the full address, or nothing when no host
    // can be read. The same text goes into the accessible name below.
    const QString shown = q(match.code ? grouped_access_code(*match.code) : link_host(match).value_or(""));
    qui::Div kind = qui::div().flex().flex_col().min_w(0).child(
        qui::text(kind_label).text_size(12).text_color(theme.text_secondary));
    // A code is large and kept on one line to be read off, while a host may be long and is
    // truncated.
    if (match.code) {
        std::move(kind).child(qui::text(shown)
                                  .text_size(30)
                                  .line_height(qui::LineHeight::px(36))
                                  .font_weight(560)
                                  .text_color(theme.text)
                                  .whitespace_nowrap());
    } else {
        std::move(kind).child(
            qui::text(shown).text_size(15).font_weight(480).text_color(theme.text).truncate());
    }

    qui::Div actions = qui::div().flex().flex_row().items_center().gap(4);
    if (match.code) {
        // With both present, copying stays the primary button and the link gets a secondary one
        // beside it.
        if (match.link)
            std::move(actions).child(accessible(Button("access-open-secondary", ButtonVariant::Secondary, ButtonSize::Small)
                                                    .with_label(q(tr("Apri link")))
                                                    .on_click(act(&AccessBanner::open_access_link))
                                                    .render(win),
                                                qui::AccessibleRole::Button, q(tr("Apri link"))));
        const QString copy_label = q(tr(copied_ ? "Copiato" : "Copia"));
        std::move(actions).child(accessible(Button("access-copy", ButtonVariant::Primary, ButtonSize::Small)
                                                .with_label(copy_label)
                                                .with_icon(copied_ ? "checkmark" : "doc.on.doc")
                                                .on_click(act(&AccessBanner::copy_access_code))
                                                .render(win),
                                            qui::AccessibleRole::Button, copy_label));
    } else {
        std::move(actions).child(accessible(Button("access-open", ButtonVariant::Primary, ButtonSize::Small)
                                                .with_label(q(tr("Apri")))
                                                .with_icon("arrow.up.right")
                                                .on_click(act(&AccessBanner::open_access_link))
                                                .render(win),
                                            qui::AccessibleRole::Button, q(tr("Apri"))));
    }

    // The indexes stagger the entrance: header 0, code or host 1, buttons 2.
    qui::Div body = qui::div().flex().flex_row().items_end().justify_between().gap(12).child(
        banner_entrance("access-in-code", 1, std::move(kind))).child(banner_entrance("access-in-actions", 2, std::move(actions)));

    // The window is opaque (no blur behind it on this platform layer): the
    // corners outside the rounded card take the card's own colour.
    return qui::into_element(qui::div().size_full().bg(theme.surface).child(qui::div()
                                 .id("access-banner")
                                 // Told on arrival: who sent what, with the code or the link's site.
                                 .role(qui::AccessibleRole::Notification)
                                 .accessible_name(q(item_.sender_text) + ", " + kind_label + " " + shown)
                                 .size_full()
                                 .flex()
                                 .flex_col()
                                 .gap(8)
                                 .pt(12)
                                 .px(16)
                                 .pb(16)
                                 .rounded(24)
                                 .border(1)
                                 .border_color(theme.border)
                                 .bg(theme.surface)
                                 .font_family("Google Sans Flex")
                                 .cursor_pointer()
                                 .on_click(act(&AccessBanner::banner_primary_action))
                                 .child(banner_entrance("access-in-header", 0, std::move(header)))
                                 .child(std::move(body))));
}

// Centres the banner across the area and puts 60 percent of the spare height above it: with 500 px
// to spare, 300 go above and 200 below. The area's own left and top are added, so it also works
// for a screen that does not start at zero. An area smaller than the banner gives an origin
// outside it.
QPoint access_banner_origin(std::optional<QRect> area) {
    if (!area) return {80, 80};
    const double x = area->left() + (area->width() - kAccessBannerSize.width()) * 0.5;
    const double y = area->top() + (area->height() - kAccessBannerSize.height()) * 0.6;
    return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
}

// Returns nothing for a view name other than the three known here, so a caller can tell that no
// demo was asked for.
std::optional<AccessItem> demo_access_items(std::string_view view) {
    const bool code = view == "access-code" || view == "access-both";
    const bool link = view == "access-link" || view == "access-both";
    if (!code && !link) return std::nullopt;
    AccessItem item;
    item.message_id = "demo-" + std::string(view);
    if (code) {
        item.sender_text = "Banca Aurora";
        item.sender_domain = "bancaaurora.example";
        item.match.code = "482913";
        // The code is stored without the space that the matched text has.
        item.match.matched_text = "482 913";
    } else {
        item.sender_text = "Lumina";
        item.sender_domain = "lumina.example";
    }
    // Outside the branch above, so "access-both" keeps the code's sender and gains a link as well.
    if (link) item.match.link = "https://app.lumina.example/auth/magic?token=demo-7f3a9c";
    item.found_at = utc_now();
    return item;
}

void copy_access_code_text(const std::string& code) {
    // The clipboard takes ownership of this object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText(q(code));
    // Asks clipboard managers that know this KDE hint, such as Klipper, to leave the code out of
    // their history.
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void open_checked_access_link(const std::function<void(const std::string&)>& open_web_link, const std::string& link) {
    // Nothing is opened unless the link passes the check. The opener is tested too, because
    // calling an empty std::function throws.
    if (!is_openable_access_link(link) || !open_web_link) return;
    open_web_link(link);
}

}  // namespace quillery
