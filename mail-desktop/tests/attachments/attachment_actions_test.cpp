/*
 * Follows an attachment from its menu entry to an opened preview or a saved file, with the server,
 * the desktop and the save dialog replaced by recorders in a fixture. A test starts a download,
 * runs the pending work with shell.manual.run_all(), and then reads the opened paths, the dialog
 * requests, the fetch count and the toast. A recorded dialog request stays open until the test
 * calls its answer, and that call is what makes the save go on. Two further tests put up the real
 * Qt save dialog to check its texts, its start folder and its cancel path, and another checks the
 * translation files Qt needs.
 */
#include "view_harness.h"
#include "widget_application.h"

#include "app/mail_app_options.h"
#include "attachments/attachment_file_name.h"
#include "attachments/attachment_preview.h"
#include "i18n/qt_translations.h"
#include "platform/save_dialog.h"
#include "private_file/temp_dir.h"
#include "reader/attachment_list.h"
#include "reader/reader_state.h"

#include <QApplication>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace quillery {
namespace {

namespace fs = std::filesystem;
using quillery::testing::mode_of;
using quillery::testing::read_all;
using quillery::testing::TempDir;

// A server that has the attachments of one message by section, and nothing else.
class AttachmentServer final : public MailTransport {
public:
    // Keyed by AttachmentInfo::section. A section left out stands for a message that has gone from
    // the server.
    std::map<std::string, std::string> parts;
    // Raised before the lookup, so a failed fetch counts as contact with the server too.
    int fetches = 0;

    Result<std::string> fetch_attachment(const MailArchive&, const MailMessage&, const AttachmentInfo& a) override {
        ++fetches;
        auto found = parts.find(a.section);
        if (found == parts.end()) return fail("Email non più presente sul server");
        return found->second;
    }
    // Answers with an empty success instead of the offline error, so a sync during a test reports
    // no failure.
    Result<SyncSummary> sync_all_accounts(const MailArchive&) override { return SyncSummary{}; }
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage&) override { return offline(); }
    Result<void> store_flags(const MailArchive&, const std::vector<MailMessage>&, MessageFlag, bool) override {
        return offline();
    }
    Result<SendOutcome> send_mail(const MailArchive&, const OutgoingMail&, const std::optional<MailMessage>&) override {
        return offline();
    }
    Result<void> add_account(const MailArchive&, const Account&, std::string_view) override { return offline(); }
    Result<void> update_account(const MailArchive&, const Account&, std::optional<std::string_view>) override {
        return offline();
    }
    Result<void> remove_account(const MailArchive&, const std::string&) override { return offline(); }
    Result<void> test_account(const Account&, std::string_view) override { return offline(); }
    Result<void> move_on_server(const MailArchive&, const std::vector<MailMessage>&, FolderRole) override {
        return offline();
    }
    Result<void> delete_on_server(const MailArchive&, const std::vector<MailMessage>&) override { return offline(); }
    Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive&, const MailMessage&) override {
        return offline();
    }
    Result<std::uint64_t> sync_folder(const MailArchive&, const Folder&) override { return offline(); }
    Result<void> watch_inbox(const MailArchive&, const std::string&, StopFlag, ChangeCallback) override {
        return offline();
    }

private:
    // A bare std::unexpected converts to the Result types above whatever value they would carry,
    // so one helper serves them all.
    static std::unexpected<Error> offline() { return fail("Trasporto offline"); }
};

