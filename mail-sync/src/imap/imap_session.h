// A logged-in IMAP session over implicit TLS: command tagging, the response
// reader with its per-command size limit, LOGIN and CAPABILITY.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "imap/imap_response.h"
#include "net/tls_stream.h"

namespace quillery::imap {

inline constexpr std::size_t kResponseLimit = 1'048'576;
inline constexpr std::size_t kWholeMessageResponseLimit = 67'108'864;
inline constexpr std::chrono::milliseconds kSocketTimeout{30'000};

// The untagged responses of one command and the text of its tagged completion.
struct CommandReply {
    std::vector<ImapResponse> untagged;
    std::string completion;
};

class ImapSession {
public:
    // Opens the connection, verifies TLS, reads the greeting and logs in.
    // The password is not kept.
    // A deadline, when given, holds from the TLS handshake on (see set_deadline).
    static Result<std::unique_ptr<ImapSession>> connect(const std::string& host, unsigned short port,
                                                        std::string_view username, std::string_view password,
                                                        std::optional<net::Deadline> deadline = std::nullopt);
    // The first half of connect: the connection, TLS and the greeting, ready
    // for log_in (the user name picks the TLS session to resume).
    static Result<std::unique_ptr<ImapSession>> open(const std::string& host, unsigned short port,
                                                     std::string_view username,
                                                     std::optional<net::Deadline> deadline = std::nullopt);
    // LOGIN; the password is not kept.
    Result<void> log_in(std::string_view username, std::string_view password);

    std::size_t response_limit() const { return response_limit_; }
    void set_response_limit(std::size_t limit) { response_limit_ = limit; }

    // Sends one tagged command and reads up to its completion. Untagged
    // responses that arrive meanwhile are all collected; NO or BAD fail.
    Result<CommandReply> command(std::string_view text);

    // Primitives for exchanges that are not one request and one reply
    // (APPEND's literal, IDLE).
    net::IoResult<std::string> send_tagged(std::string_view text);
    net::IoResult<void> send_raw(std::string_view bytes);
    // Starts a new accounting of the response size.
    void begin_response() { received_ = 0; }
    // Reads one response (a line with any literals it announces) under the limit.
    net::IoResult<ImapResponse> read_response();
    // Reads until the completion tagged `tag`, collecting untagged responses.
    Result<CommandReply> read_until_tagged(const std::string& tag, CommandReply reply = {});
    Result<void> set_read_timeout(std::chrono::milliseconds timeout);
    // Every later read and write fails as a time-out once the deadline has
    // passed, however slowly the server keeps sending; none lifts it.
    void set_deadline(std::optional<net::Deadline> deadline) { connection_->set_deadline(deadline); }
    std::optional<net::Deadline> deadline() const { return connection_->deadline(); }
    // Whether the server sends something within `wait` (at least 1 ms);
    // nothing of it is consumed. The read time-out is kSocketTimeout after.
    net::IoResult<bool> wait_for_data(std::chrono::milliseconds wait);
    // Whether the TLS handshake resumed a session of an earlier connection.
    bool resumed_tls() const { return connection_->resumed(); }

private:
    explicit ImapSession(std::unique_ptr<net::Connection> connection);
    net::IoResult<std::string> read_line_under_limit();

    std::unique_ptr<net::Connection> connection_;
    net::BufferedReader reader_;
    std::size_t response_limit_ = kResponseLimit;
    std::size_t received_ = 0;
    unsigned tag_counter_ = 0;
};

// Gives a session a deadline for as long as it lives, then puts back the one
// it had.
class ScopedDeadline {
public:
    ScopedDeadline(ImapSession& session, net::Deadline deadline)
        : session_(session), previous_(session.deadline()) {
        session.set_deadline(deadline);
    }
    ScopedDeadline(const ScopedDeadline&) = delete;
    ScopedDeadline& operator=(const ScopedDeadline&) = delete;
    ~ScopedDeadline() { session_.set_deadline(previous_); }

private:
    ImapSession& session_;
    std::optional<net::Deadline> previous_;
};

// Commands sent ahead of the replies to earlier ones, each still a command
// of its own with its own reply and size limit: the replies are read in
// the order the commands went out. Replies still awaited when it ends are
// read and dropped, so the session stays in step (unless a reply failed).
class PipelinedCommands {
public:
    explicit PipelinedCommands(ImapSession& session) : session_(session) {}
    PipelinedCommands(const PipelinedCommands&) = delete;
    PipelinedCommands& operator=(const PipelinedCommands&) = delete;
    ~PipelinedCommands();

    Result<void> send(std::string_view text);
    // The reply to whichever command in flight completes next, with the
    // untagged responses read before its completion: a server may complete
    // pipelined commands in any order.
    Result<CommandReply> next_reply();
    // The replies to every command still in flight, as one: a server may run
    // pipelined commands side by side and complete them in any order, so
    // their untagged responses cannot be told apart by command. Each command
    // keeps its own size allowance; the first one sent that was refused
    // gives the error, after all of them completed.
    Result<CommandReply> remaining_together();
    std::size_t in_flight() const { return tags_.size(); }
    bool waiting() const { return !tags_.empty(); }

private:
    Result<CommandReply> read_completions();

    ImapSession& session_;
    std::deque<std::string> tags_;
    bool broken_ = false;
};

// Commands in flight at once in a pipeline: enough to hide the round trips,
// few enough that the requests fit the socket buffers while the server writes.
inline constexpr std::size_t kPipelineDepth = 16;

// Sends CAPABILITY and looks the name up, compared byte for byte.
Result<bool> server_has_capability(ImapSession& session, std::string_view name);

// The error of a tagged NO or BAD completion, with the server's text.
Error completion_error(std::string_view completion);

}  // namespace quillery::imap
