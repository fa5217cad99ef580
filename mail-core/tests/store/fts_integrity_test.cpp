// Random insert/update/delete/cascade sequences keep the external-content
// full-text index in step with the message table.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "store/mail_archive.h"
#include "store_fixture.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

// Runs a statement straight on the store's connection, without the store's write methods, so the
// index has to follow changes made by plain SQL too. The value returned by execute is dropped and
// its error passed on.
Result<void> exec(const MailArchive& store, const std::string& statement, const sql::Params& params = {}) {
    return StoreProbe::with_connection(store, [&](sql::Connection& c) -> Result<void> {
        auto done = c.execute(statement, params);
        if (!done) return fail(done.error());
        return {};
    });
}

// SQLite's own check covers the database structure and answers "ok" when it finds nothing. The
// full-text check is a command written as an INSERT into the column named after the table: it adds
// no row and reports damage by failing. A failed ASSERT here leaves this helper, not the calling
// test.
void expect_intact(const MailArchive& store) {
    auto check = StoreProbe::with_connection(store,
        [](sql::Connection& c) { return sql::query_text(c, "PRAGMA integrity_check", {}); });
    ASSERT_TRUE(check) << check.error().full();
    EXPECT_EQ(*check, "ok");
    auto fts = exec(store, "INSERT INTO messageFts(messageFts) VALUES('integrity-check')");
    EXPECT_TRUE(fts) << fts.error().full();
}

void insert_message(const MailArchive& store, const std::string& id, const std::string& account,
                    const std::string& folder, int uid, const std::string& subject) {
    auto done = exec(store,
                     "INSERT INTO message(id,accountId,folderId,folderRole,uid,messageId,threadKey,subject,fromName,"
                     "fromAddress,toList,ccList,date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,textBody,"
                     "bodyFetched) VALUES(?,?,?,'inbox',?,?,?,?,'Anna','anna@example.com','[]','[]',"
                     "'2024-05-01 10:00:00.000',0,0,0,0,?,NULL,0)",
                     {sql::text(id), sql::text(account), sql::text(folder), sql::integer(uid),
                      sql::text("<" + id + "@example.com>"), sql::text(id), sql::text(subject),
                      sql::text("snippet " + subject)});
    ASSERT_TRUE(done) << done.error().full();
}

TEST(FtsIntegrity, RandomWritesKeepTheIndexConsistent) {
    testing::TempDir dir;
    auto store = open_store(dir / "mail.sqlite");
    ASSERT_TRUE(store) << store.error().full();
    // The small pool makes words recur across messages, so removing one message must leave the
    // entries of others with the same word. "città" adds a letter beyond ASCII.
    const std::vector<std::string> words = {"fattura", "marzo", "riunione", "città", "offerta", "progetto"};
    // The fixed seed repeats the sequence on each run, so a failure can be reproduced.
    std::mt19937 random(20240501);
    auto word = [&] { return words[random() % words.size()]; };

    // Accounts go in before the folders that refer to them. The ids, such as "acc0-f1", are used
    // again by the cascades at the end.
    for (int a = 0; a < 3; ++a) {
        ASSERT_TRUE(exec(*store,
                         "INSERT INTO account(id,displayName,email,senderName,provider,imapHost,imapPort,smtpHost,"
                         "smtpPort,username,colorHex) VALUES(?,'A','a@x.it','A','custom','h',993,'h',465,'u','#000')",
                         {sql::text(fmt::format("acc{}", a))}));
        for (int f = 0; f < 2; ++f) {
            ASSERT_TRUE(exec(*store, "INSERT INTO folder(id,accountId,path,name,role) VALUES(?,?,'INBOX','Inbox','inbox')",
                             {sql::text(fmt::format("acc{}-f{}", a, f)), sql::text(fmt::format("acc{}", a))}));
        }
    }
    std::vector<std::string> ids;
    int next = 0;
    for (int step = 0; step < 600; ++step) {
        // Of ten values, five insert, two rewrite the text, one sets a flag and two delete, so the
        // table grows by about three rows in ten steps. With no messages left, the step inserts
        // whatever was drawn.
        const int action = static_cast<int>(random() % 10);
        if (action < 5 || ids.empty()) {
            const std::string id = fmt::format("m{}", next++);
            const int a = static_cast<int>(random() % 3);
            // next was already raised when the id was formed, so "m0" gets uid 1 and no uid is
            // used twice.
            insert_message(*store, id, fmt::format("acc{}", a), fmt::format("acc{}-f{}", a, random() % 2), next,
                           word() + " " + word());
            ids.push_back(id);
        } else if (action < 7) {
            const auto& id = ids[random() % ids.size()];
            // An external-content index keeps no copy of the text, so the old words have to be
            // removed using the row's previous values before the new ones are added.
            ASSERT_TRUE(exec(*store, "UPDATE message SET subject=?,textBody=? WHERE id=?",
                             {sql::text(word()), sql::text(word() + " corpo"), sql::text(id)}));
        } else if (action < 8) {
            // A flag change rewrites the row but leaves its text alone.
            ASSERT_TRUE(store->set_flag_on_messages(FlagColumn::seen, random() % 2 == 0, {ids[random() % ids.size()]}));
        } else {
            const auto index = random() % ids.size();
            ASSERT_TRUE(store->delete_messages({ids[index]}));
            // ids mirrors the table. A deleted id left in it would let later steps pick a row that
            // no longer exists.
            ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }
    expect_intact(*store);

    // Cascades: a folder, then an account, take their messages and index entries with them.
    ASSERT_TRUE(exec(*store, "DELETE FROM folder WHERE id='acc0-f1'"));
    ASSERT_TRUE(exec(*store, "DELETE FROM account WHERE id='acc1'"));
    expect_intact(*store);
    auto orphans = StoreProbe::with_connection(*store, [](sql::Connection& c) {
        // Each subject holds at least one of the six words, so an entry left behind by a deleted
        // message would match here, with a rowid missing from the message table.
        return sql::query_count(c,
                                "SELECT COUNT(*) FROM messageFts WHERE messageFts MATCH 'fattura OR marzo OR riunione "
                                "OR città OR offerta OR progetto' AND rowid NOT IN (SELECT rowid FROM message)",
                                {});
    });
    ASSERT_TRUE(orphans) << orphans.error().full();
    EXPECT_EQ(*orphans, 0);
}

}  // namespace
}  // namespace quillery