// Sets an environment variable (or unsets it) for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after the setenv or unsetenv below.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    // Puts the old value back, or unsets the variable if it did not exist. Two of these in one
    // scope are undone in reverse order.
    ~ScopedEnv() {
        if (old_) ::setenv(name_, old_->c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    // Kept as a pointer, not copied, so the name must outlive this object. The tests pass string
    // literals.
    const char* name_;
    // No value means the variable was not set, which is different from set but empty.
    std::optional<std::string> old_;
};

// One request for a save path as the program made it. The test plays the user by calling answer
// with a path, a cancellation or an error.
struct DialogRequest {
    fs::path start_folder;
    std::string suggested_name;
    std::function<void(SavePathAnswer)> answer;
};

// Builds the program with recording hooks and a sample message whose two attachments the fake
// server holds. Writing the preview is real; fetching it and opening it on the desktop are not.
class AttachmentActions : public ::testing::Test {
protected:
    explicit AttachmentActions(bool demo = false)
        : shell(demo, std::nullopt, [this](MailAppOptions& options) {
              // server is declared before shell, so it already exists when shell's initialiser
              // passes these options.
              options.transport = server;
              // Runs the body on the calling thread instead of starting one, so a test needs no
              // waiting or locking.
              options.executor.thread = [](const std::string&, std::function<void()> body) { body(); };
              options.hooks.open_attachment_file = [](const fs::path& folder, const std::string& name,
                                                      const std::string& bytes) {
                  return open_attachment_file(folder, name, bytes);
              };
              options.hooks.open_with_desktop = [this](const std::string& path) { opened.push_back(path); };
              // Returns without answering, as a dialog does while the user is still choosing.
              options.hooks.ask_save_path = [this](QWindow*, const fs::path& start, const std::string& name,
                                                   std::function<void(SavePathAnswer)> answer) {
                  dialogs.push_back({start, name, std::move(answer)});
              };
          }) {
        shell.settle();
        message = test::sample_message(test::sample_folder("acc", "INBOX", FolderRole::inbox), 7, "Fattura");
        // The keys match the sections of pdf and invite below.
        server->parts = {{"2", "%PDF-1.7 fattura"}, {"3", "BEGIN:VCALENDAR"}};
    }

    test::AppParts& app() { return *shell.app; }
    // An empty string stands for no toast, so tests can compare without checking for one first.
    std::string toast() const { return shell.app->toast ? shell.app->toast->text : std::string(); }
    // save_as false leads to the preview, true to the question for a path.
    void download(const AttachmentInfo& attachment, bool save_as) {
        download_attachment(app().reader, app(), message, attachment, save_as);
    }

    // The order of these members matters. They are destroyed from the last to the first, so shell
    // goes before the server and the lists its hooks write to.
    std::shared_ptr<AttachmentServer> server = std::make_shared<AttachmentServer>();
    std::vector<std::string> opened;
    std::vector<DialogRequest> dialogs;
    test::ViewHarness shell;
    MailMessage message;
    // The colon in the name is there on purpose: the status line shows it as it is, while the file
    // on disk gets an underscore.
    const AttachmentInfo pdf{"2", "Fattura:2027.pdf", "application/pdf", 17};
    const AttachmentInfo invite{"3", "invito.ics", "text/calendar", 15};
};

TEST_F(AttachmentActions, MenuOffersPreviewOnlyForCommonTypes) {
    struct Case {
        const char* name;
        bool previewable;
    } cases[] = {{"Report.PDF", true}, {"foto.jpg.", true}, {"archivio.zip", false},
                 {"setup.exe", false}, {"README", false},  {"word.", false}};
    for (const Case& c : cases) {
        // The MIME type is the same for all cases, so the answer can come from the name alone.
        // Upper case and a trailing dot do not matter: "foto.jpg." still counts as a picture,
        // while "word." has no extension left.
        const AttachmentInfo attachment{"2", c.name, "application/octet-stream", 1};
        const bool common = is_common_attachment_type(c.name);
        EXPECT_EQ(common, c.previewable) << c.name;
        std::vector<DropdownItem> items =
            attachment_menu(*shell.app, shell.app->reader, message, attachment, common, nullptr);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].id, "attachment-preview");
        EXPECT_EQ(items[0].label, QStringLiteral("Mostra anteprima"));
        // The preview entry is not dropped for other types; it stays in the menu disabled, and
        // then carries a description.
        EXPECT_EQ(items[0].disabled, !c.previewable) << c.name;
        EXPECT_EQ(items[0].description.has_value(), !c.previewable) << c.name;
        EXPECT_EQ(items[1].id, "attachment-save");
        EXPECT_EQ(items[1].label, QStringLiteral("Scarica"));
        EXPECT_FALSE(items[1].disabled);
    }
}

