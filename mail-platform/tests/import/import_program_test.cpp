/*
 * Runs the built import program through the shell and checks what a user sees: exit status,
 * standard output and standard error. Each run works inside a temporary folder, and run_import
 * collects its output and then deletes the capture files, so a test can still inspect what the
 * program itself left there. The last test calls error_report directly, without starting the
 * program.
 */
#include "archive_fixture.h"
#include "import/error_report.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <fstream>
#include <sstream>

namespace quillery {
namespace {

using testing::TempDir;
namespace fs = std::filesystem;

// The status is the exit code, or -1 when the shell did not exit normally.
struct ProgramRun {
    int status;
    std::string out, err;
};

// An empty or missing file gives an empty string.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

ProgramRun run_import(const TempDir& dir, const std::string& arguments) {
    const fs::path out = dir.path() / "stdout", err = dir.path() / "stderr";
    // The arguments are left unquoted so that the shell splits them: "a.sqlite b.sqlite c.sqlite"
    // becomes three. The cd lets tests use bare file names.
    const std::string command = std::string("cd '") + dir.path().string() + "' && '" QUILLERY_IMPORT_EXE "' " +
                                arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    // On POSIX this is a wait status, not the exit code, hence the macros below.
    const int raw = std::system(command.c_str());
    ProgramRun run{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return run;
}

TEST(ImportProgram, WrongArgumentCountPrintsUsageAndTouchesNothing) {
    TempDir dir;
    // Zero, one and three arguments surround the accepted count of two.
    for (const char* arguments : {"", "a.sqlite", "a.sqlite b.sqlite c.sqlite"}) {
        const ProgramRun run = run_import(dir, arguments);
        EXPECT_EQ(run.status, 2) << arguments;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "Uso: quillery-import <archivio.sqlite> <nuova-copia-Desk.sqlite>\n");
        EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST(ImportProgram, SuccessAndFailureLines) {
    TempDir dir;
    {
        testing::Db db(dir.path() / "src.sqlite");
        testing::apply_first_migrations(db, migrations().size());
        testing::add_mail(db, 1, 3);
    }
    ProgramRun run = run_import(dir, "src.sqlite copy.sqlite");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Importazione completata: 1 caselle, 3 messaggi. L'originale è stato aperto in sola lettura.\n");
    EXPECT_EQ(run.err, "");

    // The same command now fails because the first run created the destination.
    run = run_import(dir, "src.sqlite copy.sqlite");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: La destinazione esiste già: scegli un nuovo archivio.\n");
}

TEST(ImportProgram, WrappedErrorsListTheirCauses) {
    // The context becomes the outermost message; the report lists the wrapped errors from the
    // nearest to the deepest.
    const Error error = Error("inner", Error("deepest")).context("Impossibile aprire l'archivio sorgente in sola lettura");
    EXPECT_EQ(error_report(error),
              "Error: Impossibile aprire l'archivio sorgente in sola lettura\n\nCaused by:\n    inner\n    deepest\n");
}

}  // namespace
}  // namespace quillery
