// The transport that talks to the IMAP and SMTP servers. It keeps no
// connection and no copy of the store: every operation opens its own session
// and closes it before returning. Its only state is the account-lock table.
#pragma once

#include "engine/account_locks.h"
#include "engine/engine_timings.h"
#include "engine/mail_transport.h"

namespace quillery {

// The operations share the lock table and the timings. update_account and remove_account hold the
// account's lock while they change it, so they cannot overlap with a ServerActionFrame that locked
// the same account in this table. The store is passed to each call that needs it and is not kept.
class SyncEngine final : public MailTransport {
public:
    // Callable without arguments, which gives the default timings; explicit keeps an EngineTimings
    // from converting to an engine by itself. The timings are copied in.
    explicit SyncEngine(EngineTimings timings = {}) : timings_(timings) {}

    Result<SyncSummary> sync_all_accounts(const MailArchive& store) override;
    Result<MailMessage> fetch_message_body(const MailArchive& store, const MailMessage& message) override;
    Result<void> store_flags(const MailArchive& store, const std::vector<MailMessage>& messages, MessageFlag flag,
                             bool value) override;
    Result<SendOutcome> send_mail(const MailArchive& store, const OutgoingMail& mail,
                                  const std::optional<MailMessage>& answered) override;
    Result<void> add_account(const MailArchive& store, const Account& account, std::string_view password) override;
    // A missing or empty new_password keeps the stored one.
    Result<void> update_account(const MailArchive& store, const Account& account,
                                std::optional<std::string_view> new_password) override;
    Result<void> remove_account(const MailArchive& store, const std::string& account_id) override;
    // Takes no store: the account is tried with the values given, and nothing is saved.
    Result<void> test_account(const Account& account, std::string_view password) override;
    Result<void> move_on_server(const MailArchive& store, const std::vector<MailMessage>& messages,
                                FolderRole target) override;
    Result<void> delete_on_server(const MailArchive& store, const std::vector<MailMessage>& messages) override;
    Result<std::string> fetch_attachment(const MailArchive& store, const MailMessage& message,
                                         const AttachmentInfo& attachment) override;
    Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive& store,
                                                         const MailMessage& message) override;
    Result<std::uint64_t> sync_folder(const MailArchive& store, const Folder& folder) override;
    Result<void> watch_inbox(const MailArchive& store, const std::string& account_id, StopFlag stop,
                             ChangeCallback on_change) override;

private:
    // One table per engine, so calls have to go through the same engine to meet on the same lock.
    AccountLockTable account_lock_table_;
    EngineTimings timings_;
};

}  // namespace quillery
