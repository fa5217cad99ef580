/*
 * Opens a Qt file dialog without blocking and hands the outcome to a callback as paths, a cancel
 * or an error. The dialog deletes itself on close, and the callback lives on in its signal
 * connections.
 */
#include "composer/attachment_picker.h"

#include <QApplication>
#include <QFileDialog>

#include <memory>

namespace quillery {

void ask_attachment_paths(const std::string& prompt, std::function<void(PickAnswer)> answer) {
    // File dialogs are widgets: without a widget application there is none.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // This answer arrives before the function returns; the dialog's answers come later, from
        // its signals.
        answer(Error("nessuna finestra di selezione disponibile"));
        return;
    }
    auto* dialog = new QFileDialog(nullptr, QString::fromStdString(prompt));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    auto pending = std::make_shared<std::function<void(PickAnswer)>>(std::move(answer));
    // One dialog can emit both signals below. The first takes the shared callback and empties it
    // before calling, so a second finds nothing to call.
    auto reply = [pending](PickAnswer value) {
        if (!*pending) return;
        auto once = std::move(*pending);
        *pending = nullptr;
        once(std::move(value));
    };
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [reply](const QStringList& files) {
        std::vector<std::filesystem::path> paths;
        for (const QString& file : files) {
            // Going through UTF-8 keeps non-ASCII names intact whatever the platform's narrow
            // encoding.
            const QByteArray bytes = file.toUtf8();
            paths.emplace_back(std::u8string(bytes.begin(), bytes.end()));
        }
        reply(std::move(paths));
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [reply](int) { reply(PickCancelled{}); });
    dialog->open();
}

}  // namespace quillery
