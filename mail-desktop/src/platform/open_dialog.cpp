/*
 * Shows a file dialog for opening and turns its outcome into one of three answers: an error, a
 * cancel or a list of paths. The mode is set before the dialog is shown, and the result arrives
 * later in a callback.
 */
#include "platform/open_dialog.h"

#include "platform/file_dialog.h"
#include "platform/user_folders.h"

#include <QFileDialog>

namespace quillery {

void ask_open_paths(QWindow* owner, const QString& title, OpenChoice choice, std::function<void(OpenPathsAnswer)> answer) {
    QFileDialog* dialog = new_file_dialog(owner, title, file_dialog_start_folder());
    // This answer is given before the function returns, while answer has not yet been moved into
    // the callback below.
    if (!dialog) return answer(Error("nessuna finestra di selezione disponibile"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(choice == OpenChoice::SeveralFiles ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    show_file_dialog(dialog, [answer = std::move(answer)](std::optional<QStringList> files) {
        if (!files) return answer(OpenDialogCancelled{});
        std::vector<std::filesystem::path> paths;
        for (const QString& file : *files) paths.push_back(path_of(file));
        answer(std::move(paths));
    });
}

}  // namespace quillery