TEST_F(AttachmentActions, PreviewIsStoredPrivatelyAndOpenedOneDownloadAtATime) {
    download(pdf, false);
    // Checked before run_all, while the download is still pending. This is the state that makes
    // the next request be ignored.
    EXPECT_TRUE(is_downloading(app().reader, message, pdf));
    EXPECT_EQ(app().job_status, "Scarico Fattura:2027.pdf…");
    download(invite, true);  // ignored while the first one runs
    EXPECT_TRUE(app().no_job_queued());

    // Carries the pending download through to the opened file.
    shell.manual.run_all();
    EXPECT_FALSE(is_downloading(app().reader, message, pdf));
    ASSERT_EQ(opened.size(), 1u);
    const fs::path preview = opened.front();
    // Two levels up, because the copy lies in a folder of its own inside Previews.
    EXPECT_EQ(preview.parent_path().parent_path(), app().paths.data_dir / "Previews");
    EXPECT_EQ(preview.filename(), "Fattura_2027.pdf");
    EXPECT_EQ(read_all(preview), "%PDF-1.7 fattura");
    EXPECT_EQ(mode_of(preview), 0600u);  // readable by the user only, never executable
    // The ignored request for the invitation never reached the server, not even later.
    EXPECT_EQ(server->fetches, 1);
    EXPECT_TRUE(dialogs.empty());

    download(invite, true);  // the next one may start now
    EXPECT_TRUE(is_downloading(app().reader, message, invite));
}

TEST_F(AttachmentActions, FailedDownloadsSayWhyAndFreeTheChip) {
    // Section 9 is not among the server's parts, so the fetch itself fails.
    const AttachmentInfo gone{"9", "perso.pdf", "application/pdf", 1};
    download(gone, false);
    shell.manual.run_all();
    EXPECT_EQ(toast(), "Download dell'allegato non riuscito: Email non più presente sul server");
    // A failure has to clear this as a success does, or later downloads would be ignored.
    EXPECT_FALSE(app().reader.downloading_attachment);
    EXPECT_TRUE(opened.empty());

    // A type that may not be previewed is refused before anything is written.
    const AttachmentInfo program{"2", "setup.exe", "application/octet-stream", 1};
    download(program, false);
    shell.manual.run_all();
    EXPECT_EQ(toast(), "Download dell'allegato non riuscito: setup.exe: anteprima non disponibile");
    EXPECT_FALSE(fs::exists(app().paths.data_dir / "Previews" / "setup.exe"));
}

