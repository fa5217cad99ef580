// A main window over the seeded store whose transport answers the account
// operations as the test says and records what it was given.
#pragma once

#include "accounts/account_form.h"
#include "app/mail_app_options.h"
#include "focus_walk.h"
#include "input/text_input.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quillery::test {

// Stands in for the network side of the mail app with a transport that answers from its own
// fields, and wraps the main window so a test can type, click and look at the outcome. A test sets
// test_error or update_error first; the jobs started from the sheets then call the transport,
// which records what it was given and either fails with that text or goes on, writing to the store
// for an add or an update. settle() runs the held jobs and redraws, so records and store are read
// after it.
class AccountTransport final : public MailTransport {
public:
    Result<SyncSummary> sync_all_accounts(const MailArchive&) override { return SyncSummary{}; }
    Result<MailMessage> fetch_message_body(const MailArchive&, const MailMessage&) override { return offline(); }
    Result<void> store_flags(const MailArchive&, const std::vector<MailMessage>&, MessageFlag, bool) override { return offline(); }
    Result<SendOutcome> send_mail(const MailArchive&, const OutgoingMail&, const std::optional<MailMessage>&) override {
        return offline();
    }
    // Shares the passwords list with test_account: an account that is tested and then added leaves
    // two entries there, but one in tested.
    Result<void> add_account(const MailArchive& store, const Account& account, std::string_view password) override {
        passwords.emplace_back(password);
        return store.upsert_account(account);
    }
    Result<void> update_account(const MailArchive& store, const Account& account,
                                std::optional<std::string_view> password) override {
        // Recorded before the error is looked at, so a refused update still shows what was sent.
        updates.push_back(account);
        // The view is copied into a string the test can keep. No password (nullopt) stays distinct
        // from a blank one ("").
        new_passwords.push_back(password ? std::optional<std::string>(*password) : std::nullopt);
        if (update_error) return fail(*update_error);
        return store.upsert_account(account);
    }
    Result<void> remove_account(const MailArchive& store, const std::string& id) override { return store.delete_account(id); }
    Result<void> test_account(const Account& account, std::string_view password) override {
        tested.push_back(account);
        passwords.emplace_back(password);
        // The error stays set until the test resets it, so a second attempt fails as well.
        if (test_error) return fail(*test_error);
        return {};
    }
    Result<void> move_on_server(const MailArchive&, const std::vector<MailMessage>&, FolderRole) override { return offline(); }
    Result<void> delete_on_server(const MailArchive&, const std::vector<MailMessage>&) override { return offline(); }
    Result<std::string> fetch_attachment(const MailArchive&, const MailMessage&, const AttachmentInfo&) override {
        return offline();
    }
    Result<std::vector<InlineImage>> fetch_inline_images(const MailArchive&, const MailMessage&) override { return offline(); }
    Result<std::uint64_t> sync_folder(const MailArchive&, const Folder&) override { return 0; }
    Result<void> watch_inbox(const MailArchive&, const std::string&, StopFlag, ChangeCallback) override { return offline(); }

    std::optional<std::string> test_error, update_error;
    std::vector<Account> tested, updates;
    std::vector<std::string> passwords;
    std::vector<std::optional<std::string>> new_passwords;

private:
    static std::unexpected<Error> offline() { return fail("Trasporto offline"); }
};

struct AccountWindow : SidebarWindow {
    explicit AccountWindow(bool demo = false, bool dark = false)
        : AccountWindow(std::make_shared<AccountTransport>(), demo, dark) {}
    // The transport exists before the base is built, because the base's options callback hands it
    // to the app. The member keeps the same object for the test to read.
    AccountWindow(std::shared_ptr<AccountTransport> given, bool demo, bool dark)
        : SidebarWindow(demo, dark, [given](MailAppOptions& o) { o.transport = given; }), transport(given) {}
    AccountForm& form() { return app().account_form; }
    void type_into(const TextInputHandle& input, const std::string& text) { input->set_input_text(text); }
    // Runs the held jobs and reloads.
    void settle() {
        harness.settle();
        window.draw();
    }
    void open(SheetKind sheet) {
        app().shell.open_sheet(std::move(sheet));
        settle();
    }
    // Keys and clicks as the platform delivers them.
    qui::testing::PlatformInput input() { return qui::testing::PlatformInput(window.window(), [this] { settle(); }); }
    // Presses Tab until the control has the focus.
    void reach(const std::string& id) {
        auto keys = input();
        // The limit of 60 presses turns an id that Tab does not reach into a failed assertion
        // instead of an endless loop. No key is pressed if the focus is already there.
        for (int i = 0; i < 60 && focused_element_id(window.window()) != id; ++i) keys.key("tab");
        ASSERT_EQ(focused_element_id(window.window()), id);
    }

    std::shared_ptr<AccountTransport> transport;
};

}  // namespace quillery::test
