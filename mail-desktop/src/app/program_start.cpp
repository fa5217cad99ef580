/*
 * Takes the program from its command line to its exit status. run_program parses the arguments,
 * prepare_startup settles paths, preferences and store into one StartupOptions, and the main
 * window takes that over before the event loop runs. A demo uses a supplied folder and a store in
 * memory; a normal start makes the user's data folder private and opens the database in it.
 * Failures travel up as Result values and are printed once, in run_program.
 */
#include "app/program_start.h"

#include "engine/generation.h"
#include "i18n/language.h"
#include "app/main_window.h"
#include "app/program_end.h"
#include "reader/ai_source.h"
#include "qui/app.h"
#include "i18n/translator.h"
#include "store/data_paths.h"
#include "store/private_data_folder.h"

#include <QApplication>
#include <cstdio>

namespace quillery {

namespace {

// Shared by the fixture, which takes the first row, and the demo summary, which looks for a
// subject. A message beyond these 300 is not found.
MessageQuery newest_inbox() {
    MessageQuery query;
    query.role = FolderRole::inbox;
    query.limit = 300;
    return query;
}

// Seeding comes before the fixture, because install_html_fixture rewrites an existing inbox
// message and fails when there is none.
Result<MailArchive> open_demo_store(const DemoOptions& demo, const ProgramServices& services) {
    auto store = open_memory_store();
    if (!store) return fail(store.error());
    if (services.seed_demo_data) {
        if (auto seeded = services.seed_demo_data(*store); !seeded) return fail(seeded.error());
    }
    if (demo.html_fixture) {
        auto html = read_html_fixture(*demo.html_fixture);
        if (!html) return fail(html.error());
        if (auto installed = install_html_fixture(*store, *html); !installed) return fail(installed.error());
    }
    return store;
}

// Why the data folder cannot be used and what to do, in the user's language:
// no window is open yet to say it, so the catalogue is installed here.
Error refused_data_folder(const std::filesystem::path& folder, const RefusedDataFolder& refusal,
                          const std::string& language) {
    install_catalog(load_catalog(resolve_language(language)));
    using Reason = RefusedDataFolder::Reason;
    const std::string shown = folder.string();
    switch (refusal.reason) {
    case Reason::Link:
        return Error(tr_args("La cartella dati «%@» è un collegamento. Indica la cartella vera con QUILLERY_DATA_DIR.",
                             {shown}));
    case Reason::NotAFolder:
        return Error(tr_args("«%@» non è una cartella. Indica con QUILLERY_DATA_DIR la cartella in cui tenere la posta.",
                             {shown}));
    case Reason::OtherOwner:
        return Error(tr_args(
            "La cartella dati «%@» appartiene a un altro utente. Indica con QUILLERY_DATA_DIR una cartella tua.", {shown}));
    // Has no message of its own: it leaves the switch for the general one below, which quotes the
    // system's error.
    case Reason::Unchangeable: break;
    }
    return Error(tr_args("Impossibile rendere privata la cartella dati «%@» (%@). Controllane i permessi o indica "
                         "un'altra cartella con QUILLERY_DATA_DIR.",
                         {shown, refusal.system_error}));
}

}  // namespace

// Turns the first inbox message into the fixture while keeping its id. The old row is deleted
// before the altered copy goes in, and the body is saved last under that same id. A failure midway
// is returned without undoing the earlier steps.
Result<void> install_html_fixture(const MailArchive& store, const std::string& html) {
    auto messages = store.load_messages(newest_inbox());
    if (!messages) return fail(messages.error());
    if (messages->empty()) return fail("Messaggio demo mancante");
    MailMessage message = messages->front();
    message.subject = "Reader layout fixture";
    if (auto deleted = store.delete_messages({message.id}); !deleted) return fail(deleted.error());
    if (auto stored = store.upsert_messages({message}); !stored) return fail(stored.error());
    return store.save_message_body(message.id, std::string("Synthetic reader layout fixture"), html, {});
}

// Runs the model on the calling thread and returns when it is done. If the inbox can't be read or
// no subject matches, the summary comes back with no message id set; if the model fails, the id is
// set and the outcome holds the error.
DemoSummary prepare_demo_summary(const std::string& subject, const MailArchive& store, const Preferences& preferences,
                                 const DataPaths& paths, bool demo) {
    DemoSummary summary;
    auto messages = store.load_messages(newest_inbox());
    if (!messages) return summary;
    const std::optional<MailMessage> message = find_message_by_subject(std::move(*messages), subject);
    if (!message) return summary;
    summary.message_id = message->id;
    auto output = run_local_model_blocking(model_descriptor(paths, demo),
                                           summary_request(*message, resolve_language(preferences.language)));
    if (output) {
        summary.outcome = output->text;
    } else {
        summary.outcome = Error(output.error());
    }
    return summary;
}

Result<StartupOptions> prepare_startup(const DemoOptions& demo, const ProgramServices& services) {
    DataPaths paths;
    if (demo.demo) {
        if (!services.make_demo_folder) return fail("cartella demo non disponibile");
        auto folder = services.make_demo_folder();
        if (!folder) return fail(folder.error());
        paths = data_paths_in(*folder);
    } else {
        auto resolved = resolve_data_paths();
        if (!resolved) return fail(resolved.error());
        paths = std::move(*resolved);
    }
    // The store's open refuses a folder others can read: a folder of the
    // user's own is made private first. The refusal speaks the language of
    // the preferences when they can be read, else the system's.
    if (!demo.demo)
        if (auto made = make_data_folder_private(paths.data_dir); !made) {
            const auto readable = load_preferences(paths.preferences_path);
            return fail(refused_data_folder(paths.data_dir, made.error(),
                                            readable ? readable->language : default_preferences().language));
        }
    auto preferences = load_preferences(paths.preferences_path);
    if (!preferences) return fail(preferences.error());
    // The overrides touch only this loaded copy and nothing is saved here. They come before the
    // demo summary, so a language given on the command line also decides the summary's language.
    if (demo.theme_override) preferences->appearance = static_cast<Appearance>(*demo.theme_override);
    if (demo.language_override) preferences->language = *demo.language_override;

    Result<MailArchive> store = demo.demo ? open_demo_store(demo, services) : open_store(paths.database_path);
    if (!store) {
        if (demo.demo) return fail(store.error());
        return fail(store.error().context("Impossibile aprire l’archivio Desk"));
    }
    StartupOptions options(*store, paths, *preferences);
    options.is_demo = demo.demo;
    options.window_width = demo.window_width;
    options.window_height = demo.window_height;
    options.start_section = demo.start_section;
    options.start_sheet = demo.start_sheet;
    options.task_title = demo.task_title;
    options.signature_view = demo.signature_view;
    options.access_demo = demo.access_demo;
    options.demo_message_subject = demo.message_subject;
    options.compose = demo.compose;
    options.compose_rich = demo.compose_rich;
    options.compose_assistant = demo.compose_ai;
    options.assistant_request = demo.ai_request;
    options.bulk_select = demo.bulk;
    options.search_demo = demo.search;
    options.sidebar_hover = demo.inbox_hover;
    options.filter_demo = demo.filter_demo;
    options.hooks = services.hooks;
    // Needs both the summary flag and a subject. It runs before a window exists, so the start
    // waits for the model.
    if (demo.summary && demo.message_subject)
        options.demo_summary = prepare_demo_summary(*demo.message_subject, *store, *preferences, paths, demo.demo);
    return options;
}

int run_program(int argc, char** argv, const ProgramServices& services) {
    std::vector<std::string> args(argv, argv + argc);
    // Tested before parsing, so a request for help is answered even when other arguments are
    // wrong.
    if (asks_for_help(args)) {
        std::fputs((usage_text() + "\n").c_str(), stdout);
        return 0;
    }
    auto demo = parse_command_line(args);
    // Runs before QApplication is created, so a bad argument or a refused folder can be reported
    // on a machine with no display.
    Result<StartupOptions> startup = demo ? prepare_startup(*demo, services) : Result<StartupOptions>(fail(demo.error()));
    if (!startup) {
        std::fputs(error_report(startup.error()).c_str(), stderr);
        return 1;
    }
    QApplication application(argc, argv);  // a widget application, for the system file dialogs
    // Closing the last window doesn't end the event loop; the program runs on until something
    // quits it explicitly.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kApplicationId));
    // Copied now because the next line moves startup away, and the store is still needed for
    // closing at the end.
    const MailArchive store = startup->store;
    const bool opened = open_main_window(std::move(*startup)) != nullptr;
    // When the window can't be opened the loop is skipped, but end_program_work still runs, so the
    // store is closed on this path too.
    const int status = opened ? application.exec() : 1;
    end_program_work(store);
    return status == 0 ? 0 : 1;
}

}  // namespace quillery