TEST_F(AttachmentActions, SaveAsAsksInDownloadsAndWritesOnlyTheChosenPath) {
    TempDir home;
    fs::create_directory(home.path() / "Downloads");
    // Set explicitly, because the mode create_directory gives depends on the umask and the test
    // compares it again after saving.
    fs::permissions(home.path() / "Downloads", fs::perms(0755));  // as such folders usually are
    // Must come before the download, since the start folder is derived from HOME. Declared after
    // home, so the variable is restored before the folder is deleted.
    ScopedEnv set_home("HOME", home.path().string());

    // The outer spaces go and the slashes and the colon become underscores, while the leading dots
    // stay. What remains is one file name, not a path into another folder.
    const AttachmentInfo odd{"2", "  ../conti/fattura:1.pdf ", "application/pdf", 17};
    download(odd, true);
    shell.manual.run_all();
    EXPECT_FALSE(app().reader.downloading_attachment);  // cleared before the dialog answers
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].start_folder, home.path() / "Downloads");
    EXPECT_EQ(dialogs[0].suggested_name, ".._conti_fattura_1.pdf");

    // Cancelled: nothing written, nothing said.
    const std::string before = toast();
    dialogs[0].answer(SaveDialogCancelled{});
    EXPECT_EQ(toast(), before);
    EXPECT_TRUE(fs::is_empty(home.path() / "Downloads"));

    // Chosen (the dialog confirmed replacing the file that is there).
    download(pdf, true);
    shell.manual.run_all();
    // An assertion, because answering dialogs[1] would read past the list if no second request
    // came.
    ASSERT_EQ(dialogs.size(), 2u);
    const fs::path chosen = home.path() / "Downloads" / "fattura.pdf";
    { std::ofstream(chosen) << "older"; }
    // Starts the old file with other permissions, so that 0600 below can only come from the save.
    fs::permissions(chosen, fs::perms(0755));
    dialogs[1].answer(chosen);
    EXPECT_EQ(toast(), "Allegato salvato: fattura.pdf");
    EXPECT_EQ(read_all(chosen), "%PDF-1.7 fattura");
    EXPECT_EQ(mode_of(chosen), 0600u);
    EXPECT_EQ(mode_of(home.path() / "Downloads"), 0755u);  // the user's folder is left as it is
    // One entry means the older file was replaced and no temporary file stayed beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(home.path() / "Downloads"), fs::directory_iterator()), 1);

    // The dialog's or the write's failure is shown.
    download(pdf, true);
    shell.manual.run_all();
    // The index goes on counting over the whole test: the cancelled and the successful save took 0
    // and 1.
    dialogs[2].answer(Error("portale non raggiungibile"));
    EXPECT_EQ(toast(), "Impossibile salvare l'allegato: portale non raggiungibile");
    download(pdf, true);
    shell.manual.run_all();
    // The folder "manca" does not exist, so the write fails. Just the start of the toast is
    // compared, since the rest is the error's own text.
    dialogs[3].answer(home.path() / "manca" / "fattura.pdf");
    EXPECT_TRUE(toast().starts_with("Impossibile salvare l'allegato: ")) << toast();
}

// Without HOME the folder comes from USERPROFILE. It is an empty temporary folder, so there is no
// Downloads in it and the dialog starts in the profile folder itself.
TEST_F(AttachmentActions, TheDialogStartsInTheHomeFolderWithoutDownloads) {
    TempDir profile;
    ScopedEnv no_home("HOME", std::nullopt);
    ScopedEnv set_profile("USERPROFILE", profile.path().string());
    download(pdf, true);
    shell.manual.run_all();
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].start_folder, profile.path());
}

// The same fixture with the demo flag on; the fake server still has the files, so a fetch would
// succeed and be counted.
class DemoAttachmentActions : public AttachmentActions {
protected:
    DemoAttachmentActions() : AttachmentActions(true) {}
};

TEST_F(DemoAttachmentActions, NeverContactAServer) {
    for (bool save_as : {false, true}) {
        download(pdf, save_as);
        // The toast is there before run_all: the demo refuses at once instead of starting a job
        // that fails.
        EXPECT_EQ(toast(), "Nella demo gli allegati non si scaricano: nessuna connessione ai server.");
        EXPECT_FALSE(app().reader.downloading_attachment);
        // Run all the same, to show that no download was left waiting.
        shell.manual.run_all();
        EXPECT_EQ(server->fetches, 0);
    }
}

// Gives the first visible file dialog, or null. Hidden ones are passed over, so a dialog that was
// closed but not yet deleted is not mistaken for the open one.
QFileDialog* open_file_dialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) return found;
    return nullptr;
}

