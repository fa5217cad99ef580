// What the system's open and save dialogs share: each is modal to the window
// that asks, so nothing under it can be used or closed meanwhile; each starts
// in the folder given (the user's own folders by default); Qt's texts, dates
// and sizes in it follow the program's language; each answers once, on the
// UI thread.
#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>

class QFileDialog;
class QWindow;

namespace quillery {

// A dialog over `owner` (none: a window of its own) showing `folder`,
// deleted once closed; none without a widget application, which file
// dialogs need.
QFileDialog* new_file_dialog(QWindow* owner, const QString& title, const std::filesystem::path& folder);

// Shows the dialog; `answer` hears the files chosen, or none when it is
// closed without a choice.
void show_file_dialog(QFileDialog* dialog, std::function<void(std::optional<QStringList> files)> answer);

std::filesystem::path path_of(const QString& text);
QString text_of(const std::filesystem::path& path);

}  // namespace quillery
