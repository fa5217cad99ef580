/*
 * Turns a key-binding string into menu text by replacing its modifier prefixes.
 */
#include "ui/shortcut_label.h"

namespace quillery {

QString shortcut_label(std::string_view keystroke) {
    // The length is passed because a string_view need not be null-terminated.
    QString label = QString::fromUtf8(keystroke.data(), static_cast<qsizetype>(keystroke.size()));
    label.replace(QStringLiteral("cmd-"), QStringLiteral("Ctrl+"));
    label.replace(QStringLiteral("shift-"), QStringLiteral("Shift+"));
    label.replace(QStringLiteral("alt-"), QStringLiteral("Alt+"));
    return label.toUpper();
}

}  // namespace quillery
