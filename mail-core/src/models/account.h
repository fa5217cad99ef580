// One configured mail account; the row of table `account`. The password is
// not part of it: it lives in the operating system's credential store.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "models/json_form.h"
#include "models/provider.h"
#include "models/signature.h"
#include "models/store_time.h"

namespace quillery {

struct Account {
    std::string id;
    std::string displayName;
    std::string email;
    std::string senderName;
    MailProvider provider = MailProvider::custom;
    std::string imapHost;
    std::uint16_t imapPort = 993;
    std::string smtpHost;
    std::uint16_t smtpPort = 465;
    std::string username;
    std::string colorHex;
    std::string signature;  // the older plain-text signature
    std::int64_t sortOrder = 0;
    std::optional<UtcTime> lastSyncAt;
    std::optional<std::string> lastError;
    std::optional<std::string> iconDomain;
    std::optional<AccountSignature> signatureConfig;

    bool operator==(const Account&) const = default;
};

// `signatureConfig` when set, else a signature built from the older text.
AccountSignature account_signature(const Account& account);

// The domain whose icon stands for the account (possibly empty): the typed
// `iconDomain` when not blank, else the domain of `email`, with Gmail's mail
// domains mapped to its web host.
std::string account_icon_domain(const Account& account);

Json to_json(const Account& account);
template <>
Result<Account> from_json<Account>(const Json& value);
template <>
Result<Account> from_json_text<Account>(std::string_view text);

}  // namespace quillery
