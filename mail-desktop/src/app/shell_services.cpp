// The services of the Shell interface that are more than a field's read.
#include "app/mail_app.h"

#include "accounts/new_account_checks.h"

#include "qui/entity.h"
#include "app/update_checks.h"

namespace quillery {

// Requires that a shared_ptr owns MailApp; otherwise shared_from_this() throws.
std::weak_ptr<Shell> MailApp::weak_shell() {
    return std::static_pointer_cast<MailApp>(shared_from_this());
}

void MailApp::reveal_message(Section target, std::string message_id) {
    navigate(std::move(target));
    // Set after navigate(), so that nothing navigate() does to the mailbox state can overwrite it.
    mailbox.reveal_message_id = std::move(message_id);
    notify();
}

void MailApp::return_to_sheet(SheetKind kind) {
    sheet = std::move(kind);
    notify();
}

void MailApp::open_new_task_sheet(TaskItem prepared) {
    // The prepared task is stored first, so it is already there when the sheet opens.
    task_editor.pending_task = std::move(prepared);
    open_sheet(SheetKind::of(SheetKind::Kind::NewTask));
}

void MailApp::keep_subscription(qui::Subscription subscription) { subscriptions.push_back(std::move(subscription)); }

// The job hands back a Finish, which is then run with the app; an empty one is skipped.
void MailApp::queue_job(std::string status, std::function<Finish(const MailArchive&, MailTransport&)> job) {
    run_job<Finish>(std::move(status), std::move(job), [](MailApp& app, Finish finish) {
        if (finish) finish(app);
    });
}

// Like queue_job(), but without a status text, and the work receives neither store nor transport.
void MailApp::spawn(std::function<Finish()> work) {
    spawn_work<Finish>(std::move(work), [](MailApp& app, Finish finish) {
        if (finish) finish(app);
    });
}

// The namespace qualifier is needed: the bare name would find this member instead of the free
// function.
bool MailApp::updates_configured() const { return quillery::updates_configured(*this); }

void MailApp::install_update() { quillery::install_update(*this); }

bool MailApp::focus_sheet_search(qui::Window& target) { return focus_provider_search(account_form, *this, target); }

}  // namespace quillery
