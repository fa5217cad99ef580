/*
 * Follows a program start from its argument list to an opened mail store. The parser turns
 * arguments into DemoOptions, and prepare_startup takes those, together with replaceable services,
 * and returns the store and preferences or an error. The first tests pin the parser's exact error
 * texts and the fields each view sets, the layout of error reports and the limits on the HTML
 * fixture. The last ones start on temporary folders, either through a service that names the
 * folder or through QUILLERY_DATA_DIR. That variable belongs to the whole process, so it is set
 * just before the call and removed right after it.
 */
#include "app/command_line.h"
#include "app/program_start.h"
#include "i18n/translator.h"
#include "shell_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace quillery::test {
namespace {

Result<DemoOptions> parse(std::vector<std::string> args) {
    // The parser expects the program's name first, as in argv, so the cases can leave it out.
    args.insert(args.begin(), "quillery");
    return parse_command_line(args);
}

TEST(CommandLine, ErrorsHaveTheirExactTexts) {
    // The order of the checks shows in the texts. A bad view without --demo is reported as a bad
    // view, so values are checked as they are read and the need for --demo comes afterwards.
    // Likewise 70000x640 fails as a number too large for its type, not against the minimum size.
    // The minimum holds for each side: 1079x640 and 1080x639 both fail, and the separator must be
    // a small x.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--demo", "--demo-theme"}, "Tema demo non valido"},
        {{"--demo", "--demo-theme", "blue"}, "Tema demo non valido"},
        {{"--demo", "--demo-language"}, "Lingua mancante"},
        {{"--demo", "--demo-view"}, "Vista mancante"},
        {{"--demo", "--demo-view", "nowhere"}, "Vista demo non valida: nowhere"},
        {{"--demo", "--demo-view", "settings:Appearanc"}, "Vista demo non valida: settings:Appearanc"},
        {{"--demo", "--demo-message"}, "Oggetto mancante"},
        {{"--demo", "--demo-html"}, "File HTML demo mancante"},
        {{"--demo", "--demo-ai-request"}, "Richiesta mancante"},
        {{"--demo", "--demo-size"}, "Dimensioni demo mancanti"},
        {{"--demo", "--demo-size", "1080X640"}, "Usa WIDTHxHEIGHT"},
        {{"--demo", "--demo-size", "1080x"}, "cannot parse integer from empty string"},
        {{"--demo", "--demo-size", "-1080x640"}, "invalid digit found in string"},
        {{"--demo", "--demo-size", "70000x640"}, "number too large to fit in target type"},
        {{"--demo", "--demo-size", "1079x640"}, "Dimensione minima: 1080x640"},
        {{"--demo", "--demo-size", "1080x639"}, "Dimensione minima: 1080x640"},
        {{"--verbose"}, "Argomento non riconosciuto: --verbose"},
        {{"--demo-view", "home"}, "Le opzioni demo richiedono --demo"},
        {{"--demo-view", "nowhere"}, "Vista demo non valida: nowhere"},
    };
    for (const auto& [args, message] : cases) {
        auto parsed = parse(args);
        // Stops here if parsing succeeded, because error() is read next.
        ASSERT_FALSE(parsed) << args.back();
        EXPECT_EQ(parsed.error().full(), message) << args.back();
    }
}

TEST(CommandLine, HelpAnywhereWins) {
    // --help stands where the message subject would be, yet it still counts as a request for help.
    // An unknown argument before it does not get in the way either.
    EXPECT_TRUE(asks_for_help({"quillery", "--demo-message", "--help"}));
    EXPECT_TRUE(asks_for_help({"quillery", "--bogus", "--help"}));
    EXPECT_FALSE(asks_for_help({"quillery", "--demo"}));
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(usage_text().rfind("Quillery: [--demo] ", 0), 0u);
}

