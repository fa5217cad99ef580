/*
 * Gives the tests of views access to a running MailApp without its header. AppParts binds
 * references to the app's fields and forwards a few calls to it; ViewHarness builds the shell's
 * harness and exposes its parts in the same way. Nothing is copied, so a change made through
 * either side is seen by the other.
 */
#include "view_harness.h"

#include "app/job_bodies.h"
#include "shell_fixture.h"

namespace quillery::test {

// The one pointer serves twice: dereferenced for the fields, and kept as the root view, which
// holds the app alive as long as these parts.
AppParts::AppParts(const std::shared_ptr<MailApp>& shared)
    : AppParts(*shared, shared) {}

// References cannot be bound again later, so each must name the app's own field here; one bound to
// a temporary or a copy would no longer follow the app.
AppParts::AppParts(MailApp& app, std::shared_ptr<qui::View> view)
    : shell(app), root(std::move(view)), store(app.store), paths(app.paths), preferences(app.preferences),
      is_demo(app.is_demo), focus(app.focus), hooks(app.hooks), executor(app.executor), accounts(app.accounts),
      tasks(app.tasks), agent_drafts(app.agent_drafts), own_drafts(app.own_drafts),
      saved_filters(app.saved_filters), labels(app.labels), style_profile(app.style_profile),
      agent_policy(app.agent_policy), unread_by_label(app.unread_by_label),
      data_revision(app.data_revision), section(app.section), sheet(app.sheet), toast(app.toast),
      toast_counter(app.toast_counter), job_status(app.job_status), search_input(app.search_input),
      palette_input(app.palette_input), palette(app.palette), expanded_accounts(app.expanded_accounts),
      mailbox(app.mailbox), reader(app.reader), task_editor(app.task_editor), label_editor(app.label_editor),
      settings(app.settings), style_view(app.style_view), account_form(app.account_form), home(app.home),
      local_model(app.local_model), agents(app.agents), model_install(app.model_install),
      available_update(app.available_update), update_phase(app.update_phase),
      update_check_running(app.update_check_running), update_status(app.update_status),
      update_checked_at(app.update_checked_at), reload_running(app.reload_running), sync_running(app.sync_running),
      last_sync(app.last_sync), sync_errors(app.sync_errors), hidden_ids(app.hidden_ids),
      ai_catalogue_running(app.ai_catalogue_running), outbox(app.outbox), transport(app.transport), app_(app) {}

void AppParts::finish_sync() { app_.finish_sync(SyncJobResult{}); }
void AppParts::delete_saved_filter(const std::string& filter_id) { app_.delete_saved_filter(filter_id); }
void AppParts::set_outbox_items(std::vector<OutboxItem> items) { app_.set_outbox_items(std::move(items)); }
void AppParts::recover_outbox() { app_.recover_outbox(); }
bool AppParts::no_job_queued() const { return app_.job_queue.empty(); }

// Members are initialised in the order of their declaration, and shell_ is declared first, so it
// exists before the references bind to it. Destruction runs the other way: the AppParts go before
// the shell they refer to.
ViewHarness::ViewHarness(bool demo, std::optional<MailArchive> given, std::function<void(MailAppOptions&)> adjust)
    : shell_(demo, std::move(given), std::move(adjust)), folder(shell_.folder), manual(shell_.manual),
      store(shell_.store), notifications(shell_.notifications), composers(shell_.composers),
      app(std::make_unique<AppParts>(shell_.app)) {}

void show_messages(AppParts& app, std::vector<MailMessage> messages) { show_messages(app.mailbox, std::move(messages)); }

}  // namespace quillery::test
