// How a keystroke of the key-binding form is shown beside a menu entry.
#pragma once

#include <QString>
#include <string_view>

namespace quillery {

// "cmd-x" shows as "CTRL+X", "cmd-shift-r" as "CTRL+SHIFT+R".
QString shortcut_label(std::string_view keystroke);

}  // namespace quillery
