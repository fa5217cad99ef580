// Real mail peers for the protocol tests: Dovecot (and optionally the SMTP
// server that delivers into it), started by scripts/testenv/mail_peers.py
// and stopped when the object goes away. The generated CA is trusted through
// SSL_CERT_FILE for as long as the peers run.
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

#include "models/account.h"

namespace quillery::testing {

class MailPeers {
public:
    explicit MailPeers(bool with_smtp = false);
    MailPeers(const MailPeers&) = delete;
    MailPeers& operator=(const MailPeers&) = delete;
    ~MailPeers();

    const std::string& address() const { return address_; }
    std::uint16_t imap_port() const { return imap_port_; }
    std::uint16_t smtps_port() const { return smtps_port_; }
    std::uint16_t submission_port() const { return submission_port_; }
    const std::string& ca_file() const { return ca_file_; }

    // An account of the user ("alice" or "bob") on these servers.
    Account account(const std::string& user) const;
    static std::string password(const std::string& user) { return user + "-secret"; }

    // Runs doveadm against this Dovecot ("-c <its config>" comes first) and
    // returns its standard output; throws when it fails.
    std::string doveadm(const std::vector<std::string>& args) const;
    // Delivers one raw message into the user's mailbox (created when absent).
    void deliver(const std::string& user, const std::string& raw_message,
                 const std::string& mailbox = "INBOX") const;

    // Dovecot logs the commands of the user's sessions that log in while
    // this lives (their own lines, without tags or literals' bytes).
    class CommandLog {
    public:
        CommandLog(const CommandLog&) = delete;
        CommandLog& operator=(const CommandLog&) = delete;
        ~CommandLog();
        // Every command line received so far, tag included, session by session.
        std::vector<std::string> commands() const;
        // How many of them are `name` (after the tag; DONE has none).
        std::size_t count(const std::string& name) const;

    private:
        friend class MailPeers;
        explicit CommandLog(std::string folder) : folder_(std::move(folder)) {}
        std::string folder_;
    };
    CommandLog log_commands(const std::string& user) const;

private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    std::string address_;
    std::string ca_file_;
    std::string folder_;
    std::string config_file_;
    std::uint16_t imap_port_ = 0;
    std::uint16_t smtps_port_ = 0;
    std::uint16_t submission_port_ = 0;
};

// Runs a helper script of scripts/testenv with Debian's python and talks to
// it over its standard input and output.
struct ScriptProcess {
    pid_t pid = -1;
    int stdin_fd = -1;
    int stdout_fd = -1;

    static ScriptProcess start(const std::string& script, const std::vector<std::string>& args);
    std::string read_line() const;
    void stop();
};

// A TLS server playing one scripted conversation (scripts/testenv/scripted_peer.py).
class ScriptedPeer {
public:
    // `steps_json` is the script: a JSON list of steps; port 0 takes a free one.
    explicit ScriptedPeer(const std::string& steps_json, std::uint16_t port = 0);
    ScriptedPeer(const ScriptedPeer&) = delete;
    ScriptedPeer& operator=(const ScriptedPeer&) = delete;
    ~ScriptedPeer();

    const std::string& address() const { return address_; }
    std::uint16_t port() const { return port_; }

private:
    ScriptProcess process_;
    std::string script_path_;
    std::string address_;
    std::uint16_t port_ = 0;
};

// A private Secret Service (scripts/testenv/secret_service.py) whose bus
// address is set in DBUS_SESSION_BUS_ADDRESS while it runs.
class SecretServicePeer {
public:
    SecretServicePeer();
    SecretServicePeer(const SecretServicePeer&) = delete;
    SecretServicePeer& operator=(const SecretServicePeer&) = delete;
    ~SecretServicePeer();

private:
    ScriptProcess process_;
};

}  // namespace quillery::testing
