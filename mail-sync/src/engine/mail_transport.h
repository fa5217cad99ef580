// The one interface through which the desktop program does all work that
// touches a mail server. Every operation blocks its calling thread, may be
// called from any thread at any time, and receives the caller's store handle
// (except test_account); implementations keep no store and no session.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cancellation.h"
#include "core/error.h"
#include "imap/imap_messages.h"
#include "mime/message_parser.h"
#include "models/account.h"
#include "models/folder.h"
#include "models/message.h"
#include "models/store_time.h"
#include "smtp/message_builder.h"

namespace quillery {

class MailArchive;

using MessageFlag = imap::MessageFlag;
using InlineImage = mime::InlineImage;

struct SyncSummary {
    // One line per failed account, in the order the accounts were synchronised.
    std::vector<std::string> errors;
    std::uint64_t new_messages = 0;

    // Appends "displayName: <error in its full form>".
    void record_failure(std::string_view display_name, const Error& error);
};

enum class AnsweredUpdate { failed, updated, not_applicable };
enum class SentCopy { appended, already_present, no_sent_folder, unconfirmed };

// The result of a send the SMTP server accepted; what went wrong afterwards is
// in the warnings, never a failure that would invite a resend.
struct SendOutcome {
    std::string message_id;
    std::vector<std::string> warnings;
    std::optional<std::string> sent_folder;
    UtcTime sent_at;
    bool accepted = true;
    AnsweredUpdate answered = AnsweredUpdate::not_applicable;
    SentCopy sent_copy = SentCopy::unconfirmed;
    // The copy could not be filed now and is kept in the store; a later
    // synchronisation of the account, or its next send, files it.
    bool sent_copy_kept = false;
};

// Set by the watcher's owner to end watch_inbox.
using StopFlag = CancelFlag;
using ChangeCallback = std::function<void()>;

class MailTransport {
public:
    virtual ~MailTransport() = default;

    virtual Result<SyncSummary> sync_all_accounts(const MailArchive& store) = 0;
    // The message as stored after its body was saved.
    virtual Result<MailMessage> fetch_message_body(const MailArchive& store, const MailMessage& message) = 0;
    virtual Result<void> store_flags(const MailArchive& store, const std::vector<MailMessage>& messages,
                                     MessageFlag flag, bool value) = 0;
    virtual Result<SendOutcome> send_mail(const MailArchive& store, const OutgoingMail& mail,
                                          const std::optional<MailMessage>& answered) = 0;
    virtual Result<void> add_account(const MailArchive& store, const Account& account,
                                     std::string_view password) = 0;
    virtual Result<void> update_account(const MailArchive& store, const Account& account,
                                        std::optional<std::string_view> new_password) = 0;
    virtual Result<void> remove_account(const MailArchive& store, const std::string& account_id) = 0;
    virtual Result<void> test_account(const Account& account, std::string_view password) = 0;
    virtual Result<void> move_on_server(const MailArchive& store, const std::vector<MailMessage>& messages,
                                        FolderRole target) = 0;
    virtual Result<void> delete_on_server(const MailArchive& store, const std::vector<MailMessage>& messages) = 0;
    // The attachment's decoded bytes.
    virtual Result<std::string> fetch_attachment(const MailArchive& store, const MailMessage& message,
                                                 const AttachmentInfo& attachment) = 0;
    virtual Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive& store,
                                                                 const MailMessage& message) = 0;
    // The count of new messages.
    virtual Result<std::uint64_t> sync_folder(const MailArchive& store, const Folder& folder) = 0;
    virtual Result<void> watch_inbox(const MailArchive& store, const std::string& account_id, StopFlag stop,
                                     ChangeCallback on_change) = 0;
};

}  // namespace quillery