TEST_F(AttachmentActions, TheSaveDialogSpeaksTheProgramsLanguageAndFollowsItsChanges) {
    TempDir folder;
    std::optional<SavePathAnswer> answer;
    // The callback writes to a local variable, so the dialog has to be finished before this test
    // returns.
    ask_save_path(nullptr, folder.path(), "fattura.pdf", [&](SavePathAnswer value) { answer = std::move(value); });
    QFileDialog* dialog = open_file_dialog();
    ASSERT_TRUE(dialog);
    const struct {
        const char* language;
        const char* look_in;
        const char* save;
        const char* cancel;
    } cases[] = {{"de", "Suchen in:", "Speichern", "Abbrechen"},
                 {"it", "Cerca in:", "Salva", "Annulla"},
                 {"en", "Look in:", "&Save", "Cancel"}};
    for (const auto& c : cases) {
        // The dialog stays open through all three languages, so its texts must change in place and
        // not just when it is created.
        app().shell.set_language(c.language);
        // Qt passes a language change on to the windows as posted events. Without this the labels
        // would still be in the previous language.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(dialog->labelText(QFileDialog::LookIn), c.look_in) << c.language;
        // The ampersand marks a keyboard shortcut and may differ between translations, so it is
        // removed before comparing.
        EXPECT_EQ(dialog->labelText(QFileDialog::Accept).remove('&'), QString(c.save).remove('&')) << c.language;
        EXPECT_EQ(dialog->labelText(QFileDialog::Reject).remove('&'), c.cancel) << c.language;
    }
    dialog->reject();
    // Deferred deletions are not covered by a plain sendPostedEvents call here, so they are asked
    // for by type. A dialog waiting for deletion is then gone before the next test looks for one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(answer && std::holds_alternative<SaveDialogCancelled>(*answer));
}

TEST(QtTranslations, EveryLanguageOfTheProgramHasQtsOwn) {
    const struct {
        const char* language;
        const char* file;
    } cases[] = {{"en", ""},        {"it", "qtbase_it"}, {"de", "qtbase_de"},       {"es", "qtbase_es"},
                 {"fr", "qtbase_fr"}, {"ja", "qtbase_ja"}, {"nl", "qtbase_nl"},     {"pt-BR", "qtbase_pt_BR"},
                 {"zh-Hans", "qtbase_zh_CN"}, {"xx", "qtbase_it"}};
    // English has no file because Qt's own texts are already English. Tags with a region or script
    // are mapped to Qt's spelling, as "zh-Hans" to "qtbase_zh_CN", and an unknown language falls
    // back to Italian.
    for (const auto& c : cases) {
        const std::string file = qt_translation_name(c.language);
        EXPECT_EQ(file, c.file) << c.language;
        if (file.empty()) continue;
        QTranslator translator;
        // Loading it proves that the file is installed, which a comparison of names would not.
        EXPECT_TRUE(translator.load(QString::fromStdString(file), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            << file << " (scripts/bootstrap installs qt6-translations-l10n)";
    }
}

TEST(SaveDialog, StartsInTheFolderWithTheNameAndConfirmsReplacing) {
    TempDir folder;
    std::optional<SavePathAnswer> answer;
    ask_save_path(nullptr, folder.path(), "fattura.pdf", [&](SavePathAnswer value) { answer = std::move(value); });
    QFileDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(widget)) dialog = found;
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The save replaces an existing file without asking again, so the question has to come from
    // the dialog.
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(fs::path(dialog->directory().absolutePath().toStdString()), folder.path());
    const QStringList chosen = dialog->selectedFiles();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(fs::path(chosen.front().toStdString()), folder.path() / "fattura.pdf");
    // ask_save_path returns while the dialog is still open; the answer comes later through the
    // callback.
    EXPECT_FALSE(answer);

    dialog->reject();
    // No events are processed in between, so the cancellation is reported during reject itself.
    ASSERT_TRUE(answer);
    EXPECT_TRUE(std::holds_alternative<SaveDialogCancelled>(*answer));
}

}  // namespace
}  // namespace quillery
