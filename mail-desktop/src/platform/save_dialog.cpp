/*
 * Shows a file dialog for saving and turns its outcome into an error, a cancel or one path.
 * Nothing is written here; the dialog's result reaches the caller through the callback.
 */
#include "platform/save_dialog.h"

#include "platform/file_dialog.h"

#include <QFileDialog>

namespace quillery {

void ask_save_path(QWindow* owner, const std::filesystem::path& start_folder, const std::string& suggested_name,
                   std::function<void(SavePathAnswer)> answer) {
    QFileDialog* dialog = new_file_dialog(owner, QString(), start_folder);
    if (!dialog) return answer(Error("nessuna finestra di salvataggio disponibile"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The confirmation before replacing a file stays on (never DontConfirmOverwrite).
    dialog->selectFile(QString::fromStdString(suggested_name));
    show_file_dialog(dialog, [answer = std::move(answer)](std::optional<QStringList> files) {
        // A missing list and an empty one both count as a cancel, so front() is never called on an
        // empty list.
        if (files && !files->empty()) answer(path_of(files->front()));
        else answer(SaveDialogCancelled{});
    });
}

}  // namespace quillery