TEST(CommandLine, ViewsSetTheirFields) {
    // A leading plus is accepted in a size, although a minus is refused as an invalid digit.
    auto sized = parse({"--demo", "--demo-size", "+1080x640"});
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->window_width, 1080);
    // Page names match whatever their case, but not when cut short, as the "Appearanc" error case
    // shows.
    auto settings = parse({"--demo", "--demo-view", "settings:APPEARANCE"});
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->start_section, Section::settings(SettingsPage::Appearance));
    auto task = parse({"--demo", "--demo-view", "task:Fattura"});
    EXPECT_EQ(task->task_title, std::optional<std::string>("Fattura"));
    // The text after the colon is kept as given, while the sheet opens on demo-studio whatever
    // that text is.
    auto signature = parse({"--demo", "--demo-view", "signature:qualsiasi"});
    EXPECT_EQ(signature->signature_view, std::optional<std::string>("qualsiasi"));
    EXPECT_EQ(signature->start_sheet, SheetKind::with_id(SheetKind::Kind::Signature, "demo-studio"));
    // The last view decides the section: "bulk" moves it from agents back to the inbox and sets
    // its own flag.
    auto later = parse({"--demo", "--demo-view", "agents", "--demo-view", "bulk"});
    EXPECT_EQ(later->start_section, Section::inbox());
    EXPECT_TRUE(later->bulk);
    // A later view changes the section but keeps the subject that --demo-html has chosen.
    auto html_then_view = parse({"--demo", "--demo-html", "f.html", "--demo-view", "tasks"});
    EXPECT_EQ(html_then_view->start_section, Section::tasks());
    EXPECT_EQ(html_then_view->message_subject, std::optional<std::string>("Reader layout fixture"));
    // Views that can take a value after a colon, such as "task", "settings" and "signature", are
    // also listed bare, and must be accepted that way.
    const std::vector<std::string> every_view{
        "home", "inbox", "awaiting", "sent", "todo", "tasks", "newtask", "task", "style", "agents", "compose",
        "compose-rich", "compose-ai", "accounts", "changelog", "access-code", "access-link", "access-both", "label",
        "label-sheet", "aisetup", "search", "settings-search", "bulk", "inbox-hover", "filters", "filter-saved",
        "settings", "signature"};
    for (const std::string& view : every_view) EXPECT_TRUE(parse({"--demo", "--demo-view", view})) << view;
}

TEST(CommandLine, ErrorReportShowsTheCauses) {
    EXPECT_EQ(error_report(Error("Vista mancante")), "Error: Vista mancante\n");
    EXPECT_EQ(error_report(Error("disk").context("Impossibile aprire l’archivio Desk")),
              "Error: Impossibile aprire l’archivio Desk\n\nCaused by:\n    disk\n");
    // Each context wraps the error before it, so the one added last is the headline and the causes
    // run from the outermost to the innermost. Two causes are numbered from 0; a single one, as
    // above, has no number.
    EXPECT_EQ(error_report(Error("c").context("b").context("a")), "Error: a\n\nCaused by:\n    0: b\n    1: c\n");
}

TEST(CommandLine, FixtureSizeIsCheckedBeforeItsEncoding) {
    TempFolder folder;
    auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before its path is handed to the reader.
        std::ofstream(folder.path() / name, std::ios::binary) << bytes;
        return folder.path() / name;
    };
    // The limit is 2'097'152 bytes, and a file of exactly that size is still accepted.
    const std::size_t limit = 2 * 1024 * 1024;
    EXPECT_TRUE(read_html_fixture(write("exact.html", std::string(limit, 'a'))));
    // One byte over, ending in a cut character: the size is what is reported.
    EXPECT_EQ(read_html_fixture(write("big.html", std::string(limit - 1, 'a') + "\xC3\xA8")).error().full(),
              "Fixture HTML demo troppo grande");
    // The byte FF cannot occur in UTF-8, and the file is small, so only the encoding check can
    // refuse it.
    EXPECT_EQ(read_html_fixture(write("bad.html", "ok \xFF")).error().full(), "stream did not contain valid UTF-8");
    EXPECT_FALSE(read_html_fixture(folder.path() / "missing.html"));
}

TEST(ProgramStart, ADemoStartsOnAFreshPrivateFolderAndTheFixtureRenamesTheNewestMessage) {
    TempFolder folder;
    ProgramServices services;
    // The service returns the test's own folder, so the demo store is created there and is removed
    // with it.
    services.make_demo_folder = [&]() -> Result<std::filesystem::path> { return folder.path(); };
    // Goes from account to folder to message, each belonging to the one before, and stops at the
    // first failure so that prepare_startup can report it.
    services.seed_demo_data = [](const MailArchive& store) -> Result<void> {
        Folder inbox = sample_folder("demo-studio", "INBOX", FolderRole::inbox);
        if (auto a = store.upsert_account(sample_account("demo-studio")); !a) return a;
        if (auto f = store.upsert_folders({inbox}); !f) return f;
        return store.upsert_messages({sample_message(inbox, 101, "Preventivo")});
    };
    std::ofstream(folder.path() / "fixture.html") << "<p>ciao</p>";
    auto demo = parse({"--demo", "--demo-html", (folder.path() / "fixture.html").string(), "--demo-theme", "dark"});
    ASSERT_TRUE(demo);
    auto startup = prepare_startup(*demo, services);
    ASSERT_TRUE(startup) << startup.error().full();
    EXPECT_EQ(startup->preferences.appearance, Appearance::dark);
    // The id joins account, folder and message number, so this is the message seeded above as
    // "Preventivo".
    auto message = startup->store.message_by_id("demo-studio|INBOX|101");
    // The lookup can fail or find nothing, so both layers are checked before the message is read.
    ASSERT_TRUE(message && *message);
    EXPECT_EQ((*message)->subject, "Reader layout fixture");
    EXPECT_EQ((*message)->htmlBody, std::optional<std::string>("<p>ciao</p>"));
}

