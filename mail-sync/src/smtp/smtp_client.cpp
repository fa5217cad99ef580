/*
 * Submits a built message to an account's SMTP server, or checks that the account can log in.
 * smtp_transport turns the account into settings, SmtpConnection::open connects with them, and
 * start goes through greeting, EHLO, TLS and login before any envelope command. Each command waits
 * for its reply before the next is sent, and read_reply turns codes of 400 and above into errors,
 * so callers test for success only. send_message words failures before the message data
 * differently from later ones, because after the data a retry could deliver a second copy.
 */
#include "smtp/smtp_client.h"

#include <charconv>
#include <fmt/core.h>

#include "core/ascii.h"
#include "core/secret_string.h"
#include "smtp/mime_encoding.h"
#include "validate/server_address.h"

namespace quillery::smtp {
namespace {

// Used for connecting, reading and writing alike; the session as a whole is bounded only where a
// deadline is passed.
constexpr std::chrono::milliseconds kTimeout{30'000};
constexpr std::string_view kClientName = "[127.0.0.1]";

// Parses "ddd-text" / "ddd text" / "ddd".
bool parse_reply_line(std::string_view line, int& code, bool& last, std::string& text) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.size() < 3) return false;
    auto [end, error] = std::from_chars(line.data(), line.data() + 3, code);
    // from_chars would accept "-25" and stop early in "2x0"; the range rejects the first and the
    // end check the second.
    if (error != std::errc() || end != line.data() + 3 || code < 200 || code > 599) return false;
    if (line.size() == 3) {
        last = true;
        text.clear();
        return true;
    }
    if (line[3] != ' ' && line[3] != '-') return false;
    last = line[3] == ' ';
    text = std::string(line.substr(4));
    return true;
}

// One session with the server, owning its connection. Call open, then start, then the envelope
// commands, since start ends with the login.
class SmtpConnection {
public:
    static Result<std::unique_ptr<SmtpConnection>> open(const SmtpSettings& settings,
                                                        std::optional<net::Deadline> deadline = std::nullopt) {
        auto addresses = net::resolve(settings.host, settings.port);
        if (!addresses) return std::unexpected(addresses.error().context("cannot resolve the SMTP server"));
        auto connection = net::Connection::connect_first(*addresses, addresses->size(), kTimeout);
        if (!connection) return std::unexpected(connection.error().context("cannot connect to the SMTP server"));
        (*connection)->set_deadline(deadline);
        if (auto set = (*connection)->set_read_timeout(kTimeout); !set) return std::unexpected(set.error());
        if (auto set = (*connection)->set_write_timeout(kTimeout); !set) return std::unexpected(set.error());
        std::unique_ptr<SmtpConnection> smtp(new SmtpConnection(std::move(*connection)));
        if (settings.implicit_tls) {
            if (auto secured = smtp->connection_->start_tls(settings.tls, settings.host); !secured)
                return std::unexpected(secured.error().context("TLS handshake failed"));
            smtp->reader_ = std::make_unique<net::BufferedReader>(*smtp->connection_);
        }
        return smtp;
    }

    // Greeting, EHLO, STARTTLS when required, AUTH.
    Result<void> start(const SmtpSettings& settings) {
        if (auto greeting = read_reply(); !greeting) return std::unexpected(greeting.error());
        auto features = ehlo();
        if (!features) return std::unexpected(features.error());
        if (!settings.implicit_tls) {
            // There is no way on without TLS: a server that does not list STARTTLS is given up
            // before any credentials are sent.
            if (!has_feature(*features, "STARTTLS")) return fail("STARTTLS is not supported by the server");
            if (auto reply = command("STARTTLS"); !reply) return std::unexpected(reply.error());
            if (auto secured = connection_->start_tls(settings.tls, settings.host); !secured)
                return std::unexpected(secured.error().context("TLS handshake failed"));
            // A new reader starts empty, so bytes buffered before the handshake cannot pass for
            // replies under TLS. The features are asked for again because the first list came in
            // the clear.
            reader_ = std::make_unique<net::BufferedReader>(*connection_);
            features = ehlo();
            if (!features) return std::unexpected(features.error());
        }
        return authenticate(*features, settings);
    }

    // Success is any code from 200 to 399, so the 354 that answers DATA and the 334 of AUTH LOGIN
    // pass like a 250. The line comes without its CRLF and must hold none, or the server would
    // read two commands.
    Result<SmtpReply> command(std::string_view line) {
        if (auto sent = send_line(line); !sent) return std::unexpected(sent.error());
        return read_reply();
    }

    Result<void> send_data(std::string_view bytes) {
        std::string stuffed;
        stuffed.reserve(bytes.size() + bytes.size() / 64 + 8);
        bool line_start = true;
        for (char c : bytes) {
            // A line holding just a dot ends the data, so a dot that starts a line is doubled and
            // the server drops the extra one: "a\r\n.b" goes out as "a\r\n..b".
            if (line_start && c == '.') stuffed.push_back('.');
            stuffed.push_back(c);
            line_start = c == '\n';
        }
        // The closing dot needs a line to itself, so data without a final CRLF is given one.
        if (!stuffed.ends_with("\r\n")) stuffed.append("\r\n");
        stuffed.append(".\r\n");
        if (auto sent = connection_->write_all(stuffed); !sent) return fail(sent.error().to_error());
        if (auto reply = read_reply(); !reply) return std::unexpected(reply.error());
        return {};
    }

