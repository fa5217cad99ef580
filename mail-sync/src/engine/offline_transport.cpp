/*
 * Answers the mail transport operations without a server: they ignore their arguments, touch
 * neither the archive nor the network, and return the same failure. One helper builds the error
 * and no state passes between calls, so their order does not matter. A caller sees an ordinary
 * failed result and can handle it like a server error.
 */
#include "engine/offline_transport.h"

namespace quillery {

namespace {

// Returns std::unexpected rather than a Result, so one helper converts to a failed result of each
// value type below, void included.
std::unexpected<Error> offline() { return fail(std::string(kTransportOffline)); }

}  // namespace

Result<SyncSummary> OfflineTransport::sync_all_accounts(const MailArchive&) { return offline(); }

Result<MailMessage> OfflineTransport::fetch_message_body(const MailArchive&, const MailMessage&) {
    return offline();
}

Result<void> OfflineTransport::store_flags(const MailArchive&, const std::vector<MailMessage>&, MessageFlag, bool) {
    return offline();
}

Result<SendOutcome> OfflineTransport::send_mail(const MailArchive&, const OutgoingMail&,
                                                const std::optional<MailMessage>&) {
    return offline();
}

Result<void> OfflineTransport::add_account(const MailArchive&, const Account&, std::string_view) {
    return offline();
}

Result<void> OfflineTransport::update_account(const MailArchive&, const Account&,
                                              std::optional<std::string_view>) {
    return offline();
}

Result<void> OfflineTransport::remove_account(const MailArchive&, const std::string&) { return offline(); }

Result<void> OfflineTransport::test_account(const Account&, std::string_view) { return offline(); }

Result<void> OfflineTransport::move_on_server(const MailArchive&, const std::vector<MailMessage>&, FolderRole) {
    return offline();
}

Result<void> OfflineTransport::delete_on_server(const MailArchive&, const std::vector<MailMessage>&) {
    return offline();
}

Result<std::string> OfflineTransport::fetch_attachment(const MailArchive&, const MailMessage&,
                                                       const AttachmentInfo&) {
    return offline();
}

Result<std::vector<InlineImage>> OfflineTransport::fetch_inline_images(const MailArchive&, const MailMessage&) {
    return offline();
}

// A count of 0 would look like a sync that ran; the error keeps the two apart.
Result<std::uint64_t> OfflineTransport::sync_folder(const MailArchive&, const Folder&) { return offline(); }

// Returns at once: the stop flag is not waited on and the callback is not called.
Result<void> OfflineTransport::watch_inbox(const MailArchive&, const std::string&, StopFlag, ChangeCallback) {
    return offline();
}

}  // namespace quillery
