#include "platform/file_dialog.h"

#include "i18n/qt_translations.h"
#include "i18n/translator.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QWindow>

#include <memory>

namespace quillery {

namespace {

// Qt's file list writes sizes and dates in the system's locale (English
// month names when the system has none): these two columns are written
// again in the program's.
class LocalisedFileColumns final : public QIdentityProxyModel {
public:
    LocalisedFileColumns(QLocale locale, QObject* parent) : QIdentityProxyModel(parent), locale_(std::move(locale)) {}

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files || role != Qt::DisplayRole || (index.column() != kSize && index.column() != kModified))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kModified) return locale_.toString(files->lastModified(source), QLocale::ShortFormat);
        return files->isDir(source) ? QString() : locale_.formattedDataSize(files->size(source));
    }

private:
    static constexpr int kSize = 1;
    static constexpr int kModified = 3;
    QLocale locale_;
};

}  // namespace

QFileDialog* new_file_dialog(QWindow* owner, const QString& title, const std::filesystem::path& folder) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    auto* dialog = new QFileDialog(nullptr, title, text_of(folder));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QLocale locale = qt_locale(current_language());
    dialog->setLocale(locale);
    dialog->setProxyModel(new LocalisedFileColumns(locale, dialog));
    if (owner) {
        // A dialog without a parent widget is modal to the window it is transient for.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(owner);
    }
    dialog->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog;
}

void show_file_dialog(QFileDialog* dialog, std::function<void(std::optional<QStringList> files)> answer) {
    auto pending = std::make_shared<std::function<void(std::optional<QStringList>)>>(std::move(answer));
    auto reply = [pending](std::optional<QStringList> files) {
        if (*pending) std::exchange(*pending, nullptr)(std::move(files));
    };
    QObject::connect(dialog, &QFileDialog::filesSelected, dialog, [reply](const QStringList& files) { reply(files); });
    QObject::connect(dialog, &QDialog::finished, dialog, [reply](int) { reply(std::nullopt); });
    dialog->show();
}

std::filesystem::path path_of(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::filesystem::path(std::u8string(bytes.begin(), bytes.end()));
}

QString text_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()), static_cast<qsizetype>(text.size()));
}

}  // namespace quillery
