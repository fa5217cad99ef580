/*
 * Takes the local AI model through download, verification, deletion and replacement in a test
 * window with a scripted server, checking status, texts and files along the way. Clicks and direct
 * calls start their work through model_install.start_thread, which several tests swap for a
 * starter that holds, refuses or at once runs the thread's body, so that a passing state can be
 * seen reliably. What a thread reports is then awaited with run_until. The settings page and the
 * setup sheet both follow local_model.install_status, and w.refresh() comes before a newly opened
 * sheet is read.
 */
#include "model_window.h"

#include "ai_model/model_install.h"
#include "ai_model/model_install_options.h"
#include "model/model_catalog.h"
#include "model/model_files.h"
#include "reader/summary.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quillery::test {
namespace {

namespace fs = std::filesystem;
using install_status::Downloading;
using install_status::Failed;
using install_status::Installed;
using install_status::NotInstalled;

// The text for a failed checksum. A file that passes as installed but cannot be loaded as a model
// has another text and offers other buttons.
constexpr const char* kDamaged = "Il modello scaricato è danneggiato (controllo di integrità non superato)";

// Replaces any file already there. The folder must exist, since a stream that cannot open its file
// drops the bytes without an error.
void write_bytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

SheetKind setup_sheet() { return SheetKind::of(SheetKind::Kind::AiSetup); }

bool setup_open(AppParts& app) { return app.sheet && app.sheet->kind == SheetKind::Kind::AiSetup; }

// Lists one message and marks it as open in the reader, so that a summary asked for it applies to
// what is on screen.
MailMessage shown_message(AppParts& app) {
    const MailMessage message = sample_message(sample_folder("a", "INBOX", FolderRole::inbox), 7, "Preventivo");
    show_messages(app, {message});
    app.reader.open_message_id = message.id;
    return message;
}

// Starts nothing: the thread bodies are kept, or the start fails.
struct HeldThreads {
    // Kept in the order of the starts, so a test picks a body by its index and runs it on its own
    // thread when it wants to.
    std::vector<std::function<void()>> bodies;
    // When set, each start fails with this text and no body is kept.
    std::optional<std::string> refusal;
    ThreadStarter starter() {
        // The starter holds a pointer to this struct, which must therefore stay alive and in place
        // for as long as the starter may be called.
        return [this](std::string_view, std::function<void()> body) -> Result<void> {
            if (refusal) return fail(*refusal);
            bodies.push_back(std::move(body));
            return {};
        };
    }
};

// Runs each body before the start returns: a thread that is done before its
// starter goes on.
ThreadStarter threads_done_at_once() {
    return [](std::string_view, std::function<void()> body) -> Result<void> {
        body();
        return {};
    };
}

TEST(ModelInstall, DownloadsVerifiesRunsTheWaitingSummaryAndDeletes) {
    ModelWindow w;
    const MailMessage message = shown_message(w.app());
    EXPECT_TRUE(w.contains("settings-content", "Da scaricare"));
    EXPECT_EQ(w.text_of("ai-model-download"), "Scarica modello");

    toggle_summary(w.app().reader, w.app(), message);  // the model is missing: the sheet offers it
    w.refresh();
    ASSERT_TRUE(setup_open(w.app()));
    // The request is remembered rather than lost: once the model is installed, the summary starts
    // for this same message.
    EXPECT_EQ(w.app().local_model.pending_summary, message.id);
    // The download's thread waits until the sheet has been seen downloading:
    // a running one may have fetched the whole file by then.
    const ThreadStarter own_threads = w.app().model_install.start_thread;
    HeldThreads threads;
    w.app().model_install.start_thread = threads.starter();
    w.window.click("ai-setup-download");
    w.refresh();
    ASSERT_TRUE(w.status_is<Downloading>());
    EXPECT_TRUE(w.exists("ai-setup-cancel"));
    EXPECT_FALSE(w.exists("ai-setup-later"));
    EXPECT_TRUE(w.exists("model-download-progress"));
    // Later threads start for real again. Only the download's body, already held, is run by hand
    // below.
    w.app().model_install.start_thread = own_threads;
    ASSERT_EQ(threads.bodies.size(), 1u);
    threads.bodies[0]();

    w.run_until([&] { return w.status_is<Installed>(); });
    // Success closes the sheet and turns the waiting request into a running summary, without
    // another click.
    EXPECT_FALSE(w.app().sheet);
    ASSERT_TRUE(w.app().reader.summary);
    EXPECT_EQ(w.app().reader.summary->message_id, message.id);
    EXPECT_TRUE(is_model_installed(w.spec, w.models));
    EXPECT_FALSE(fs::exists(w.partial()));
    ASSERT_EQ(w.server.requests().size(), 1u);
    // Both ends of an HTTP range are included, so this asks for 300000 bytes. It starts at 0
    // because there was no partial file, and it is the only request.
    EXPECT_EQ(w.server.requests()[0].range, "bytes=0-299999");
    // The file passes the checks but is no model: the summary ends with the engine's error.
    w.run_until([&] { return !w.app().reader.summary->generating && w.status_is<Installed>(); });
    EXPECT_TRUE(w.app().reader.summary->error);
    EXPECT_TRUE(w.contains("settings-content", "Pronta"));

    // An installed model goes without a toast: its card changes when the
    // files are gone, even when they are gone before the click returns.
    w.app().model_install.start_thread = threads_done_at_once();
    w.window.click("ai-model-delete");
    EXPECT_FALSE(w.app().toast);
    w.run_until([&] { return w.status_is<NotInstalled>(); });
    EXPECT_FALSE(w.app().toast);
    EXPECT_FALSE(fs::exists(w.model_file()));
    EXPECT_EQ(w.text_of("ai-model-download"), "Scarica modello");
}

TEST(ModelInstall, CancellingKeepsTheSheetOpenAndOffersToResume) {
    ModelWindow w;
    // A thousand bytes of an earlier attempt are enough for the button to offer resuming instead
    // of a fresh download.
    write_bytes(w.partial(), w.data.substr(0, 1000));
    w.reset_model();
    EXPECT_EQ(w.text_of("ai-model-download"), "Riprendi il download");
    // Answers from byte 1000 on but sends only 3000 bytes and then stalls. The download can reach
    // 4000 bytes at most and never ends by itself, so the cancel is sure to meet it midway.
    w.script = [&](const HttpRequest&) {
        HttpAnswer answer = partial_answer(w.data, 1000, w.data.size() - 1);
        answer.body.resize(3000);
        answer.stall = true;
        return answer;
    };
    // A waiting request, set here to see that cancelling drops it.
    w.app().local_model.pending_todo = "a|INBOX|7";
    w.app().shell.open_sheet(setup_sheet());
    w.refresh();
    EXPECT_EQ(w.text_of("ai-setup-download"), "Riprendi il download");

    w.window.click("ai-setup-download");
    w.run_until([&] {
        const auto* downloading = std::get_if<Downloading>(&w.app().local_model.install_status);
        // More than 1000 proves that new bytes have arrived, since a resumed download counts those
        // already on disk.
        return downloading && downloading->downloaded > 1000;
    });
    EXPECT_TRUE(w.contains("sheet", "Puoi chiudere questa finestra"));
    w.window.click("ai-setup-cancel");
    // The request is dropped as soon as the button is clicked, while the status has to wait for
    // the thread to notice the cancel.
    EXPECT_FALSE(w.app().local_model.pending_todo);
    EXPECT_TRUE(w.status_is<Downloading>());  // until the download reports

    w.run_until([&] { return w.status_is<NotInstalled>(); });
    ASSERT_TRUE(setup_open(w.app()));
    const std::uint64_t kept = std::get<NotInstalled>(w.app().local_model.install_status).partial_bytes;
    EXPECT_GT(kept, 1000u);
    // The status must report what is really on disk, because the next attempt continues from
    // there.
    EXPECT_EQ(kept, fs::file_size(w.partial()));
    EXPECT_EQ(w.text_of("ai-setup-download"), "Riprendi il download");
    EXPECT_TRUE(w.exists("ai-setup-later"));
}

TEST(ModelInstall, AFileThatFailsVerificationIsRemovedAndTheRetryStartsAfresh) {
    ModelWindow w;
    std::string damaged = w.data;
    // Flips one bit and keeps the length, so only the checksum can tell this file from the good
    // one.
    damaged[500] = static_cast<char>(damaged[500] ^ 1);
    w.serve(damaged);
    w.window.click("ai-model-download");
    w.run_until([&] { return w.status_is<Failed>(); });
    EXPECT_EQ(std::get<Failed>(w.app().local_model.install_status).text, kDamaged);
    // The damaged bytes must not remain, or the retry would resume after them and fail again.
    EXPECT_FALSE(fs::exists(w.partial()));
    EXPECT_TRUE(w.contains("settings-content", "Non disponibile"));
    EXPECT_EQ(w.text_of("ai-model-error"), kDamaged);
    EXPECT_EQ(w.text_of("ai-model-download"), "Riprova");
    w.app().shell.open_sheet(setup_sheet());
    w.refresh();
    EXPECT_EQ(w.text_of("ai-setup-error"), kDamaged);
    EXPECT_EQ(w.text_of("ai-setup-download"), "Riprova");

    // The retry's thread waits until its start has been seen: a running one
    // may already have reported bytes when the click returns.
    HeldThreads threads;
    w.app().model_install.start_thread = threads.starter();
    w.serve(w.data);
    w.window.click("ai-setup-download");
    // The total is known before the server answers, and the count starts at 0 because nothing of
    // the first attempt was kept.
    EXPECT_EQ(w.app().local_model.install_status, ModelInstallStatus(Downloading{0, w.data.size()}));
    ASSERT_EQ(threads.bodies.size(), 1u);
    threads.bodies[0]();
    w.run_until([&] { return w.status_is<Installed>(); });
    // The last request is the retry's, as the list still holds the first attempt. Its range starts
    // at 0, so the whole file is fetched again.
    EXPECT_EQ(w.server.requests().back().range, "bytes=0-299999");
    EXPECT_FALSE(w.exists("sheet"));
}

// A load that finds the installed file is not a model: the page and the
// sheet stop calling the model ready, say the file is damaged and offer to
// delete it, alone or to fetch it again.
TEST(ModelInstall, AFileALoadFindsDamagedIsOfferedForDeletionAndReplacement) {
    ModelWindow w;
    // The catalogue's own file name at its full size (sparse), that is no model.
    const ModelSpec& catalogue = default_model_spec();
    // The file gets four wrong bytes and is then stretched to the catalogue's size. That is enough
    // for the status to read Installed, so the damage comes to light only when a summary tries to
    // load the model.
    const fs::path catalogue_file = model_file_path(catalogue, w.models);
    write_bytes(catalogue_file, "NOPE");
    fs::resize_file(catalogue_file, catalogue.size_bytes);
    w.app().local_model.spec = &catalogue;
    w.app().local_model.install_status = refresh_install_status(w.app().local_model);
    ASSERT_TRUE(w.status_is<Installed>());

    const MailMessage message = shown_message(w.app());
    toggle_summary(w.app().reader, w.app(), message);
    w.run_until([&] { return w.status_is<Failed>(); });
    // The true marks the installed file itself as damaged. With it the button reads "Elimina e
    // scarica di nuovo", where the failed download in the previous test gave "Riprova".
    EXPECT_EQ(w.app().local_model.install_status, ModelInstallStatus(Failed{"Il file scaricato non è un modello valido", true}));
    ASSERT_TRUE(w.app().reader.summary);
    EXPECT_EQ(w.app().reader.summary->error, "Il file scaricato non è un modello valido");
    EXPECT_TRUE(w.contains("settings-content", "AI locale|Il file del modello è danneggiato: eliminalo e scaricalo di "
                                               "nuovo.|Non disponibile"));
    EXPECT_EQ(w.text_of("ai-model-error"), "Il file scaricato non è un modello valido");
    EXPECT_EQ(w.text_of("ai-model-download"), "Elimina e scarica di nuovo");

    // The next request offers the sheet instead of failing again.
    toggle_summary(w.app().reader, w.app(), message);  // hides the failed summary
    toggle_summary(w.app().reader, w.app(), message);
    w.refresh();
    ASSERT_TRUE(setup_open(w.app()));
    EXPECT_EQ(w.text_of("ai-setup-error"), "Il file del modello è danneggiato: eliminalo e scaricalo di nuovo.");
    EXPECT_EQ(w.text_of("ai-setup-download"), "Elimina e scarica di nuovo");
    w.app().shell.close_sheet();
    w.refresh();

    w.window.click("ai-model-delete");
    w.run_until([&] { return w.status_is<NotInstalled>(); });
    EXPECT_FALSE(fs::exists(catalogue_file));

    // Fetching again removes the damaged file unread and downloads afresh.
    w.reset_model();
    // As long as the good file but with other content, so its size gives nothing away. No load
    // runs here, so the damaged status is set by hand on the next line.
    write_bytes(w.model_file(), std::string(w.data.size(), 'x'));
    w.app().local_model.install_status = Failed{"Il file scaricato non è un modello valido", true};
    w.app().shell.open_sheet(setup_sheet());
    w.refresh();
    w.window.click("ai-setup-download");
    w.run_until([&] { return w.status_is<Installed>(); });
    ASSERT_FALSE(w.server.requests().empty());
    EXPECT_EQ(w.server.requests().back().range, "bytes=0-299999");
    std::ifstream installed(w.model_file(), std::ios::binary);
    // The server's data has replaced every x, so the file on disk is the new download and not the
    // old one taken as complete.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installed), {}), w.data);
}

TEST(ModelInstall, TheButtonsStartNothingWhereNoDownloadCanRun) {
    struct Case {
        const char* name;
        ModelInstallStatus before;
        bool folder_known;
        ModelInstallStatus after;
    };
    // The first four states must come out untouched, as a model is already there or on its way.
    // Without a data folder there is nowhere to store a file, and the earlier failure gives way to
    // NotInstalled with 0 partial bytes.
    const Case cases[] = {
        {"downloading", Downloading{5, 10}, true, Downloading{5, 10}},
        {"verifying", install_status::Verifying{}, true, install_status::Verifying{}},
        {"installed", Installed{}, true, Installed{}},
        {"starting", install_status::Starting{}, true, install_status::Starting{}},
        {"no data folder", Failed{"Cartella dei dati non trovata"}, false, NotInstalled{0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelWindow w;
        HeldThreads threads;
        w.app().model_install.start_thread = threads.starter();
        if (!c.folder_known) w.app().local_model.models_folder.reset();
        w.app().local_model.install_status = c.before;
        // Called directly, so the refusal has to come from the function itself and not from a
        // hidden or disabled button.
        request_model_download(w.app().model_install, w.app());
        EXPECT_EQ(w.app().local_model.install_status, c.after);
        EXPECT_TRUE(threads.bodies.empty());
        // No cancel flag may be left, as it would stand for a download that does not exist.
        EXPECT_FALSE(w.app().local_model.download_cancel);
        EXPECT_FALSE(w.app().toast);
    }
}

TEST(ModelInstall, ThreadsThatCannotStartAndTheDemoAreReported) {
    ModelWindow w;
    HeldThreads threads;
    // With this set both starts fail. The download reports it in the install status, where the
    // page shows it with a retry, and the deletion reports it in a toast.
    threads.refusal = "Resource temporarily unavailable";
    w.app().model_install.start_thread = threads.starter();
    request_model_download(w.app().model_install, w.app());
    EXPECT_EQ(w.app().local_model.install_status,
              ModelInstallStatus(Failed{"Impossibile avviare il download: Resource temporarily unavailable"}));
    EXPECT_FALSE(w.app().local_model.download_cancel);
    delete_model(w.app().model_install, w.app(), w.app().reader);
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->text, "Impossibile eliminare il modello: Resource temporarily unavailable");

    // In the demo window both actions only raise a toast, and the status does not change.
    ModelWindow demo(false, true);
    request_model_download(demo.app().model_install, demo.app());
    ASSERT_TRUE(demo.app().toast);
    EXPECT_EQ(demo.app().toast->text, "Il download del modello è disponibile fuori dalla demo.");
    EXPECT_TRUE(demo.status_is<NotInstalled>());
    on_model_delete_clicked(demo.app().model_install, demo.app(), demo.app().reader);
    EXPECT_EQ(demo.app().toast->text, "La rimozione del modello è disponibile fuori dalla demo.");
    EXPECT_EQ(demo.app().toast->kind, ToastKind::Error);
}

TEST(ModelInstall, ADeletionDuringADownloadStopsItAndIgnoresItsLaterEvents) {
    ModelWindow w;
    HeldThreads threads;
    w.app().model_install.start_thread = threads.starter();
    // The body is held, so the download counts as running but reports nothing by itself. The test
    // can then send its events by hand.
    download_model(w.app().model_install, w.app());
    // Copied now because the deletion clears the model's own flag. The copy also serves below to
    // mark events as coming from this download.
    const CancelFlag download = w.app().local_model.download_cancel;
    ASSERT_TRUE(download);
    on_model_delete_clicked(w.app().model_install, w.app(), w.app().reader);  // a download that is not a model yet: confirmed at once
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->text, "Modello eliminato");
    EXPECT_EQ(w.app().toast->kind, ToastKind::Info);
    // Setting the flag tells the download's thread to stop, and clearing the model's copy cuts the
    // link to it, so whatever it still sends is out of date.
    EXPECT_TRUE(is_set(download));
    EXPECT_FALSE(w.app().local_model.download_cancel);
    // Neither event may change anything: had the progress been taken, the status would read 7 of
    // 10, and the finish without an error would have made it Installed. It stays at 0 of the full
    // size.
    apply_download_event(w.app().model_install, w.app(), download_event::Progress{download_progress::Bytes{7, 10}}, download);
    apply_download_event(w.app().model_install, w.app(), download_event::Finished{std::nullopt}, download);
    EXPECT_EQ(w.app().local_model.install_status, ModelInstallStatus(Downloading{0, w.data.size()}));
    // The first body is the download, which is never run, and the second is the removal.
    ASSERT_EQ(threads.bodies.size(), 2u);
    threads.bodies[1]();  // the removal decides the status
    w.run_until([&] { return w.status_is<NotInstalled>(); });

    // The toast joins its own opening, the error and the error's cause with colons, so the user
    // also sees why the system refused.
    apply_delete_result(w.app(), fail(Error("Impossibile eliminare /x", Error("Permission denied"))));
    EXPECT_EQ(w.app().toast->text, "Impossibile eliminare il modello: Impossibile eliminare /x: Permission denied");
    EXPECT_EQ(w.app().toast->kind, ToastKind::Error);
}

TEST(ModelInstall, ASuccessRunsOnlyTheRequestsThatStillApply) {
    ModelWindow w;
    shown_message(w.app());
    LocalModelState& model = w.app().local_model;
    model.pending_summary = "a|INBOX|8";  // another message than the one shown
    model.pending_todo = "b|INBOX|1";     // not loaded
    // The status is set and the success handler called by hand, so that no download is needed to
    // reach this point.
    model.install_status = Installed{};
    w.app().shell.open_sheet(setup_sheet());
    w.app().model_install.on_installed();
    EXPECT_FALSE(w.app().sheet);
    EXPECT_FALSE(w.app().reader.summary);
    EXPECT_FALSE(w.app().reader.todo_pending_id);
    // Requests that no longer apply are cleared as well as skipped, so a later installation cannot
    // bring them back.
    EXPECT_FALSE(model.pending_summary);
    EXPECT_FALSE(model.pending_todo);
}

}  // namespace
}  // namespace quillery::test
