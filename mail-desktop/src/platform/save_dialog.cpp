#include "platform/save_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QString>

#include <memory>

namespace quillery {

namespace {

QString utf8_text(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

std::filesystem::path utf8_path(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

std::string path_text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

void ask_save_path(const std::filesystem::path& start_folder, const std::string& suggested_name,
                   std::function<void(SavePathAnswer)> answer) {
    // File dialogs are widgets: without a widget application there is none.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        answer(Error("nessuna finestra di salvataggio disponibile"));
        return;
    }
    auto* dialog = new QFileDialog(nullptr, QString(), utf8_text(path_text(start_folder)));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The confirmation before replacing a file stays on (never DontConfirmOverwrite).
    dialog->selectFile(utf8_text(suggested_name));

    auto pending = std::make_shared<std::function<void(SavePathAnswer)>>(std::move(answer));
    auto reply = [pending](SavePathAnswer value) {
        if (!*pending) return;
        auto once = std::move(*pending);
        *pending = nullptr;
        once(std::move(value));
    };
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                     [reply](const QString& file) { reply(utf8_path(file)); });
    QObject::connect(dialog, &QDialog::finished, dialog, [reply](int) { reply(SaveDialogCancelled{}); });
    dialog->open();
}

}  // namespace quillery
