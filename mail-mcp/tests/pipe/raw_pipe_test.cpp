// The server program over real pipes, for what no SDK client sends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProgramRun {
    // The exit code once run() has decoded it; -1 also stands for a program ended by a signal.
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built program as a child process, with files for its standard streams and a new
// directory for each test. Tests feed the whole input up front and look at the output only after
// the exit, so they check order and content, not timing.
class ServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        dir_ = std::filesystem::temp_directory_path() / ("quillery-mcp-pipe-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        // The program refuses a store whose directory is open to other users, so the mode is set
        // here and not left to the umask.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Binary mode keeps "\r\n" and invalid UTF-8 as written. A file that cannot be opened reads as
    // an empty string.
    static std::string slurp(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    // Runs the program with `input` on standard input until it exits.
    ProgramRun run(const std::string& input, const std::string& db_path = "", bool close_stdout = false) {
        const auto in_path = dir_ / "in", out_path = dir_ / "out", err_path = dir_ / "err";
        // The temporary stream is closed at the end of this statement, so the input is complete on
        // disk before the child opens it.
        std::ofstream(in_path, std::ios::binary) << input;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
        int pipe_fds[2] = {-1, -1};
        if (close_stdout) {
            EXPECT_EQ(pipe(pipe_fds), 0);
            posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
            // The child must not inherit the read end: while it held one, the pipe would still
            // have a reader and its writes would not fail.
            posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        // The environment is built from nothing, so variables set on the test machine, such as
        // another QUILLERY_DB_PATH, cannot reach the program.
        std::vector<std::string> env_strings = {
            "QUILLERY_DB_PATH=" + (db_path.empty() ? (dir_ / "mail.sqlite").string() : db_path), "HOME=" + dir_.string()};
        std::vector<char*> env;
        // These pointers lead into env_strings, which must stay unchanged until the spawn.
        for (auto& e : env_strings) env.push_back(e.data());
        env.push_back(nullptr);
        std::string program = QUILLERY_MCP_PROGRAM;
        char* argv[] = {program.data(), nullptr};
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, env.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        if (close_stdout) {
            // Closing the parent's read end leaves the pipe without a reader, which is what makes
            // the output count as closed.
            close(pipe_fds[0]);
            close(pipe_fds[1]);
        }
        ProgramRun result;
        waitpid(pid, &result.status, 0);
        // Turns the raw wait status into the exit code. Death by SIGPIPE gives -1, so a test that
        // expects 1 also shows that the program handled the failed write itself.
        result.status = WIFEXITED(result.status) ? WEXITSTATUS(result.status) : -1;
        if (!close_stdout) result.out = slurp(out_path);
        result.err = slurp(err_path);
        return result;
    }

    std::filesystem::path dir_;
};

const std::string kPing = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
const std::string kPong = R"({"jsonrpc":"2.0","id":1,"result":{}})";
const std::string kBadFrame =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"Frame MCP troppo grande o non UTF-8"}})";
const std::string kBadJson = R"({"jsonrpc":"2.0","id":null,"error":{"code":-32700,"message":"JSON non valido"}})";

}  // namespace

TEST_F(ServerProcess, EndOfInputAtOnceWritesNothingAndSucceeds) {
    ProgramRun r = run("");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(ServerProcess, FramesBlankLinesNotificationsAndAnUnfinishedLastLine) {
    // Eight frames give seven replies: a ping ended by "\r\n", two blank lines (bad JSON), invalid
    // UTF-8 and 0x200001 spaces (bad frames), a notification with no reply, a batch (refused), and
    // a ping without a final newline, which is still answered.
    std::string input = kPing + "\r\n" + "\n" + "  \n" + "\xff\xfe\n" + std::string(0x200001, ' ') + "\n" +
                        R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n" +
                        R"([{"jsonrpc":"2.0","id":2,"method":"ping"}])" + "\n" +
                        R"({"jsonrpc":"2.0","id":"x","method":"ping"})";
    ProgramRun r = run(input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, kPong + "\n" + kBadJson + "\n" + kBadJson + "\n" + kBadFrame + "\n" + kBadFrame + "\n" +
                         R"({"jsonrpc":"2.0","id":null,"error":{"code":-32600,"message":"Richiesta non valida"}})" +
                         "\n" + R"({"jsonrpc":"2.0","id":"x","result":{}})" + "\n");
}

TEST_F(ServerProcess, AFrameOfExactlyTheLimitIsHandedToTheRequestHandler) {
    std::string padded = kPing;
    // The padding goes before the closing brace, so the line stays valid JSON while growing to
    // exactly 2,097,152 bytes; the newline is not counted.
    padded.insert(padded.size() - 1, std::string(0x200000 - kPing.size(), ' '));
    ASSERT_EQ(padded.size(), 0x200000u);
    ProgramRun r = run(padded + "\n");
    EXPECT_EQ(r.out, kPong + "\n");
}

TEST_F(ServerProcess, AClosedOutputOrAnUnopenableStoreEndsWithStatusOne) {
    ProgramRun closed = run(kPing + "\n" + kPing + "\n", "", true);
    EXPECT_EQ(closed.status, 1);
    EXPECT_TRUE(closed.err.starts_with("[quillery-mcp] ")) << closed.err;

    // A regular file in the place of a directory makes the store path impossible to open, whatever
    // rights the tests run with.
    std::ofstream(dir_ / "file") << "x";
    ProgramRun no_store = run(kPing + "\n", (dir_ / "file" / "mail.sqlite").string());
    EXPECT_EQ(no_store.status, 1);
    EXPECT_EQ(no_store.out, "");
    EXPECT_TRUE(no_store.err.starts_with("[quillery-mcp] ")) << no_store.err;
    EXPECT_EQ(std::count(no_store.err.begin(), no_store.err.end(), '\n'), 1);
}

TEST_F(ServerProcess, ARefusedStoreNamesTheCauseOnItsOneLine) {
    const auto shared = dir_ / "shared";
    std::filesystem::create_directories(shared);
    // Only this inner directory is opened to others. Its parent stays private, yet the store is
    // still refused, so the check concerns the directory that holds the database.
    std::filesystem::permissions(shared, std::filesystem::perms::owner_all | std::filesystem::perms::others_read |
                                             std::filesystem::perms::others_exec);
    const auto path = shared / "mail.sqlite";
    ProgramRun refused = run(kPing + "\n", path.string());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "[quillery-mcp] Secure " + path.string() +
                               ": Database directory grants access to other users; choose a private profile directory\n");
}
