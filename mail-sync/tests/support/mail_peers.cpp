/*
 * Starts the helper programs of the protocol tests and talks to them over pipes. A peer's
 * constructor launches a Python script, waits for one line of JSON with its address details and
 * exports what clients need through environment variables. Its destructor closes the script's
 * input and waits for it to exit. Since the environment belongs to the whole process, two peers
 * that set the same variable replace each other's value. One-shot Dovecot tools go through
 * run_program instead, which collects their output and exit status.
 */
#include "mail_peers.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "core/json.h"

extern char** environ;

namespace quillery::testing {

namespace {

// Starts a program with pipes on its standard input and output.
ScriptProcess spawn_piped(std::vector<std::string> argv_text) {
    // Named from the child's side: it reads in[0] and writes out[1], while this process keeps
    // in[1] and out[0].
    int in[2];
    int out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // If the child kept the write end of its own input, it would never see that input end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The pointers refer to the strings in argv_text, which must stay unchanged until the spawn;
    // the list has to end in a null pointer.
    std::vector<char*> argv;
    for (auto& text : argv_text) argv.push_back(text.data());
    argv.push_back(nullptr);
    ScriptProcess process;
    // There is no PATH search, so the program needs its full path. The error comes back as the
    // return value, not in errno.
    int rc = posix_spawn(&process.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies by now. An out[1] left open here would keep reads of the output
    // from ever reaching the end.
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("cannot start " + argv_text[0]);
    }
    process.stdin_fd = in[1];
    process.stdout_fd = out[0];
    return process;
}

// Runs a program with `input` on its standard input and returns its standard
// output; throws with the program's name when it cannot start or fails.
std::string run_program(std::vector<std::string> argv_text, const std::string& input) {
    // Passes a copy, because the failure text below still needs the words.
    ScriptProcess process = spawn_piped(argv_text);
    // The programs read all their input before they write, so writing first cannot block both sides.
    std::size_t written = 0;
    while (written < input.size()) {
        // A pipe may accept only part of the data, so the rest goes out in further rounds.
        ssize_t n = write(process.stdin_fd, input.data() + written, input.size() - written);
        if (n <= 0) break;
        written += static_cast<std::size_t>(n);
    }
    // This tells the program that its input is complete; it has to happen before reading, or both
    // sides would wait for each other.
    close(process.stdin_fd);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(process.stdout_fd, buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(process.stdout_fd);
    int status = 0;
    waitpid(process.pid, &status, 0);
    // Death by a signal counts as failure, just like a nonzero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::string command;
        for (const auto& part : argv_text) command += (command.empty() ? "" : " ") + part;
        throw std::runtime_error("failed: " + command);
    }
    return output;
}

}  // namespace

ScriptProcess ScriptProcess::start(const std::string& script, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"/usr/bin/python3", std::string(QUILLERY_SOURCE_DIR) + "/scripts/testenv/" + script};
    argv.insert(argv.end(), args.begin(), args.end());
    return spawn_piped(std::move(argv));
}

// Reads byte by byte so that nothing after the line feed is taken from the pipe. At the end of
// output it returns what it has, possibly an empty string, which callers then reject as JSON.
std::string ScriptProcess::read_line() const {
    std::string line;
    char c = 0;
    while (read(stdout_fd, &c, 1) == 1 && c != '\n') line.push_back(c);
    return line;
}

// No signal is sent: the script is expected to exit once its input closes, and waitpid blocks
// until it does. The fields go back to -1, so a second call does nothing.
void ScriptProcess::stop() {
    if (stdin_fd >= 0) close(stdin_fd);
    if (stdout_fd >= 0) close(stdout_fd);
    stdin_fd = stdout_fd = -1;
    if (pid > 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
}

MailPeers::MailPeers(bool with_smtp) {
    auto process = ScriptProcess::start("mail_peers.py", with_smtp ? std::vector<std::string>{"--smtp"}
                                                                     : std::vector<std::string>{});
    pid_ = process.pid;
    stdin_fd_ = process.stdin_fd;
    // Blocks until the script reports, so the servers' details are known when the constructor
    // returns.
    std::string line = process.read_line();
    close(process.stdout_fd);
    // With exceptions turned off, bad JSON gives a discarded value, and the error below can quote
    // the line.
    auto info = Json::parse(line, nullptr, false);
    if (info.is_discarded() || !info.contains("address")) {
        // The descriptor is closed already; closing the same number again in stop could hit an
        // unrelated file.
        process.stdout_fd = -1;
        process.stop();
        throw std::runtime_error("mail peers did not start: " + line);
    }
    address_ = info["address"].get<std::string>();
    ca_file_ = info["ca_file"].get<std::string>();
    folder_ = info["folder"].get<std::string>();
    config_file_ = folder_ + "/dovecot.conf";
    imap_port_ = info["imap_port"].get<std::uint16_t>();
    // Without SMTP both ports stay 0, which account() uses to fall back to 465.
    if (with_smtp) {
        smtps_port_ = info["smtps_port"].get<std::uint16_t>();
        submission_port_ = info["submission_port"].get<std::uint16_t>();
    }
    setenv("SSL_CERT_FILE", ca_file_.c_str(), 1);
}

MailPeers::~MailPeers() {
    // Output was closed in the constructor, hence the -1; closing the input is what ends the
    // servers.
    ScriptProcess process{pid_, stdin_fd_, -1};
    process.stop();
    unsetenv("SSL_CERT_FILE");
}

std::string MailPeers::doveadm(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"/usr/bin/doveadm", "-c", config_file_};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(std::move(argv), "");
}

