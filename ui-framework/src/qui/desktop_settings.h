#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace qui {

// Whether the desktop asks for scroll bars that always show, rather than
// ones that show while scrolling or under the pointer: on Linux the desktop
// portal's overlay-scrolling setting, on Windows the accessibility setting
// that hides scroll bars automatically. Read once; no answer means overlay
// bars.
bool desktop_wants_permanent_scroll_bars();

// A setting the desktop portal's Settings interface reads over the session
// bus (unwrapped from its variants); unset when no portal answers.
std::optional<QVariant> read_portal_setting(const QString& name_space, const QString& key);

namespace detail {
// The platform's answer, unset when it gives none.
std::optional<bool> read_permanent_scroll_bars();
}  // namespace detail

namespace testing {
// Stands in for the desktop's answer (unset: ask the desktop again).
void set_permanent_scroll_bars(std::optional<bool> permanent);
}  // namespace testing

}  // namespace qui
