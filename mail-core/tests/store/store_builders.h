// Small records for store tests.
#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "store/mail_archive.h"
#include "testing/store_probe.h"

namespace quillery::testing {

// Dereferences the parse result unchecked, so the text must be in the store's own date format.
inline UtcTime at(const std::string& stored) { return *parse_store_datetime(stored); }

inline Account make_account(const std::string& id, const std::string& email = "me@example.com") {
    Account account;
    account.id = id;
    account.displayName = "Account " + id;
    account.email = email;
    account.senderName = "Me";
    account.imapHost = "imap.example.com";
    account.smtpHost = "smtp.example.com";
    account.username = email;
    account.colorHex = "#4C6FFF";
    return account;
}

// The id doubles as path and name, so a test has one string to look for.
inline Folder make_folder(const std::string& id, const std::string& account, FolderRole role = FolderRole::inbox) {
    Folder folder;
    folder.id = id;
    folder.accountId = account;
    folder.path = id;
    folder.name = id;
    folder.role = role;
    return folder;
}

inline MailMessage make_message(const Folder& folder, std::int64_t uid, const std::string& subject,
                                const std::string& date = "2024-05-01 10:00:00.000") {
    MailMessage m;
    m.id = fmt::format("{}|{}", folder.id, uid);
    m.accountId = folder.accountId;
    m.folderId = folder.id;
    m.folderRole = folder.role;
    m.uid = uid;
    m.messageId = fmt::format("<{}-{}@example.com>", folder.id, uid);
    m.threadKey = m.id;
    m.subject = subject;
    m.fromName = "Anna Rossi";
    m.fromAddress = "anna@example.com";
    m.date = at(date);
    m.snippet = subject;
    return m;
}

// A store with one account ("a1") and its inbox ("a1-inbox") and sent folder ("a1-sent").
struct StoreWithAccount {
    // Uses EXPECT because googletest's ASSERT macros return from the function, which a constructor
    // does not allow. The folders are already built here, as member initialisers run before the
    // body, and the account goes in before the folders that name it.
    StoreWithAccount() {
        auto opened = open_memory_store();
        EXPECT_TRUE(opened) << opened.error().full();
        store.emplace(std::move(*opened));
        EXPECT_TRUE(store->upsert_account(make_account("a1")));
        EXPECT_TRUE(store->upsert_folders({inbox, sent}));
    }
    const MailArchive& operator*() const { return *store; }
    const MailArchive* operator->() const { return &*store; }

    // Optional because the archive comes out of a call that can fail, and so cannot be built
    // before the constructor body runs.
    std::optional<MailArchive> store;
    Folder inbox = make_folder("a1-inbox", "a1", FolderRole::inbox);
    Folder sent = make_folder("a1-sent", "a1", FolderRole::sent);
};

// Runs a statement directly on the connection, past the archive's operations. The value of a
// successful run is dropped; a failure keeps its error.
inline Result<void> exec(const MailArchive& store, const std::string& statement, const sql::Params& params = {}) {
    return StoreProbe::with_connection(store, [&](sql::Connection& c) -> Result<void> {
        auto done = c.execute(statement, params);
        if (!done) return fail(done.error());
        return {};
    });
}

// A failed query comes back as its error text in angle brackets, so a comparison fails with the
// reason in view.
inline std::string text_of(const MailArchive& store, const std::string& statement, const sql::Params& params = {}) {
    auto value = StoreProbe::with_connection(store, [&](sql::Connection& c) { return sql::query_text(c, statement, params); });
    return value ? *value : "<" + value.error().full() + ">";
}

// Returns -1 on failure, a value COUNT(*) cannot give.
inline std::int64_t count_of(const MailArchive& store, const std::string& statement, const sql::Params& params = {}) {
    auto value = StoreProbe::with_connection(store, [&](sql::Connection& c) { return sql::query_count(c, statement, params); });
    return value ? *value : -1;
}

}  // namespace quillery::testing
