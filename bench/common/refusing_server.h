// A mail server for the benchmarks that refuses every operation as the
// offline transport does; a benchmark derives from it and answers the one
// it needs.
#pragma once

#include "engine/mail_transport.h"

namespace quillery::bench {

// Answers each mail call at once from constants, without reading its arguments or keeping state.
// The full sync reports success with a default summary, while the other overrides return the one
// error built by `no()`, so a derived class replaces just the calls its measurement needs.
class RefusingServer : public MailTransport {
public:
    // The exception to the refusals: callers take their success path with a value-initialized
    // summary, whereas `sync_folder` below fails.
    Result<SyncSummary> sync_all_accounts(const MailArchive&) override { return SyncSummary{}; }
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage&) override { return no(); }
    Result<void> store_flags(const MailArchive&, const std::vector<MailMessage>&, MessageFlag, bool) override { return no(); }
    Result<SendOutcome> send_mail(const MailArchive&, const OutgoingMail&, const std::optional<MailMessage>&) override {
        return no();
    }
    Result<void> add_account(const MailArchive&, const Account&, std::string_view) override { return no(); }
    Result<void> update_account(const MailArchive&, const Account&, std::optional<std::string_view>) override { return no(); }
    Result<void> remove_account(const MailArchive&, const std::string&) override { return no(); }
    Result<void> test_account(const Account&, std::string_view) override { return no(); }
    Result<void> move_on_server(const MailArchive&, const std::vector<MailMessage>&, FolderRole) override { return no(); }
    Result<void> delete_on_server(const MailArchive&, const std::vector<MailMessage>&) override { return no(); }
    Result<std::string> fetch_attachment(const MailArchive&, const MailMessage&, const AttachmentInfo&) override { return no(); }
    Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive&, const MailMessage&) override { return no(); }
    Result<std::uint64_t> sync_folder(const MailArchive&, const Folder&) override { return no(); }
    // Returns immediately instead of blocking; the stop flag is not read and the callback is never
    // called.
    Result<void> watch_inbox(const MailArchive&, const std::string&, StopFlag, ChangeCallback) override { return no(); }

protected:
    // Returning `std::unexpected<Error>` rather than a full `Result` lets one helper serve each
    // value type, since it converts to `Result<void>` and `Result<MailMessage>` alike. Protected,
    // so derived overrides can refuse too.
    static std::unexpected<Error> no() { return fail("Trasporto offline"); }
};

}  // namespace quillery::bench
