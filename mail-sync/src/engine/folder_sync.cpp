#include "engine/folder_sync.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "imap/imap_messages.h"
#include "mime/message_parser.h"
#include "store/mail_archive.h"

namespace quillery {

namespace {

// A folder emptied on the server: every stored message goes and the folder
// starts over as on a first synchronisation.
Result<std::uint64_t> clear_folder(const MailArchive& store, Folder& folder) {
    if (auto removed = store.remove_vanished_messages(folder.id, {}, 0); !removed) return fail(removed.error());
    folder.lastUID = 0;
    if (auto written = store.upsert_folder(folder); !written) return fail(written.error());
    if (auto counted = store.recount_folder(folder.id); !counted) return fail(counted.error());
    return 0;
}

Result<std::vector<imap::FetchedHeader>> fetch_headers_after(imap::ImapSession& session, const Folder& folder,
                                                             std::uint32_t exists) {
    if (folder.lastUID == 0) return imap::fetch_last_headers(session, exists, sync_window(folder.role));
    // A negative value is as corrupt as one that does not fit the wire.
    if (folder.lastUID < 0 || folder.lastUID > std::numeric_limits<std::uint32_t>::max()) {
        return fail("UID locale non valido");
    }
    return imap::fetch_new_headers(session, static_cast<std::uint32_t>(folder.lastUID), kNewMessagesPerSync);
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

// The folder's newest stored messages take the server's flags; those the
// server no longer reports are deleted.
Result<void> refresh_window(const MailArchive& store, imap::ImapSession& session, const Folder& folder) {
    MessageQuery query;
    query.folderId = folder.id;
    query.limit = sync_window(folder.role);
    auto window = store.load_messages(query);
    if (!window) return fail(window.error());
    auto uids = imap::message_uids(*window);
    if (!uids) return fail(uids.error());
    auto on_server = imap::fetch_flags(session, *uids);
    if (!on_server) return fail(on_server.error());
    const ServerFlags& flags = *on_server;
    if (auto applied = store.apply_server_flags(folder.id, flags); !applied) return fail(applied.error());

    std::vector<std::string> vanished;
    for (const MailMessage& message : *window) {
        if (!flags.contains(message.uid)) vanished.push_back(message.id);
    }
    if (vanished.empty()) return {};
    return store.delete_messages(vanished);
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
    auto status = imap::open_folder(session, folder.path, false);
    if (!status) return fail(status.error());
    if (status->uid_validity != folder.uidValidity) {
        if (auto reset = store.reset_folder(folder.id, status->uid_validity); !reset) return fail(reset.error());
        folder.uidValidity = status->uid_validity;
        folder.lastUID = 0;
        folder.unreadCount = 0;
        folder.totalCount = 0;
    }
    if (status->exists == 0) return clear_folder(store, folder);

    const bool first_fetch = folder.lastUID == 0;
    auto headers = fetch_headers_after(session, folder, status->exists);
    if (!headers) return fail(headers.error());
    std::vector<MailMessage> messages = messages_of(*headers, folder);
    if (auto stored_messages = store.upsert_messages(messages); !stored_messages) return fail(stored_messages.error());

    if (auto refreshed = refresh_window(store, session, folder); !refreshed) return fail(refreshed.error());

    for (const imap::FetchedHeader& header : *headers) {
        folder.lastUID = std::max<std::int64_t>(folder.lastUID, header.uid);
    }
    if (auto written = store.upsert_folder(folder); !written) return fail(written.error());
    if (auto counted = store.recount_folder(folder.id); !counted) return fail(counted.error());
    return first_fetch ? 0 : messages.size();
}

}  // namespace quillery
