/*
 * Builds the avatar elements: a monogram from a name's initials, a site icon when one is at hand,
 * and for accounts a coloured dot on top. account_avatar wraps avatar, which asks the icon cache
 * for the domain and falls back to initials_avatar. Decoded pictures live in one static map
 * without a lock, so drawing has to stay on one thread.
 */
#include "sender_icons/avatar.h"

#include "qui/image.h"
#include "sender_icons/favicons.h"
#include "theme/theme.h"

#include <QImage>
#include <unordered_map>

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

// Letters, digits and pictures (emoji) can stand for a word; punctuation and
// the other symbols cannot ("Gmail · Personale" is G and P, not G and ·).
bool can_be_initial(char32_t c) {
    if (QChar::isLetterOrNumber(c)) return true;
    return QChar::category(c) == QChar::Symbol_Other;
}

// The first character of the part that can be an initial; empty when none can.
QString initial_of(const QString& part) {
    // Goes through whole code points, because an emoji can take two QChars and would otherwise be
    // cut in half.
    for (const char32_t c : part.toUcs4())
        if (can_be_initial(c)) return QString::fromUcs4(&c, 1);
    return {};
}

qui::Hsla account_hex_color(const Account& account) {
    return parse_hex_color(account.colorHex, current_theme().text_muted);
}

// Decoded site icons by image id, so a redraw does not decode them again; the
// cache is emptied when it grows past the icons one screen can show.
const QImage* site_icon_pixels(const sender_icons::SiteIcon& icon) {
    static std::unordered_map<std::uint64_t, QImage> decoded;
    if (!icon) return nullptr;
    // A picture that failed to decode is kept as a null image, so its bytes are not tried again on
    // every redraw.
    if (auto it = decoded.find(icon->id); it != decoded.end()) return it->second.isNull() ? nullptr : &it->second;
    // Clearing destroys the images earlier calls returned pointers to, so use a pointer before the
    // next lookup. Plain insertion leaves them valid, as unordered_map does not move its elements.
    if (decoded.size() >= 512) decoded.clear();
    QImage pixels;
    pixels.loadFromData(icon->bytes, "PNG");
    const QImage& kept = decoded.emplace(icon->id, std::move(pixels)).first->second;
    return kept.isNull() ? nullptr : &kept;
}

}  // namespace

QString avatar_initials(std::string_view name) {
    QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    text.remove(QChar('"'));
    QString out;
    int taken = 0;
    QString part;
    auto take = [&] {
        const QString initial = initial_of(part);
        // Counts initials, not the length of out, since an emoji may take two QChars and
        // upper-casing can lengthen a letter ("ß" becomes "SS").
        if (!initial.isEmpty() && taken < 2) {
            out += initial.toUpper();
            ++taken;
        }
        part.clear();
    };
    for (const QChar c : std::as_const(text)) {
        if (c == u' ' || c == u'.' || c == u'@') take();
        else part += c;
    }
    // The last part has no separator after it, so it is taken here.
    take();
    return out.isEmpty() ? QStringLiteral("?") : out;
}

qui::Div initials_avatar(std::string_view name, std::optional<qui::Hsla> color, double size) {
    const Theme& theme = current_theme();
    qui::Div circle = qui::div()
                          .flex()
                          .flex_row()
                          .flex_shrink_0()
                          .items_center()
                          .justify_center()
                          .size(size)
                          .rounded(9999)
                          .text_size(std::round(0.38 * size))
                          .font_weight(480);
    // With a colour, the letters use it in full over a 12% tint; without one, the theme's neutral
    // colours and a border mark the circle.
    if (color) std::move(circle).bg(color->alpha_mul(0.12f)).text_color(*color);
    else std::move(circle).bg(theme.surface_subtle).border(1).border_color(theme.border).text_color(theme.text_secondary);
    return std::move(circle).child(avatar_initials(name));
}

qui::Div avatar(std::optional<std::string_view> domain, std::string_view name, std::optional<qui::Hsla> color,
                double size) {
    if (domain) {
        if (const QImage* icon = site_icon_pixels(sender_icons::favicon_for_domain(*domain)))
            return qui::div().flex_shrink_0().size(size).rounded(0.28 * size).overflow_hidden().child(
                qui::image(*icon).object_fit(qui::ObjectFit::Cover).size_full());
    }
    return initials_avatar(name, color, size);
}

qui::Div account_avatar(const Account& account, double size) {
    const Theme& theme = current_theme();
    const qui::Hsla color = account_hex_color(account);
    const std::string domain = account_icon_domain(account);
    // The minimums keep the dot visible on small avatars: size 40 gives a dot of 12.8 and a ring
    // of 2.4, size 20 gives 7 and 1.5 instead of 6.4 and 1.2.
    const double dot = std::max(0.32 * size, 7.0);
    const double ring = std::max(0.06 * size, 1.5);
    // The dot is a sibling of the picture, not its child: a site icon clips its content, and the
    // dot sticks out by a tenth of the size. The disc behind it, in the surface colour, forms the
    // ring.
    return qui::div()
        .relative()
        .flex_shrink_0()
        .size(size)
        .child(avatar(domain, account.displayName, color, size))
        .child(qui::div()
                   .absolute()
                   .right(-0.1 * size)
                   .bottom(-0.1 * size)
                   .flex()
                   .items_center()
                   .justify_center()
                   .size(dot + 2 * ring)
                   .rounded(9999)
                   .bg(theme.surface)
                   .child(qui::div().size(dot).flex_shrink_0().rounded(9999).bg(color)));
}

qui::Hsla account_color(std::span<const Account> accounts, std::string_view account_id) {
    const auto found = std::ranges::find(accounts, account_id, &Account::id);
    if (found == accounts.end()) return parse_hex_color("#8E8E98", current_theme().text_muted);
    return account_hex_color(*found);
}

}  // namespace quillery
