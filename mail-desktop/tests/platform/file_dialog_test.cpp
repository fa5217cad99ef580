// The system's file dialogs as a user meets them: the composer's Attach
// dialog holds its window (no picker opens, no close) until it closes, and
// starts in the user's Downloads; the save dialog holds the window it was
// asked over; both write their dates and sizes in the program's language.
#include "../composer/composer_shell.h"
#include "widget_application.h"
#include "i18n/qt_translations.h"
#include "i18n/translator.h"
#include "platform/open_dialog.h"
#include "platform/save_dialog.h"
#include "qui/div.h"
#include "qui/platform_input.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace quillery::test {
namespace {

namespace fs = std::filesystem;

// Returns the first visible dialog, so a test has to close one before it looks for the next. The
// result is null when none is shown, and it finds only dialogs that Qt draws as widgets.
QFileDialog* shown_file_dialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

// Rejecting counts as a cancel. Deferred deletions are then carried out at once instead of waiting
// for an event loop, so the pointer must not be used after this call.
void close_dialog(QFileDialog* dialog) {
    dialog->reject();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// HOME pointed at a fresh folder with a Downloads folder, for one test.
class FreshHome {
public:
    // Create this before the shell under test, so that HOME already points here when the program
    // looks for the user's folders.
    FreshHome() {
        fs::create_directory(folder_.path() / "Downloads");
        if (const char* home = std::getenv("HOME")) old_ = home;
        ::setenv("HOME", folder_.path().c_str(), 1);
    }
    ~FreshHome() {
        if (old_) ::setenv("HOME", old_->c_str(), 1);
        else ::unsetenv("HOME");
    }
    fs::path downloads() const { return folder_.path() / "Downloads"; }

private:
    TempFolder folder_;
    // Empty means HOME was not set at all, which the destructor must tell apart from a HOME set to
    // an empty string.
    std::optional<std::string> old_;
};

struct AttachShell : OpenShell {
    AttachShell() : OpenShell(2) { open({}); }
    // The callback runs the shell's queued work and redraws, so that look-ups by id see the state
    // the input led to. It captures this shell, which must outlive the returned input.
    qui::testing::PlatformInput input() {
        return qui::testing::PlatformInput(window->window(), [this] {
            shell.manual.run_all();
            window->draw();
        });
    }
    // The picker has no flag to ask here; it counts as open when its first item is among the
    // window's elements.
    bool sender_picker_open() { return window->find("composer-sender-item-0") != nullptr; }
};

TEST(FileDialogs, TheAttachDialogHoldsTheComposerUntilItClosesAndStartsInDownloads) {
    FreshHome home;
    AttachShell s;
    auto input = s.input();
    input.click("composer-attach");
    QFileDialog* dialog = shown_file_dialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), home.downloads());
    // The transient parent is what ties the dialog to this composer's window rather than to the
    // program as a whole.
    EXPECT_EQ(dialog->windowHandle()->transientParent(), s.window->window().native_window());

    // Under the dialog the composer takes no click and no key.
    input.click("composer-sender-trigger");
    EXPECT_FALSE(s.sender_picker_open());
    input.click("win-close");
    input.key("ctrl-w");
    EXPECT_FALSE(s.composer->closing);

    close_dialog(dialog);
    // The same click that did nothing under the dialog works now, which shows that it was held
    // back before and had not simply missed its target.
    input.click("composer-sender-trigger");
    EXPECT_TRUE(s.sender_picker_open());
}

TEST(FileDialogs, TheSaveDialogHoldsTheWindowItWasAskedOver) {
    int clicks = 0;
    qui::testing::TestWindow t(qui::testing::view_of([&](qui::Window&) {
        return qui::into_element(qui::div().size_full().child(
            qui::div().id("button").size(40).on_click([&](const qui::ClickEvent&, qui::Window&) { ++clicks; })));
    }));
    t.draw();
    qui::testing::PlatformInput input(t.window());
    TempFolder folder;
    // The answer is ignored, since this test is about the window underneath and not about the
    // chosen path.
    ask_save_path(t.window().native_window(), folder.path(), "fattura.pdf", [](SavePathAnswer) {});
    QFileDialog* dialog = shown_file_dialog();
    ASSERT_TRUE(dialog);
    input.click("button");
    EXPECT_EQ(clicks, 0);
    close_dialog(dialog);
    input.click("button");
    EXPECT_EQ(clicks, 1);
}

// The file's row as the dialog's list shows it, once the folder has been
// read (on a thread of Qt's: the details arrive after the names).
QModelIndex row_of(QFileDialog& dialog, const fs::path& file) {
    // The model is a child of the dialog only when Qt draws the dialog itself; otherwise the
    // caller gets an invalid row.
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (!files) return {};
    const QString path = QString::fromStdString(file.string());
    // The view may show the model through a proxy, whose rows differ from the model's, so the
    // index is mapped before use. It is looked up afresh on each call because rows can move while
    // the folder loads.
    const auto shown = [&] {
        const QModelIndex source = files->index(path);
        return dialog.proxyModel() ? dialog.proxyModel()->mapFromSource(source) : source;
    };
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    // Column 1 is the size, which stays empty until the details are in. After the deadline the row
    // is returned as it stands, and the caller has to check it.
    while (!deadline.hasExpired() && shown().siblingAtColumn(1).data().toString().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return shown();
}

TEST(FileDialogs, DatesAndSizesAreWrittenInTheProgramsLanguage) {
    TempFolder folder;
    const fs::path file = folder.path() / "fattura.pdf";
    { std::ofstream(file) << std::string(2048, 'x'); }
    // Day and month differ, so a date written in the wrong order shows as 3/5 instead of 5/3.
    const QDateTime modified(QDate(2024, 3, 5), QTime(9, 30));
    {
        // The time is stamped after the content is written, because writing would set it to the
        // present again.
        QFile stamped(QString::fromStdString(file.string()));
        ASSERT_TRUE(stamped.open(QIODevice::ReadWrite));
        ASSERT_TRUE(stamped.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    for (const char* language : {"it", "de", "en"}) {
        SCOPED_TRACE(language);
        // The language has to be in place before the dialog is created, as its dates and sizes are
        // compared with that language's locale.
        install_catalog(load_catalog(language));
        std::optional<OpenPathsAnswer> answer;
        ask_open_paths(nullptr, "Allega", OpenChoice::SeveralFiles, [&](OpenPathsAnswer a) { answer = std::move(a); });
        QFileDialog* dialog = shown_file_dialog();
        ASSERT_TRUE(dialog);
        dialog->setDirectory(QString::fromStdString(folder.path().string()));
        const QModelIndex row = row_of(*dialog, file);
        ASSERT_TRUE(row.isValid());
        const QLocale locale = qt_locale(language);
        const auto cell = [&](int column) { return row.siblingAtColumn(column).data().toString().toStdString(); };
        EXPECT_EQ(cell(3), locale.toString(modified, QLocale::ShortFormat).toStdString());
        // This holds for English too, because the short format writes the month as a number.
        EXPECT_EQ(cell(3).find("Mar"), std::string::npos) << "no English month";
        EXPECT_EQ(cell(1), locale.formattedDataSize(2048).toStdString());
        close_dialog(dialog);
        // Closing the dialog must still deliver an answer, and that answer must be the cancelled
        // one.
        EXPECT_TRUE(answer && std::holds_alternative<OpenDialogCancelled>(*answer));
    }
    // The loop ends on English and the installed catalog outlives this test, so Italian is put
    // back for whatever runs next.
    install_catalog(load_catalog("it"));
}

}  // namespace
}  // namespace quillery::test
