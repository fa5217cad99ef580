// SMTP submission: 465 with implicit TLS or 587 with mandatory STARTTLS,
// AUTH PLAIN else LOGIN, and a reply reader with hard caps.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "models/account.h"
#include "net/tls_stream.h"
#include "smtp/message_builder.h"

namespace quillery::smtp {

inline constexpr std::size_t kMaxReplyLine = 1'000;
inline constexpr std::size_t kMaxReply = 100'000;

struct SmtpReply {
    int code = 0;
    std::vector<std::string> lines;  // the text after each code
};

// The settings of one operation; the password is wiped when they go.
class SmtpSettings {
public:
    SmtpSettings(const SmtpSettings&) = delete;
    SmtpSettings& operator=(const SmtpSettings&) = delete;
    SmtpSettings(SmtpSettings&&) = default;
    ~SmtpSettings();

    std::string host;
    std::uint16_t port = 0;
    bool implicit_tls = true;
    std::string username;
    std::string password;
    net::TlsContext tls;

private:
    friend Result<SmtpSettings> smtp_transport(const Account& account, std::string_view password);
    explicit SmtpSettings(net::TlsContext context) : tls(std::move(context)) {}
};

// How long a submission may take: all of it, by its deadline; the QUIT
// after the accepted data, by a short wait of its own, since the mail has
// left by then and QUIT's answer changes nothing.
struct SubmissionLimits {
    std::optional<net::Deadline> deadline;
    std::chrono::milliseconds quit_wait{2'000};
};

Result<SmtpSettings> smtp_transport(const Account& account, std::string_view password);
// Succeeds once the server accepted the message data; what QUIT meets after
// that is no failure. A failure before the data tells that nothing left; one
// while the data goes or awaits its answer, that the mail may have left.
Result<void> send_message(const Account& account, std::string_view password, const BuiltMessage& message,
                          const SubmissionLimits& limits = {});
Result<void> test_smtp_connection(const Account& account, std::string_view password);

}  // namespace quillery::smtp
