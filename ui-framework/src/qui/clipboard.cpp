/*
 * Writes and reads the system clipboard as plain text plus an optional private byte format in the
 * same mime data.
 */
#include "qui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace qui {

void write_clipboard(const ClipboardItem& item) {
    auto* data = new QMimeData();
    data->setText(item.text);
    if (item.private_data) data->setData(kPrivateClipboardMime, *item.private_data);
    QGuiApplication::clipboard()->setMimeData(data);  // the clipboard takes ownership
}

std::optional<ClipboardItem> read_clipboard() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // Private data alone still makes an item, with empty text; a clipboard holding neither reads
    // as none.
    if (!data || (!data->hasText() && !data->hasFormat(kPrivateClipboardMime))) return std::nullopt;
    ClipboardItem item{data->text(), std::nullopt};
    if (data->hasFormat(kPrivateClipboardMime)) item.private_data = data->data(kPrivateClipboardMime);
    return item;
}

}  // namespace qui
