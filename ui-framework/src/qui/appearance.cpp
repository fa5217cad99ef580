/*
 * Picks light or dark from the desktop portal's setting, or from the application palette when the
 * portal gives no usable answer.
 */
#include "qui/appearance.h"

#include "qui/desktop_settings.h"

#include <QGuiApplication>
#include <QPalette>
#include <optional>

namespace qui {

namespace {

// org.freedesktop.appearance color-scheme: 0 no preference, 1 dark, 2 light.
std::optional<Appearance> portal_appearance() {
    const auto value = read_portal_setting("org.freedesktop.appearance", "color-scheme");
    if (!value) return std::nullopt;
    bool ok = false;
    const uint scheme = value->toUInt(&ok);
    // A value that is no number and "no preference" both leave the choice to the palette.
    if (!ok || scheme == 0) return std::nullopt;
    return scheme == 1 ? Appearance::Dark : Appearance::Light;
}

}  // namespace

Appearance detect_appearance() {
    if (auto portal = portal_appearance()) return *portal;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A lightness of exactly 0.5 counts as light.
    return window.lightnessF() < 0.5 ? Appearance::Dark : Appearance::Light;
}

}  // namespace qui
