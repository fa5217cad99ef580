#pragma once

namespace qui {

enum class Appearance { Light, Dark };

// The desktop's colour scheme: the desktop portal's setting over D-Bus where
// one answers, else the lightness of the application palette's window colour.
Appearance detect_appearance();

}  // namespace qui
