// The message commands of an open IMAP session: opening folders, fetching
// headers, flags and whole messages, changing flags, copying, moving,
// deleting, appending and looking a message up by its Message-ID.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "imap/imap_session.h"
#include "models/message.h"
#include "models/store_time.h"
#include "validate/message_size.h"

namespace quillery::imap {

inline constexpr std::size_t kHeaderBatch = 8;

struct FolderStatus {
    std::uint32_t uid_validity = 0;
    std::uint32_t exists = 0;
};

struct FetchedHeader {
    std::uint32_t uid = 0;
    std::string header;
    UtcTime internal_date;
    MessageFlags flags;
};

// What one round of SELECT, the search for new UIDs and the flag fetch of
// the stored window (sent together, the replies read as they come) found.
struct OpenedFolder {
    FolderStatus status;
    // Above the given UID, lowest first, at most the limit.
    std::vector<std::uint32_t> new_uids;
    ServerFlags window_flags;
};

enum class MessageFlag { seen, flagged, answered };

// The text escaped for a quoted string; control characters are refused.
Result<std::string> check_mailbox_name(std::string_view text);

Result<std::uint32_t> message_uid(const MailMessage& message);
Result<std::vector<std::uint32_t>> message_uids(const std::vector<MailMessage>& messages);

Result<FolderStatus> open_folder(ImapSession& session, std::string_view path, bool read_only);
// Opens the folder read-write. Without `new_after` no search is sent, and
// without window UIDs no flags are fetched.
Result<OpenedFolder> open_folder_with_lookups(ImapSession& session, std::string_view path,
                                              std::optional<std::uint32_t> new_after, std::size_t limit,
                                              const std::vector<std::uint32_t>& window_uids);
Result<std::vector<FetchedHeader>> fetch_new_headers(ImapSession& session, std::uint32_t last_uid, std::size_t limit);
Result<std::vector<FetchedHeader>> fetch_last_headers(ImapSession& session, std::uint32_t exists, std::size_t count);
Result<std::vector<FetchedHeader>> fetch_headers(ImapSession& session, const std::vector<std::uint32_t>& uids);
Result<ServerFlags> fetch_flags(ImapSession& session, const std::vector<std::uint32_t>& uids);
// The UIDs a UID SEARCH with these criteria finds, in ascending order.
Result<std::vector<std::uint32_t>> search_uids(ImapSession& session, std::string_view criteria);
Result<std::optional<std::string>> fetch_raw_message(ImapSession& session, std::uint32_t uid);
Result<void> store_flag_on_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, MessageFlag flag,
                                bool set);
Result<void> mark_deleted(ImapSession& session, const std::vector<std::uint32_t>& uids);
Result<void> expunge_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, bool server_has_uidplus);
Result<void> copy_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, std::string_view target);
Result<void> move_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, std::string_view target);
Result<void> append_to_folder(ImapSession& session, std::string_view path, std::string_view message);
Result<bool> folder_has_message_id(ImapSession& session, std::string_view path, std::string_view message_id);

// "%d-%b-%Y %H:%M:%S %z" in UTC, or none.
std::optional<UtcTime> parse_internal_date(std::string_view text);

}  // namespace quillery::imap
