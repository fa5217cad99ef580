#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace qui {

// What the clipboard holds: plain text, and optionally data in the program's
// own format (for example rich text marks) that only this program reads back.
struct ClipboardItem {
    QString text;
    std::optional<QByteArray> private_data;
};

// The private format's MIME type.
inline constexpr const char* kPrivateClipboardMime = "application/x-quillery-clipboard";

void write_clipboard(const ClipboardItem& item);
std::optional<ClipboardItem> read_clipboard();

}  // namespace qui