TEST(ProgramStart, AnUnopenableStoreIsReportedWithItsCause) {
    TempFolder folder;
    // A directory stands where the database file should be, and SQLite cannot open a directory as
    // a database.
    std::filesystem::create_directories(folder.path() / "mail.sqlite");
    setenv("QUILLERY_DATA_DIR", folder.path().c_str(), 1);
    auto startup = prepare_startup(DemoOptions{}, ProgramServices{});
    unsetenv("QUILLERY_DATA_DIR");
    ASSERT_FALSE(startup);
    EXPECT_EQ(startup.error().message(), "Impossibile aprire l’archivio Desk");
    // The headline is only the general message, so the reason from below must survive as its
    // cause.
    EXPECT_TRUE(startup.error().cause());
}

// A data folder of the user's own, as mkdir leaves it, is made private and
// the start goes on; a link, a file or another user's folder is refused in
// the language of its preferences, naming the folder and what to do.
TEST(ProgramStart, AnOrdinaryDataFolderIsMadePrivateAndAnythingElseRefusedInTheUsersLanguage) {
    namespace fs = std::filesystem;
    TempFolder root;
    const auto folder_in = [&](const std::string& name, const std::string& language) {
        const fs::path made = root.path() / name;
        fs::create_directory(made);
        // Set explicitly because the umask may have removed some of these bits, and the test
        // relies on starting from 0755.
        fs::permissions(made, static_cast<fs::perms>(0755));
        std::ofstream(made / "preferences.json") << R"({"language":")" << language << R"("})";
        return made;
    };
    const fs::path own = folder_in("own", "en"), target = folder_in("target", "en"), others = folder_in("others", "en");
    fs::create_directory_symlink(target, root.path() / "link");
    std::ofstream(root.path() / "file") << "x";
    struct Case {
        fs::path folder;
        std::string says;  // empty: the start goes on
    };
    // The link leads to a folder whose preferences say "en", so its refusal is in English. A plain
    // file can hold no preferences, so its refusal comes in Italian.
    std::vector<Case> cases{{own, ""},
                            {root.path() / "link", "is a link. Point QUILLERY_DATA_DIR to the real folder."},
                            {root.path() / "file", "non è una cartella. Indica con QUILLERY_DATA_DIR"}};
    // Another user's folder can be made only by root.
    if (::geteuid() == 0 && ::chown(others.c_str(), 65534, 65534) == 0)
        cases.push_back({others, "belongs to another user. Point QUILLERY_DATA_DIR to a folder of your own."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.string());
        setenv("QUILLERY_DATA_DIR", c.folder.c_str(), 1);
        auto startup = prepare_startup(DemoOptions{}, ProgramServices{});
        unsetenv("QUILLERY_DATA_DIR");
        // Clears the catalogue after each start, so that the language of one case does not carry
        // over to the next. The error's text has already been written by then, so the checks below
        // still find it in the user's language.
        install_catalog({});
        if (c.says.empty()) {
            ASSERT_TRUE(startup) << startup.error().full();
            struct stat info {};
            ASSERT_EQ(::stat(c.folder.c_str(), &info), 0);
            // The mask also keeps the set-user, set-group and sticky bits, so the mode must be
            // exactly 0700.
            EXPECT_EQ(info.st_mode & 07777, 0700u);
            EXPECT_TRUE(fs::exists(c.folder / "mail.sqlite"));
            continue;
        }
        ASSERT_FALSE(startup);
        const std::string report = error_report(startup.error());
        EXPECT_NE(report.find(c.folder.string()), std::string::npos) << report;
        EXPECT_NE(report.find(c.says), std::string::npos) << report;
        // A refusal is one complete message for the user, unlike the store that cannot be opened,
        // which reports a cause.
        EXPECT_EQ(report.find("Caused by"), std::string::npos) << report;
    }
    struct stat info {};
    // Looks at the folder behind the link: making the data folder private must not have reached
    // through the link and changed 0755 to 0700.
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << "a refused folder is left as it was";
}

}  // namespace
}  // namespace quillery::test
