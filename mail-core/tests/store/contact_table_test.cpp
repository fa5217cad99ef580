/*
 * Checks that a contact table read once from the store gives the same suggestions as the store's
 * own query for each typed text and limit. Messages go in through the store, one row is then
 * altered with raw SQL, and the table is loaded after that, so rows written later would have no
 * place in this comparison. Both answers are flattened to text, errors included, and compared as
 * strings. A few answers are also written out by hand.
 */
#include <gtest/gtest.h>

#include <limits>

#include "store_builders.h"

namespace quillery {
namespace {

using testing::exec;
using testing::make_message;
using testing::StoreWithAccount;

// Passing nullopt as the name clears the sender name that the shared builder may have set. The
// default date lies a day before the one used for sent messages.
MailMessage received(const StoreWithAccount& store, std::int64_t uid, std::optional<std::string> name,
                     const std::string& address, const std::string& date = "2024-05-01 10:00:00.000") {
    MailMessage m = make_message(store.inbox, uid, "s", date);
    m.fromName = std::move(name);
    m.fromAddress = address;
    return m;
}

MailMessage sent(const StoreWithAccount& store, std::int64_t uid, std::vector<MailAddress> to, std::vector<MailAddress> cc,
                 const std::string& date = "2024-05-02 10:00:00.000") {
    MailMessage m = make_message(store.sent, uid, "s", date);
    m.toList = std::move(to);
    m.ccList = std::move(cc);
    return m;
}

MailAddress named(const std::string& name, const std::string& address) { return MailAddress{name, address}; }
MailAddress bare(const std::string& address) { return MailAddress{std::nullopt, address}; }

// An error turns into text as well, so two failing results compare equal only when their full
// messages agree. A missing name prints as "-", which keeps it apart from an empty one.
std::string shown(const Result<std::vector<MailAddress>>& result) {
    if (!result) return "error: " + result.error().full();
    std::string text;
    for (const MailAddress& a : *result) text += a.name.value_or("-") + " <" + a.address + "> ";
    return text;
}

// The table read once answers every typed text and limit exactly as the
// query does on the same data: names under one address, ties, wildcard
// characters, letter case beyond ASCII, the limit cut before addresses
// without "@" are dropped, and rows the query cannot read.
TEST(ContactTable, SuggestsWhatTheQuerySuggests) {
    StoreWithAccount store;
    // The sender in this drafts folder is looked up by the "skip" case, so table and query must
    // agree on drafts too.
    Folder drafts = testing::make_folder("a1-drafts", "a1", FolderRole::drafts);
    ASSERT_TRUE(store->upsert_folders({drafts}));
    MailMessage draft = make_message(drafts, 1, "d");
    draft.fromAddress = "draft@skip.it";
    ASSERT_TRUE(store->upsert_messages({
        received(store, 1, "Luca", "Luca@Example.com", "2024-05-03 10:00:00.000"),
        received(store, 2, "Zeta Luca", "luca@example.com"),
        received(store, 3, std::nullopt, "luca@example.com"),
        received(store, 4, "Tie B", "tie-b@x.it"),
        received(store, 5, "Tie A", "tie-a@x.it"),
        received(store, 6, "Tie C", "tie-c@x.it"),
        received(store, 7, "Ünal", "Ünal@Example.com"),
        received(store, 8, "No Domain", "nodomain"),
        received(store, 9, "Anna 100%_", "anna@example.com", "2024-04-01 10:00:00.000"),
        draft,
        sent(store, 10, {named("Pia", "pia@Studio.IT"), bare("luca@example.com")}, {bare("nodomain2"), named("Ada", "ada@x.it")}),
        sent(store, 11, {named("Pia B", "pia@studio.it")}, {}, "2024-06-01 10:00:00.000"),
    }));
    // Recipients written by another program: no address, and a number for a name.
    ASSERT_TRUE(exec(*store, "UPDATE message SET ccList=? WHERE id='a1-sent|11'",
                     {sql::text(R"([{"name":"Ghost"},{"name":5,"address":"num@x.it"}])")}));

    auto table = store->load_contact_table();
    ASSERT_TRUE(table) << table.error().full();
    // SQLite by default rejects LIKE patterns above 50,000 bytes, so this text reaches that limit
    // before a wildcard is added.
    const std::string too_long(50'000, 'a');
    // This limit does not fit SQLite's signed 64-bit integers, so both sides must treat the excess
    // alike.
    constexpr std::uint64_t all = std::numeric_limits<std::uint64_t>::max();
    const std::vector<std::pair<std::string, std::uint64_t>> cases = {
        {"luc", 10},     {"  LUCA ", 10}, {"zeta", 10},  {"a", 10},     {"a", 1},       {"a", 3},
        {"a", 0},        {"x.it", 10},    {"tie", 2},    {"%", all},    {"_", 10},      {"%_", 10},
        {"l_ca", 10},    {"lu%ca", 10},   {"ü", 10},     {"Ü", 10},     {"ünal", 10},   {"domain", 10},
        {"nodomain", 1}, {"@", all},      {"ghost", 10}, {"num", 10},   {"5", 10},      {"pia", 10},
        {"   ", 10},     {"", 10},        {"skip", 10},  {"nobody", 10}, {too_long, 10}, {"100", 10},
    };
    for (const auto& [typed, limit] : cases) {
        // The trace is cut to 20 bytes to keep the 50,000-character case out of failure output.
        SCOPED_TRACE(typed.substr(0, 20) + " / " + std::to_string(limit));
        EXPECT_EQ(shown(table->suggest(typed, limit)), shown(store->suggest_contacts(typed, limit)));
    }
    // A few of the answers spelled out, so both cannot be wrong alike.
    EXPECT_EQ(shown(table->suggest("luc", 10)), "Zeta Luca <luca@example.com> ");
    EXPECT_EQ(shown(table->suggest("tie", 2)), "Tie A <tie-a@x.it> Tie B <tie-b@x.it> ");
    EXPECT_EQ(shown(table->suggest("pia", 10)), "Pia B <pia@studio.it> ");
    // The typed text matches the recipient that has a name but no address, and the answer is then
    // an error instead of a list without that entry.
    EXPECT_TRUE(table->suggest("ghost", 10).error().full().starts_with("Invalid column type Null"));
}

// A store with an account but no messages loads as a valid empty table, not as an error.
TEST(ContactTable, EmptyStoreSuggestsNothing) {
    StoreWithAccount store;
    auto table = store->load_contact_table();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->size(), 0u);
    EXPECT_TRUE(table->suggest("%", 10)->empty());
}

}  // namespace
}  // namespace quillery
