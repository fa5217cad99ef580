/*
 * Builds a throwaway mail store in its own temporary folder, hands it to a server and fills it
 * with two accounts, each with an inbox, a trash and a sent folder. Tests then set a policy, add
 * messages, call tools as an agent would and read the database with plain SQL to see what was
 * stored. No policy is set here, so a test must choose one before its tool calls are admitted.
 */
#include "fixture.h"

#include <chrono>
#include <random>

#include <gtest/gtest.h>

#include "lib/tool_call.h"
#include "testing/store_probe.h"

namespace quillery::mcp::testing {

StoreFixture::StoreFixture() {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() / ("quillery-mcp-test-" + std::to_string(random()));
    std::filesystem::create_directories(dir_);
    // The default option replaces the mode, which leaves access to the owner alone.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    path_ = dir_ / "mail.sqlite";
    auto store = open_store(path_);
    if (!store) throw std::runtime_error(store.error().full());
    // The server takes the store over, so from here on it is reached through store().
    server_ = std::make_unique<McpServer>(McpServer{"agente", std::move(*store)});

    Account work;
    work.id = "acc-work";
    work.displayName = "Lavoro";
    work.email = "me@work.example";
    work.provider = MailProvider::custom;
    work.sortOrder = 0;
    Account home = work;
    home.id = "acc-home";
    home.displayName = "Casa";
    home.email = "me@home.example";
    home.provider = MailProvider::gmail;
    home.sortOrder = 1;
    for (const auto& account : {work, home}) {
        // "this->" is needed because the local variable store, already moved from, hides the
        // method of that name.
        if (auto saved = this->store().upsert_account(account); !saved) throw std::runtime_error(saved.error().full());
        Folder inbox;
        // message() builds the same ids, such as acc-work/INBOX, so the two must change together.
        inbox.id = account.id + "/INBOX";
        inbox.accountId = account.id;
        inbox.path = "INBOX";
        inbox.name = "Inbox";
        inbox.role = FolderRole::inbox;
        Folder trash = inbox;
        trash.id = account.id + "/Trash";
        trash.path = trash.name = "Trash";
        trash.role = FolderRole::trash;
        Folder sent = inbox;
        sent.id = account.id + "/Sent";
        sent.path = sent.name = "Sent";
        sent.role = FolderRole::sent;
        for (const auto& folder : {inbox, trash, sent}) {
            if (auto saved = this->store().upsert_folder(folder); !saved) throw std::runtime_error(saved.error().full());
        }
    }
}

StoreFixture::~StoreFixture() {
    // The store goes away with the server, before its files are deleted. The error code below
    // keeps the destructor from throwing.
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void StoreFixture::set_policy(const std::string& json) { ASSERT_TRUE(store().set_setting("agent.policy", json)); }

void StoreFixture::add_message(const MailMessage& message) {
    auto saved = store().upsert_messages({message});
    ASSERT_TRUE(saved) << saved.error().full();
}

MailMessage StoreFixture::message(std::string id, std::string account, FolderRole role, std::string subject,
                                  std::string from, int minutes_ago) {
    MailMessage m;
    m.accountId = account;
    m.folderRole = role;
    // A role other than inbox or trash lands in the sent folder.
    m.folderId = account + (role == FolderRole::inbox ? "/INBOX" : role == FolderRole::trash ? "/Trash" : "/Sent");
    // The uid comes from a hash, between 0 and 99999, so tests take the message id from the
    // returned object instead of writing it out.
    m.uid = static_cast<std::int64_t>(std::hash<std::string>{}(id) % 100000);
    m.id = m.folderId + "|" + std::to_string(m.uid);
    m.messageId = "<" + id + "@example>";
    m.threadKey = id;
    m.subject = std::move(subject);
    m.fromAddress = std::move(from);
    m.snippet = "snippet " + id;
    m.date = std::chrono::floor<std::chrono::seconds>(utc_now()) - std::chrono::minutes(minutes_ago);
    m.textBody = "Body of " + id;
    m.bodyFetched = true;
    return m;
}

std::string StoreFixture::call(const std::string& tool, const std::string& arguments) {
    Json result = call_tool(*server_, tool, Json::parse(arguments));
    std::string text = result["content"][0]["text"];
    // The prefix is cut by its length without being compared.
    return result["isError"] == true ? "ERR:" + text.substr(std::string("Errore: ").size()) : text;
}

std::int64_t StoreFixture::count(const std::string& sql) {
    auto n = StoreProbe::with_connection(store(), [&](sql::Connection& db) { return sql::query_count(db, sql, {}); });
    // No real count is negative, so -1 makes a failed query visible in the comparison.
    return n ? *n : -1;
}

std::string StoreFixture::text(const std::string& sql) {
    auto t = StoreProbe::with_connection(store(), [&](sql::Connection& db) { return sql::query_text(db, sql, {}); });
    return t ? *t : "(" + t.error().full() + ")";
}

}  // namespace quillery::mcp::testing
