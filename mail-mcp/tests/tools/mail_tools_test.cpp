/*
 * Exercises listing, searching and reading mail on a store with three messages: one in the inbox
 * of each account and an older one in the trash. Each test gets a fresh store under an open
 * policy. The first test later narrows the policy to one account and expects the other account's
 * mail to disappear.
 */
#include <gtest/gtest.h>

#include "fixture.h"

using namespace quillery;
using namespace quillery::mcp;
using quillery::mcp::testing::StoreFixture;

namespace {

class MailTools : public ::testing::Test {
protected:
    void SetUp() override {
        f.set_policy(R"({"mode":"always"})");
        // The quotes and the line break in the subject are there for the escaping test.
        auto a = StoreFixture::message("a", "acc-work", FolderRole::inbox, "Fattura \"marzo\"\nsaldo", "anna@client.it", 10);
        a.fromName = "Anna Rossi";
        auto b = StoreFixture::message("b", "acc-home", FolderRole::inbox, "Cena caffè", "bob@friends.it", 5);
        b.isSeen = true;
        auto c = StoreFixture::message("c", "acc-work", FolderRole::trash, "Vecchia fattura", "x@y.it", 20);
        f.add_message(a);
        f.add_message(b);
        f.add_message(c);
        a_id = a.id;
    }
    StoreFixture f;
    std::string a_id;
};

}  // namespace

TEST_F(MailTools, ListsAndSearchesNewestFirstWithinTheAllowedAccounts) {
    auto listed = Json::parse(f.call("list_messages"));
    // The trash message is left out unless its folder is asked for. Newest first puts the one from
    // 5 minutes ago before the one from 10.
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0]["subject"], "Cena caffè");
    EXPECT_EQ(listed[1]["from"], "Anna Rossi <anna@client.it>");
    EXPECT_EQ(listed[1]["account"], "me@work.example");
    EXPECT_FALSE(listed[1].contains("labels"));
    EXPECT_EQ(Json::parse(f.call("list_messages", R"({"folder":"trash"})")).size(), 1u);
    EXPECT_EQ(Json::parse(f.call("list_messages", R"({"limit":1})")).size(), 1u);

    // "fatt" finds "Fattura" and "Vecchia fattura", so the start of a word is enough and case is
    // ignored.
    auto found = Json::parse(f.call("search_messages", R"({"query":"fatt"})"));
    EXPECT_EQ(found.size(), 2u);  // search spans every folder
    // Punctuation alone leaves nothing to search for and gives an empty list, not an error.
    EXPECT_EQ(f.call("search_messages", R"({"query":"!!! ..."})"), "[]");

    f.set_policy(R"({"mode":"always","allowedAccountIds":["acc-home"]})");
    EXPECT_EQ(Json::parse(f.call("list_messages")).size(), 1u);
    // A forbidden message and a missing one get the same answer, so the caller can't learn that
    // the first exists.
    EXPECT_EQ(f.call("read_message", "{\"message_id\":\"" + a_id + "\"}"), "ERR:Messaggio non trovato o non consentito");
    EXPECT_EQ(f.call("read_message", R"({"message_id":"nope"})"), "ERR:Messaggio non trovato o non consentito");
}

TEST_F(MailTools, ReadMessageGivesTheFullObjectWithEscapedText) {
    auto text = f.call("read_message", "{\"message_id\":\"" + a_id + "\",\"include_thread\":true}");
    auto read = Json::parse(text);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0]["body"], "Body of a");
    EXPECT_EQ(read[0]["to"], Json::array());
    EXPECT_FALSE(read[0].contains("thread_truncated"));
    // Looks at the raw text, since parsing would already have undone the escapes.
    EXPECT_NE(text.find(R"(Fattura \"marzo\"\nsaldo)"), std::string::npos);
    EXPECT_NE(f.call("list_messages").find("caffè"), std::string::npos);  // UTF-8, not \u escapes
}
