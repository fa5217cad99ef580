/*
 * Calls the operations of the offline transport through the MailTransport interface and expects
 * the same error from each. The calls sit in a table of named functions, and error_of brings their
 * different result types to one form. After the loop the test checks that the watch callback never
 * ran and that no account reached the store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "engine/offline_transport.h"
#include "store/mail_archive.h"

namespace quillery {
namespace {

// Reduces a Result of any value type to its error, so that calls returning different types fit one
// function signature. An empty optional means the call succeeded, which this test treats as a
// failure.
template <class T>
std::optional<Error> error_of(const Result<T>& result) {
    if (result) return std::nullopt;
    return result.error();
}

// Each operation's error text, reached through the interface the program holds.
TEST(OfflineTransport, EveryOperationFailsOffline) {
    auto store = open_memory_store();
    ASSERT_TRUE(store) << store.error().full();
    OfflineTransport offline;
    MailTransport& transport = offline;
    const MailMessage message;
    const std::vector<MailMessage> messages{message};
    const Account account;
    const Folder folder;
    bool changed = false;

    // The lambdas capture by reference and run only in the loop below, so the store, the message
    // and the other arguments are declared before the table and outlive it.
    const std::vector<std::pair<const char*, std::function<std::optional<Error>()>>> operations{
        {"sync_all_accounts", [&] { return error_of(transport.sync_all_accounts(*store)); }},
        {"fetch_message_body", [&] { return error_of(transport.fetch_message_body(*store, message)); }},
        {"store_flags", [&] { return error_of(transport.store_flags(*store, messages, MessageFlag::seen, true)); }},
        {"send_mail", [&] { return error_of(transport.send_mail(*store, OutgoingMail{}, message)); }},
        {"add_account", [&] { return error_of(transport.add_account(*store, account, "secret")); }},
        {"update_account", [&] { return error_of(transport.update_account(*store, account, "secret")); }},
        {"remove_account", [&] { return error_of(transport.remove_account(*store, "a1")); }},
        {"test_account", [&] { return error_of(transport.test_account(account, "secret")); }},
        {"move_on_server", [&] { return error_of(transport.move_on_server(*store, messages, FolderRole::trash)); }},
        {"delete_on_server", [&] { return error_of(transport.delete_on_server(*store, messages)); }},
        {"fetch_attachment",
         [&] { return error_of(transport.fetch_attachment(*store, message, AttachmentInfo{})); }},
        {"fetch_inline_images",
         [&] { return error_of(transport.fetch_inline_images(*store, message)); }},
        {"sync_folder", [&] { return error_of(transport.sync_folder(*store, folder)); }},
        {"watch_inbox",
         [&] {
             // The flag starts as false, so the refusal cannot come from a watch that was already
             // told to stop.
             return error_of(transport.watch_inbox(*store, "a1", std::make_shared<std::atomic<bool>>(false),
                                                   [&] { changed = true; }));
         }},
    };
    for (const auto& [name, call] : operations) {
        // The name is printed with a failed check, since the loop gives every operation the same
        // line number.
        auto error = call();
        ASSERT_TRUE(error) << name;
        EXPECT_EQ(error->full(), "Trasporto offline") << name;
    }
    EXPECT_FALSE(changed);
    // add_account was given this store, so an empty list shows that it failed before saving
    // anything.
    auto accounts = store->load_accounts();
    ASSERT_TRUE(accounts);
    EXPECT_TRUE(accounts->empty());
}

}  // namespace
}  // namespace quillery