// The message goes to the delivery program on its standard input; a failed delivery throws through
// run_program.
void MailPeers::deliver(const std::string& user, const std::string& raw_message, const std::string& mailbox) const {
    run_program({"/usr/lib/dovecot/dovecot-lda", "-c", config_file_, "-d", user, "-m", mailbox, "-f",
                 "sender@example.test"},
                raw_message);
}

MailPeers::CommandLog MailPeers::log_commands(const std::string& user) const {
    // Dovecot writes the logs as the mail user, who owns the mail folder.
    struct stat owner {};
    if (stat((folder_ + "/mail").c_str(), &owner) != 0) throw std::runtime_error("no mail folder");
    std::string folder = folder_ + "/rawlog";
    // The parent comes first because mkdir creates one level only. A folder that exists already is
    // accepted, so logs can be taken repeatedly.
    for (const std::string& made : {folder, folder + "/" + user}) {
        if (mkdir(made.c_str(), 0755) != 0 && errno != EEXIST) throw std::runtime_error("cannot create " + made);
        if (chown(made.c_str(), owner.st_uid, owner.st_gid) != 0) throw std::runtime_error("cannot hand over " + made);
    }
    return CommandLog(folder + "/" + user);
}

MailPeers::CommandLog::~CommandLog() {
    std::error_code ignored;
    // The error code overload reports failure without throwing, as a destructor must not throw.
    // Only this user's folder goes, not the parent.
    std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::string> MailPeers::CommandLog::commands() const {
    std::vector<std::string> lines;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives no entries and so an empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        if (entry.path().extension() != ".in") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // Each line: the time it came, a blank, the line as received.
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const std::size_t blank = line.find(' ');
            // "12.5 a1 NOOP" becomes "a1 NOOP"; a line without a blank is dropped.
            if (blank != std::string::npos) lines.push_back(line.substr(blank + 1));
        }
    }
    return lines;
}

std::size_t MailPeers::CommandLog::count(const std::string& name) const {
    std::size_t found = 0;
    for (const std::string& line : commands()) {
        const std::size_t blank = line.find(' ');
        // Drops the tag: "a1 UID FETCH 1" becomes "UID FETCH 1", counted for "UID FETCH" and for
        // "UID". A line equal to the name counts whole, which covers the untagged DONE. The blank
        // required after the name keeps longer words from matching.
        const std::string command = line == name ? line : blank == std::string::npos ? "" : line.substr(blank + 1);
        if (command == name || command.starts_with(name + " ")) ++found;
    }
    return found;
}

Account MailPeers::account(const std::string& user) const {
    Account account;
    account.id = "acct-" + user;
    account.displayName = user;
    account.email = user + "@example.test";
    account.senderName = user;
    account.imapHost = address_;
    account.imapPort = imap_port_;
    account.smtpHost = address_;
    account.smtpPort = smtps_port_ != 0 ? smtps_port_ : 465;
    account.username = user;
    return account;
}

ScriptedPeer::ScriptedPeer(const std::string& steps_json, std::uint16_t port) {
    // mkstemp writes the chosen name over the X characters, so this has to be a writable array.
    char path[] = "/tmp/quillery-script-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0 || write(fd, steps_json.data(), steps_json.size()) != static_cast<ssize_t>(steps_json.size()))
        throw std::runtime_error("cannot write the peer script");
    close(fd);
    script_path_ = path;
    process_ = ScriptProcess::start("scripted_peer.py", {script_path_, std::to_string(port)});
    auto info = Json::parse(process_.read_line(), nullptr, false);
    if (info.is_discarded() || !info.contains("port")) {
        process_.stop();
        // A constructor that throws gets no destructor call, so the process and the script file
        // are cleaned up here.
        std::remove(script_path_.c_str());
        throw std::runtime_error("scripted peer did not start");
    }
    address_ = info["address"].get<std::string>();
    port_ = info["port"].get<std::uint16_t>();
    // Set only after the script has reported its certificate file, and needed before a client
    // connects.
    setenv("SSL_CERT_FILE", info["ca_file"].get<std::string>().c_str(), 1);
}

ScriptedPeer::~ScriptedPeer() {
    // Waits for the script to exit before its file is removed.
    process_.stop();
    std::remove(script_path_.c_str());
    unsetenv("SSL_CERT_FILE");
}

SecretServicePeer::SecretServicePeer() {
    process_ = ScriptProcess::start("secret_service.py", {});
    auto info = Json::parse(process_.read_line(), nullptr, false);
    if (info.is_discarded() || !info.contains("bus_address")) {
        process_.stop();
        throw std::runtime_error("Secret Service did not start");
    }
    // Replaces the session bus address for this process, so D-Bus clients that look it up
    // afterwards reach the private service.
    setenv("DBUS_SESSION_BUS_ADDRESS", info["bus_address"].get<std::string>().c_str(), 1);
}

SecretServicePeer::~SecretServicePeer() { process_.stop(); }

}  // namespace quillery::testing