    Result<void> quit() {
        // broken() has already shut the connection, so nothing is left to end and this counts as
        // success.
        if (broken_) return {};
        auto reply = command("QUIT");
        connection_->shutdown();
        if (!reply) return std::unexpected(reply.error());
        return {};
    }

    // After accepted data: QUIT, its answer awaited for `wait` at most and
    // not examined.
    void quit_within(std::chrono::milliseconds wait) {
        if (broken_ || !connection_->set_read_timeout(wait)) return;
        (void)command("QUIT");
        connection_->shutdown();
    }

private:
    explicit SmtpConnection(std::unique_ptr<net::Connection> connection)
        : connection_(std::move(connection)), reader_(std::make_unique<net::BufferedReader>(*connection_)) {}

    Result<void> send_line(std::string_view line) {
        WipedText text{std::string(line) + "\r\n"};
        if (auto sent = connection_->write_all(text.text); !sent) return fail(sent.error().to_error());
        return {};
    }

    // For replies over the size caps: their unread rest would be taken for the answer to the next
    // command, so the connection is shut and neither quit method sends anything more.
    Result<SmtpReply> broken(std::string text) {
        broken_ = true;
        connection_->shutdown();
        return fail(std::move(text));
    }

    Result<SmtpReply> read_reply() {
        SmtpReply reply;
        std::size_t buffered = 0;
        for (;;) {
            // One byte beyond the limit is allowed, so that an excess shows. With 99,500 bytes
            // read, 500 remain and 501 are allowed; a line that long makes 100,001 and fails
            // below. The inner min keeps the unsigned subtraction from wrapping.
            std::size_t allowance = std::min(kMaxReply - std::min(buffered, kMaxReply), kMaxReplyLine) + 1;
            auto line = reader_->read_line(allowance);
            if (!line) {
                if (line.error().kind == net::IoErrorKind::closed && buffered == 0) return fail("incomplete response");
                return fail(line.error().to_error());
            }
            if (line->empty()) return fail("incomplete response");
            if (line->size() > kMaxReplyLine) return broken("SMTP response line too long");
            buffered += line->size();
            if (buffered > kMaxReply) return broken("SMTP response too large");
            int code = 0;
            bool last = false;
            std::string text;
            // Every line of one reply must carry the same code; reply.code is 0 until the first
            // line is in, which no parsed code can be.
            if (!parse_reply_line(*line, code, last, text) || (reply.code != 0 && code != reply.code))
                return fail(fmt::format("malformed SMTP reply: {}", std::string_view(*line).substr(0, 80)));
            reply.code = code;
            reply.lines.push_back(std::move(text));
            if (!last) continue;
            // Judged after the last line, so the error holds the server's full text and nothing of
            // this reply is left unread.
            if (code >= 400) {
                std::string joined;
                for (const auto& l : reply.lines) joined += (joined.empty() ? "" : " ") + l;
                return fail(fmt::format("{} SMTP error {}: {}", code >= 500 ? "permanent" : "transient", code, joined));
            }
            return reply;
        }
    }

    Result<SmtpReply> ehlo() { return command(fmt::format("EHLO {}", kClientName)); }

    static bool has_feature(const SmtpReply& reply, std::string_view name) {
        // The first line of an EHLO reply names the server and lists no feature. Below, just the
        // first word is compared, so "SIZE 1000" counts as SIZE.
        for (std::size_t i = 1; i < reply.lines.size(); ++i) {
            std::string_view line = reply.lines[i];
            if (ascii::iequals(line.substr(0, line.find(' ')), name)) return true;
        }
        return false;
    }

    static bool offers_mechanism(const SmtpReply& reply, std::string_view mechanism) {
        for (std::size_t i = 1; i < reply.lines.size(); ++i) {
            std::string_view line = reply.lines[i];
            // Both forms are five characters long, which substr(5) relies on. The names after them
            // are compared as whole words, so "PLAIN-X" is not PLAIN.
            if (!ascii::istarts_with(line, "AUTH ") && !ascii::istarts_with(line, "AUTH=")) continue;
            std::string_view rest = line.substr(5);
            while (!rest.empty()) {
                std::size_t space = rest.find(' ');
                if (ascii::iequals(rest.substr(0, space), mechanism)) return true;
                if (space == std::string_view::npos) break;
                rest.remove_prefix(space + 1);
            }
        }
        return false;
    }

