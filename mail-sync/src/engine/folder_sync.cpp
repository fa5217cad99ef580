#include "engine/folder_sync.h"

#include <algorithm>
#include <limits>
#include <set>
#include <string_view>
#include <string>
#include <vector>

#include "imap/imap_messages.h"
#include "mime/message_parser.h"
#include "store/mail_archive.h"

namespace quillery {

namespace {

bool same_flags(const MailMessage& message, const MessageFlags& flags) {
    return message.isSeen == flags.seen && message.isFlagged == flags.flagged && message.isAnswered == flags.answered;
}

// The folder's newest stored messages by date: the window in which flags
// are refreshed and vanished messages noticed.
Result<std::vector<MailMessage>> stored_window(const MailArchive& store, const Folder& folder) {
    MessageQuery query;
    query.folderId = folder.id;
    query.limit = sync_window(folder.role);
    return store.load_messages(query);
}

// The UID after which new mail is searched for, when it can be.
std::optional<std::uint32_t> search_start(const Folder& folder) {
    if (folder.lastUID <= 0 || folder.lastUID > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    return static_cast<std::uint32_t>(folder.lastUID);
}

Result<std::vector<imap::FetchedHeader>> fetch_headers_after(imap::ImapSession& session, const Folder& folder,
                                                             const imap::OpenedFolder& opened) {
    if (folder.lastUID == 0) return imap::fetch_last_headers(session, opened.status.exists, sync_window(folder.role));
    // A negative value is as corrupt as one that does not fit the wire.
    if (!search_start(folder)) return fail("UID locale non valido");
    return imap::fetch_headers(session, opened.new_uids);
}

std::vector<MailMessage> messages_of(const std::vector<imap::FetchedHeader>& headers, const Folder& folder) {
    std::vector<MailMessage> messages;
    messages.reserve(headers.size());
    for (const imap::FetchedHeader& header : headers) {
        messages.push_back(mime::parse_fetched_headers(header.header, folder, header.uid, header.internal_date,
                                                       header.flags));
    }
    return messages;
}

// The stored messages that are among the folder's newest once the fetched
// ones are stored too, as a re-read of the window after storing would find
// them. The fetched ones carry the flags the server has just sent.
std::vector<const MailMessage*> window_after_storing(const std::vector<MailMessage>& window,
                                                     const std::vector<MailMessage>& fetched, std::size_t size) {
    std::set<std::string_view> fetched_ids;
    for (const MailMessage& message : fetched) fetched_ids.insert(message.id);
    std::vector<const MailMessage*> newest;
    for (const MailMessage& message : fetched) newest.push_back(&message);
    for (const MailMessage& message : window)
        if (!fetched_ids.contains(message.id)) newest.push_back(&message);
    std::stable_sort(newest.begin(), newest.end(),
                     [](const MailMessage* a, const MailMessage* b) { return a->date > b->date; });
    if (newest.size() > size) newest.resize(size);
    std::erase_if(newest, [&](const MailMessage* message) { return fetched_ids.contains(message->id); });
    return newest;
}

// The window's messages take the server's flags (only those that differ are
// written); those the server no longer reports are deleted. Whether a row changed.
Result<bool> refresh_window(const MailArchive& store, const Folder& folder, const std::vector<MailMessage>& window,
                            const std::vector<MailMessage>& fetched, const ServerFlags& on_server) {
    std::set<std::int64_t> asked;
    for (const MailMessage& message : window) asked.insert(message.uid);
    std::set<std::int64_t> fetched_uids;
    for (const MailMessage& message : fetched) fetched_uids.insert(message.uid);
    ServerFlags changed;
    std::vector<std::string> vanished;
    for (const MailMessage* message : window_after_storing(window, fetched, sync_window(folder.role))) {
        auto flags = on_server.find(message->uid);
        if (flags == on_server.end()) {
            vanished.push_back(message->id);
        } else if (!same_flags(*message, flags->second)) {
            changed.insert(*flags);
        }
    }
    // Updates the server sent unasked count as well.
    for (const auto& entry : on_server)
        if (!asked.contains(entry.first) && !fetched_uids.contains(entry.first)) changed.insert(entry);
    if (!changed.empty()) {
        if (auto applied = store.apply_server_flags(folder.id, changed); !applied) return fail(applied.error());
    }
    if (!vanished.empty()) {
        if (auto deleted = store.delete_messages(vanished); !deleted) return fail(deleted.error());
    }
    return !changed.empty() || !vanished.empty();
}

Result<std::int64_t> count_in(const MailArchive& store, const Folder& folder, bool unread_only) {
    MessageQuery query;
    query.folderId = folder.id;
    query.unreadOnly = unread_only;
    return store.count_messages(query);
}

// The folder row is rewritten only when the copy differs from it, and the
// counters are recomputed when a message row changed or they disagree
// with the stored messages.
Result<void> write_back(const MailArchive& store, const Folder& stored, const Folder& folder, bool rows_changed) {
    if (folder.uidValidity != stored.uidValidity || folder.lastUID != stored.lastUID) {
        if (auto written = store.upsert_folder(folder); !written) return fail(written.error());
        rows_changed = true;
    }
    if (!rows_changed) {
        auto total = count_in(store, folder, false);
        if (!total) return fail(total.error());
        auto unread = count_in(store, folder, true);
        if (!unread) return fail(unread.error());
        if (*total == stored.totalCount && *unread == stored.unreadCount) return {};
    }
    return store.recount_folder(folder.id);
}

// A folder emptied on the server: every stored message goes and the folder
// starts over as on a first synchronisation.
Result<std::uint64_t> clear_folder(const MailArchive& store, const Folder& stored, Folder& folder, bool reset) {
    auto held = count_in(store, folder, false);
    if (!held) return fail(held.error());
    if (*held > 0) {
        if (auto removed = store.remove_vanished_messages(folder.id, {}, 0); !removed) return fail(removed.error());
    }
    folder.lastUID = 0;
    if (auto written = write_back(store, stored, folder, reset || *held > 0); !written) return fail(written.error());
    return 0;
}

}  // namespace

std::size_t sync_window(FolderRole role) {
    switch (role) {
        case FolderRole::inbox:
        case FolderRole::sent:
            return 300;
        case FolderRole::archive:
        case FolderRole::other:
            return 100;
        case FolderRole::drafts:
        case FolderRole::trash:
        case FolderRole::junk:
            return 50;
    }
    return 100;
}

Result<std::uint64_t> sync_folder_contents(const MailArchive& store, const Folder& stored,
                                           imap::ImapSession& session) {
    Folder folder = stored;
    // Read first, so that the window's flags can be asked for together with
    // SELECT and the search for new mail, in one round trip.
    auto window = stored_window(store, folder);
    if (!window) return fail(window.error());
    auto window_uids = imap::message_uids(*window);
    const std::vector<std::uint32_t> asked = window_uids ? *window_uids : std::vector<std::uint32_t>{};
    auto opened = imap::open_folder_with_lookups(session, folder.path, search_start(folder), kNewMessagesPerSync, asked);
    if (!opened) return fail(opened.error());

    const bool reset = opened->status.uid_validity != folder.uidValidity;
    if (reset) {
        if (auto done = store.reset_folder(folder.id, opened->status.uid_validity); !done) return fail(done.error());
        folder.uidValidity = opened->status.uid_validity;
        folder.lastUID = 0;
        folder.unreadCount = 0;
        folder.totalCount = 0;
        // The stored window is gone, and the answers about it belong to the old UIDs.
        window->clear();
        window_uids = std::vector<std::uint32_t>{};
        opened->window_flags.clear();
    }
    if (opened->status.exists == 0) return clear_folder(store, stored, folder, reset);

    const bool first_fetch = folder.lastUID == 0;
    auto headers = fetch_headers_after(session, folder, *opened);
    if (!headers) return fail(headers.error());
    std::vector<MailMessage> messages = messages_of(*headers, folder);
    if (!messages.empty()) {
        if (auto written = store.upsert_messages(messages); !written) return fail(written.error());
    }

    if (!window_uids) return fail(window_uids.error());
    auto refreshed = refresh_window(store, folder, *window, messages, opened->window_flags);
    if (!refreshed) return fail(refreshed.error());

    for (const imap::FetchedHeader& header : *headers) {
        folder.lastUID = std::max<std::int64_t>(folder.lastUID, header.uid);
    }
    const bool rows_changed = reset || !messages.empty() || *refreshed;
    if (auto written = write_back(store, stored, folder, rows_changed); !written) return fail(written.error());
    return first_fetch ? 0 : messages.size();
}

}  // namespace quillery
