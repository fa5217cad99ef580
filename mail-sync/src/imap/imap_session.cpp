/*
 * Runs IMAP commands over one TLS connection and turns the server's lines into replies. A command
 * goes out through send_tagged, which gives it a fresh tag, and read_response then returns one
 * response at a time until a line starts with that tag. begin_response zeroes the byte count held
 * against the limit, so it must run before any exchange that is to have an allowance of its own.
 * PipelinedCommands drives the same primitives with several tags outstanding and pairs completions
 * with commands by tag, not by arrival.
 */
#include "imap/imap_session.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <fmt/core.h>

#include "core/secret_string.h"
#include "net/tls_session_cache.h"

namespace quillery::imap {
namespace {

constexpr std::size_t kMaxAddressAttempts = 4;

// The announced literal length when `line` ends with "{n}\r\n".
std::optional<std::size_t> literal_length(std::string_view line) {
    // For "X {42}\r\n" the size is 8 and the brace is at 2, so the digits are the 8 - 2 - 4 = 2
    // characters from 3 on; the 4 stands for both braces, CR and LF.
    if (!line.ends_with("}\r\n")) return std::nullopt;
    std::size_t open = line.rfind('{');
    if (open == std::string_view::npos) return std::nullopt;
    std::string_view digits = line.substr(open + 1, line.size() - open - 4);
    if (digits.empty()) return std::nullopt;
    std::size_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number has to fill the braces. "{12+}", a sign or a value too large for size_t means no
    // literal, and the line then ends its response.
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

net::IoError limit_exceeded() { return {net::IoErrorKind::invalid_data, "IMAP response limit exceeded"}; }

bool mentions(const Error& error, std::string_view secret) {
    // find() locates an empty string in any text, so without this test an empty password would
    // make each login error look like a leak.
    if (secret.empty()) return false;
    // The text may sit in an inner error under layers of context, so the whole chain of causes is
    // searched.
    for (const Error* e = &error; e != nullptr; e = e->cause()) {
        if (e->message().find(secret) != std::string::npos) return true;
    }
    return false;
}

// A server may echo the password as given or as the client quoted it, with
// its backslashes and double quotes escaped.
bool mentions_password(const Error& error, std::string_view password, std::string_view quoted) {
    // Drops the outer quotes that quote() adds, which a server may leave out of its echo: for the
    // password a"b the quoted form is "a\"b" and the text searched for is a\"b. The quoted form
    // has at least those two characters, so the subtraction cannot wrap.
    const std::string_view escaped = quoted.substr(1, quoted.size() - 2);
    return mentions(error, password) || mentions(error, escaped);
}

// Whether the completion line of `tag` reports OK.
bool completed_ok(std::string_view line, std::string_view tag) {
    // The line must already be known to start with the tag and a space, or substr could throw.
    // With tag A0001, "A0001 OK done" leaves "OK done" from offset 6.
    std::string_view rest = line.substr(tag.size() + 1);
    return rest.size() >= 2 && iequals(rest.substr(0, 2), "OK");
}

}  // namespace

// Cuts the line end and the tag, keeping the status word: "A0003 NO no such mailbox\r\n" gives "NO
// no such mailbox". A line without a space leaves the text empty.
Error completion_error(std::string_view completion) {
    std::string_view text = completion;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    std::size_t space = text.find(' ');
    text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    return Error(fmt::format("IMAP server replied {}", text));
}

// The reader is bound to the member because the parameter has been moved from by then. This relies
// on connection_ being declared before reader_ in the class.
ImapSession::ImapSession(std::unique_ptr<net::Connection> connection)
    : connection_(std::move(connection)), reader_(*connection_) {}

Result<std::unique_ptr<ImapSession>> ImapSession::connect(const std::string& host, unsigned short port,
                                                          std::string_view username, std::string_view password,
                                                          std::optional<net::Deadline> deadline) {
    auto session = open(host, port, username, deadline);
    if (!session) return session;
    if (auto in = (*session)->log_in(username, password); !in) return fail(in.error());
    return session;
}

Result<std::unique_ptr<ImapSession>> ImapSession::open(const std::string& host, unsigned short port,
                                                       std::string_view username,
                                                       std::optional<net::Deadline> deadline) {
    auto addresses = net::resolve(host, port);
    if (!addresses) return fail(addresses.error().context("Risoluzione server IMAP fallita"));
    auto connection = net::Connection::connect_first(*addresses, kMaxAddressAttempts, kSocketTimeout);
    if (!connection) return fail("Connessione IMAP fallita");
    // Both time-outs go on before the handshake, so that a server which accepts the connection and
    // then stays silent cannot hold it up without end.
    if (auto set = (*connection)->set_read_timeout(kSocketTimeout); !set) return std::unexpected(set.error());
    if (auto set = (*connection)->set_write_timeout(kSocketTimeout); !set) return std::unexpected(set.error());
    (*connection)->set_deadline(deadline);
    auto tls = net::TlsContext::client();
    if (!tls) return std::unexpected(tls.error());
    auto& sessions = net::TlsSessionCache::shared();
    // The cache key includes the user name as well as host and port, so two accounts on one server
    // do not share a key.
    if (auto secured = (*connection)->start_resumable_tls(*tls, host, sessions,
                                                          net::TlsSessionCache::key_for(host, port, username));
        !secured)
        return fail(secured.error().context("Verifica TLS IMAP fallita"));

    std::unique_ptr<ImapSession> session(new ImapSession(std::move(*connection)));
    session->begin_response();
    // In IMAP the server speaks first. The greeting has to be taken off the stream here, or the
    // first command would collect it as one of its own untagged responses.
    if (auto greeting = session->read_line_under_limit(); !greeting)
        return fail(greeting.error().to_error().context("Risposta iniziale IMAP non valida"));
    return session;
}

Result<void> ImapSession::log_in(std::string_view username, std::string_view password) {
    auto user = quote(username);
    auto secret = quote(password);
    // A user name or password that quote() refuses, such as one with a line break, ends the login
    // before anything is sent.
    if (!user || !secret) {
        Error cause = !user ? user.error() : secret.error();
        return fail(cause.context("Accesso IMAP fallito"));
    }
    std::string login = "LOGIN " + *user + " " + *secret;
    // The guards are declared after the strings they refer to, so on each way out they run while
    // those strings still exist. The line that send_tagged builds from this text is a further copy
    // with its own guard.
    WipeOnExit wipe_login{login};
    WipeOnExit wipe_secret{*secret};
    if (auto reply = command(login); !reply) {
        // A server that quotes the refused command back would put the password
        // into the error, which ends up shown and stored as the account's last error.
        if (mentions_password(reply.error(), password, *secret))
            return fail(Error("IMAP server refused the login").context("Accesso IMAP fallito"));
        return fail(reply.error().context("Accesso IMAP fallito"));
    }
    return {};
}

Result<void> ImapSession::set_read_timeout(std::chrono::milliseconds timeout) {
    return connection_->set_read_timeout(timeout);
}

net::IoResult<bool> ImapSession::wait_for_data(std::chrono::milliseconds wait) {
    // Bytes already taken from the socket into the reader would not make it readable again, so
    // waiting on it could miss a response that has already arrived.
    if (reader_.has_buffered()) return true;
    // A zero or negative wait is raised to 1 ms.
    if (auto set = connection_->set_read_timeout(std::max(wait, std::chrono::milliseconds(1))); !set)
        return net::io_fail(net::IoErrorKind::other, set.error().full());
    auto filled = reader_.fill();
    // Put back before the outcome is looked at, so a wait that timed out or failed restores the
    // normal time-out too.
    if (auto set = connection_->set_read_timeout(kSocketTimeout); !set)
        return net::io_fail(net::IoErrorKind::other, set.error().full());
    if (filled) return true;
    // A quiet server and a passed deadline both come back as timed_out. Only the text tells them
    // apart: the first is the answer false, the second stays an error.
    if (filled.error().kind == net::IoErrorKind::timed_out && filled.error().text != net::kDeadlinePassedText)
        return false;
    return std::unexpected(filled.error());
}

net::IoResult<std::string> ImapSession::send_tagged(std::string_view text) {
    // The counter is raised first, so tags run A0001, A0002 and so on. Four digits are a minimum
    // width: after A9999 comes A10000.
    std::string tag = fmt::format("A{:04}", ++tag_counter_);
    std::string line;
    // The 3 covers the space, CR and LF. With the full size reserved the appends never reallocate,
    // which would leave part of a LOGIN line in freed memory that the guard below cannot reach.
    line.reserve(tag.size() + text.size() + 3);
    line.append(tag).append(" ").append(text).append("\r\n");
    WipeOnExit wipe{line};
    if (auto sent = connection_->write_all(line); !sent) return std::unexpected(sent.error());
    return tag;
}

net::IoResult<void> ImapSession::send_raw(std::string_view bytes) { return connection_->write_all(bytes); }

net::IoResult<std::string> ImapSession::read_line_under_limit() {
    // Asks for one byte more than remains, so that going over shows. With a limit of 100 and 90
    // received the allowance is 11: a 10-byte line just fits, an 11-byte one brings the count to
    // 101 and fails. If the count is already above the limit, 1 is used because the subtraction
    // would wrap.
    std::size_t allowance = received_ > response_limit_ ? 1 : response_limit_ - received_ + 1;
    auto line = reader_.read_line(allowance);
    if (!line) return line;
    received_ += line->size();
    // Tested before the line end, since a line cut off at the allowance lacks its '\n' as well and
    // would be reported as malformed.
    if (received_ > response_limit_) return std::unexpected(limit_exceeded());
    if (!line->ends_with('\n')) return net::io_fail(net::IoErrorKind::invalid_data, "IMAP line without line end");
    return line;
}

net::IoResult<ImapResponse> ImapSession::read_response() {
    ImapResponse response;
    // Each pass takes one line and the literal it announces. "* 1 FETCH (BODY[] {5}\r\n", then
    // "hello", then ")\r\n" takes two passes: the text holds both lines, the literals hold
    // "hello", and the second line announces nothing and ends the response.
    for (;;) {
        auto line = read_line_under_limit();
        if (!line) return std::unexpected(line.error());
        response.text += *line;
        auto length = literal_length(*line);
        if (!length) return response;
        // Checked before the payload is read, so an announced size alone cannot cause a huge read.
        // The first comparison keeps the sum in the second from wrapping when the server announces
        // a number near the top of size_t.
        if (*length > response_limit_ || received_ + *length > response_limit_)
            return std::unexpected(limit_exceeded());
        auto bytes = reader_.read_exact(*length);
        if (!bytes) return std::unexpected(bytes.error());
        received_ += bytes->size();
        response.literals.push_back(std::move(*bytes));
    }
}

// A caller that has already read some untagged responses passes them in as `reply` and gets them
// back with the rest. On NO or BAD only the error is returned.
Result<CommandReply> ImapSession::read_until_tagged(const std::string& tag, CommandReply reply) {
    for (;;) {
        auto response = read_response();
        if (!response) return fail(response.error().to_error());
        // The space matters once tags grow: without it A1000 would match a line tagged A10000.
        if (response->text.starts_with(tag + " ")) {
            if (completed_ok(response->text, tag)) {
                reply.completion = std::move(response->text);
                return reply;
            }
            return fail(completion_error(response->text));
        }
        // No literal is pending here, so a "+" has nothing to answer it. Exchanges that expect one
        // must read it with read_response first.
        if (response->is_continuation()) return fail("unexpected IMAP continuation request");
        // Anything untagged, including unsolicited updates, belongs to the reply.
        reply.untagged.push_back(std::move(*response));
    }
}

Result<CommandReply> ImapSession::command(std::string_view text) {
    begin_response();
    auto tag = send_tagged(text);
    if (!tag) return fail(tag.error().to_error());
    return read_until_tagged(*tag);
}

namespace {

// The tag travels with its line because its length tells where the status starts, and its value
// finds the command's place in the sending order.
struct Completion {
    std::string tag;
    std::string line;
};

// Reads up to the completion of any command in flight, which it takes off
// the list; the untagged responses before it go to the reply. A server may
// complete pipelined commands in any order.
Result<Completion> next_completion(ImapSession& session, std::deque<std::string>& in_flight, CommandReply& reply) {
    for (;;) {
        auto response = session.read_response();
        if (!response) return fail(response.error().to_error());
        auto done = std::find_if(in_flight.begin(), in_flight.end(),
                                 [&](const std::string& tag) { return response->text.starts_with(tag + " "); });
        if (done != in_flight.end()) {
            // The tag leaves the list whether the status is OK or not; the caller judges that. It
            // is moved out before the erase, which destroys the list's element.
            Completion completion{std::move(*done), std::move(response->text)};
            in_flight.erase(done);
            return completion;
        }
        if (response->is_continuation()) return fail("unexpected IMAP continuation request");
        reply.untagged.push_back(std::move(*response));
    }
}

}  // namespace

// Each round either takes one tag off the list or sets broken_, so the loop ends. The session is
// still read from here and must outlive this object.
PipelinedCommands::~PipelinedCommands() {
    while (!broken_ && waiting()) broken_ = !next_reply();
}

Result<void> PipelinedCommands::send(std::string_view text) {
    auto tag = session_.send_tagged(text);
    if (!tag) {
        // After a failed write the server may hold half a command, so the destructor must not wait
        // for replies. The tag is queued only once its line has been written.
        broken_ = true;
        return fail(tag.error().to_error());
    }
    tags_.push_back(std::move(*tag));
    return {};
}

Result<CommandReply> PipelinedCommands::next_reply() {
    // Without this the read below would wait for a completion that no command is going to produce.
    if (tags_.empty()) return fail("no IMAP command awaits a reply");
    session_.begin_response();
    CommandReply reply;
    auto done = next_completion(session_, tags_, reply);
    if (done && completed_ok(done->line, done->tag)) {
        reply.completion = std::move(done->line);
        return reply;
    }
    // Reached by a refusal as well as a failed read; either one stops the destructor from reading
    // on.
    broken_ = true;
    if (!done) return std::unexpected(done.error());
    return fail(completion_error(done->line));
}

Result<CommandReply> PipelinedCommands::remaining_together() {
    const std::size_t limit = session_.response_limit();
    // The replies are counted as one, so the allowances are pooled: three commands at 1,048,576
    // bytes may take 3,145,728 together. The limit is put back below on errors too, as these come
    // back as values.
    session_.set_response_limit(limit * std::max<std::size_t>(tags_.size(), 1));
    session_.begin_response();
    auto reply = read_completions();
    session_.set_response_limit(limit);
    return reply;
}

Result<CommandReply> PipelinedCommands::read_completions() {
    // A copy of the sending order, needed because next_completion removes tags as they complete.
    const std::vector<std::string> sent(tags_.begin(), tags_.end());
    CommandReply reply;
    // The refusal of the command sent first is the one that explains the others.
    std::optional<std::pair<std::size_t, Error>> refused;
    while (!tags_.empty()) {
        auto done = next_completion(session_, tags_, reply);
        if (!done) {
            broken_ = true;
            return std::unexpected(done.error());
        }
        if (completed_ok(done->line, done->tag)) {
            // Ends up holding the OK line that arrived last, not that of the command sent last.
            reply.completion = std::move(done->line);
        } else {
            auto order = static_cast<std::size_t>(std::find(sent.begin(), sent.end(), done->tag) - sent.begin());
            // With A0005, A0006 and A0007 sent, a refusal of A0007 is kept with order 2, then one
            // of A0005 replaces it with order 0. The loop goes on after a refusal, so no
            // completion is left unread and broken_ stays false.
            if (!refused || order < refused->first) refused.emplace(order, completion_error(done->line));
        }
    }
    if (refused) return fail(std::move(refused->second));
    return reply;
}

Result<bool> server_has_capability(ImapSession& session, std::string_view name) {
    auto reply = session.command("CAPABILITY");
    if (!reply) return fail(reply.error().context("Capacità del server IMAP non disponibili"));
    bool listed = false;
    bool found = false;
    auto scan = [&](const std::vector<ImapToken>& atoms) {
        for (const auto& token : atoms)
            if (token.kind == ImapToken::Kind::atom && token.text == name) found = true;
    };
    for (const auto& response : reply->untagged) {
        auto tokens = tokenize(response);
        if (!tokens) return fail(tokens.error().context("Capacità del server IMAP non disponibili"));
        // Unsolicited updates such as "* 3 EXISTS" may be among the responses, so only those whose
        // second token is CAPABILITY are scanned.
        if (tokens->size() >= 2 && tokens->at(1).is_atom("CAPABILITY")) {
            listed = true;
            scan(*tokens);
        }
    }
    // False is returned only when the server did send a list. A reply without one is an error, so
    // a caller does not mistake it for a missing capability.
    if (!listed) return fail(Error("no CAPABILITY in the reply").context("Capacità del server IMAP non disponibili"));
    return found;
}

}  // namespace quillery::imap