    Result<void> authenticate(const SmtpReply& features, const SmtpSettings& settings) {
        // PLAIN is taken whenever it is offered; if the server then refuses the login, LOGIN is
        // not tried.
        if (offers_mechanism(features, "PLAIN")) {
            // The token is NUL, user name, NUL, password, with the authorisation identity before
            // the first NUL left empty. The literal "\0" would convert to an empty string, hence
            // std::string(1, '\0').
            WipedText token{std::string(1, '\0') + settings.username + std::string(1, '\0') + settings.password};
            WipedText encoded{base64(token.text)};
            WipedText line{"AUTH PLAIN " + encoded.text};
            if (auto reply = command(line.text); !reply) return std::unexpected(reply.error());
            return {};
        }
        if (offers_mechanism(features, "LOGIN")) {
            if (auto reply = command("AUTH LOGIN"); !reply) return std::unexpected(reply.error());
            // Name and password go as separate lines, each after a prompt whose text is not
            // examined.
            if (auto reply = command(base64(settings.username)); !reply) return std::unexpected(reply.error());
            WipedText secret{base64(settings.password)};
            if (auto reply = command(secret.text); !reply) return std::unexpected(reply.error());
            return {};
        }
        return fail("Il server non offre né AUTH PLAIN né AUTH LOGIN");
    }

    // Must stay declared before reader_: the constructor builds the reader on *connection_, and
    // members are initialised in this order and destroyed in reverse.
    std::unique_ptr<net::Connection> connection_;
    std::unique_ptr<net::BufferedReader> reader_;
    bool broken_ = false;
};

// Everything before the message data: connection, login, envelope and the
// server's go-ahead to DATA. A failure here leaves nothing sent.
Result<std::unique_ptr<SmtpConnection>> open_transaction(const SmtpSettings& settings, const BuiltMessage& message,
                                                         const SubmissionLimits& limits) {
    auto connection = SmtpConnection::open(settings, limits.deadline);
    if (!connection) return std::unexpected(connection.error());
    auto& smtp = **connection;
    if (auto started = smtp.start(settings); !started) return std::unexpected(started.error());
    if (auto reply = smtp.command(fmt::format("MAIL FROM:<{}>", message.envelope.sender)); !reply)
        return std::unexpected(reply.error());
    // One refused recipient ends the submission before DATA, so the mail never goes to only part
    // of the list.
    for (const auto& recipient : message.envelope.recipients)
        if (auto reply = smtp.command(fmt::format("RCPT TO:<{}>", recipient)); !reply)
            return std::unexpected(reply.error());
    if (auto reply = smtp.command("DATA"); !reply) return std::unexpected(reply.error());
    return connection;
}

}  // namespace

SmtpSettings::~SmtpSettings() { wipe_bytes(password); }

Result<SmtpSettings> smtp_transport(const Account& account, std::string_view password) {
    if (auto valid = validate_server(account.smtpHost, account.smtpPort); !valid) return std::unexpected(valid.error());
    if (account.smtpPort != 465 && account.smtpPort != 587)
        return fail("SMTP: usare 465 per TLS oppure 587 per STARTTLS obbligatorio");
    auto tls = net::TlsContext::client();
    if (!tls) return fail(tls.error().context("Configurazione TLS SMTP non valida"));
    SmtpSettings settings(std::move(*tls));
    settings.host = account.smtpHost;
    settings.port = account.smtpPort;
    // The port alone decides how TLS begins: 465 at once, 587 through STARTTLS. Others were
    // refused above, so false here means 587.
    settings.implicit_tls = account.smtpPort == 465;
    settings.username = account.username;
    settings.password = std::string(password);
    return settings;
}

Result<void> send_message(const Account& account, std::string_view password, const BuiltMessage& message,
                          const SubmissionLimits& limits) {
    auto settings = smtp_transport(account, password);
    if (!settings) return std::unexpected(settings.error());
    auto connection = open_transaction(*settings, message, limits);
    if (!connection) return fail(connection.error().context("Invio SMTP non riuscito; il messaggio non è partito"));
    // Once the data is on its way the server may have taken the mail even
    // when its answer never arrives.
    if (auto sent = (*connection)->send_data(message.bytes); !sent)
        return fail(sent.error().context("Invio SMTP non confermato; verificare prima di riprovare"));
    // The server's 250 to the data: the mail has left. A QUIT that breaks or
    // goes unanswered must not turn that into a failure, which would invite
    // sending it again.
    (*connection)->quit_within(limits.quit_wait);
    return {};
}

// Connects and logs in as a submission does but sends no envelope, so no mail results. Unlike
// send_message it passes no deadline and ends with quit, so a refused or unanswered QUIT is a
// failure here.
Result<void> test_smtp_connection(const Account& account, std::string_view password) {
    auto settings = smtp_transport(account, password);
    if (!settings) return std::unexpected(settings.error());
    auto failed = [](Error cause) { return fail(std::move(cause).context("Verifica connessione SMTP fallita")); };
    auto connection = SmtpConnection::open(*settings);
    if (!connection) return failed(connection.error());
    if (auto started = (*connection)->start(*settings); !started) return failed(started.error());
    if (auto noop = (*connection)->command("NOOP"); !noop)
        return fail("Il server SMTP non ha confermato la connessione");
    if (auto quit = (*connection)->quit(); !quit) return failed(quit.error());
    return {};
}

}  // namespace quillery::smtp
