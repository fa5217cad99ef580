/*
 * Drives the mail program through its screens, sheets, dialogs and error states so that a sweep
 * can look at the texts of each. sweep_scenes builds the list, and each scene pairs a starting
 * demo view with a function that receives the Sweep. Those functions repeat one pattern: change
 * the program, by a click or directly through MailApp, then look under a step name that says where
 * the texts were met. Where the change is a direct call that may itself produce texts, the step is
 * often named with at beforehand. Several visits leave the program altered, so the order inside
 * them matters.
 */
#include "scenes.h"

#include "ai_model/model_install.h"
#include "app/command_line.h"
#include "assistant/assistant_conversation.h"
#include "composer/composer.h"
#include "composer/composer_drafts.h"
#include "composer/composer_send.h"
#include "composer/composer_window.h"
#include "reader/ai_todo.h"
#include "reader/summary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillery::testing {
namespace {

// Errors the local model's libraries carry up, as the views receive them.
const std::vector<std::string> kModelErrors{"Il file scaricato non è un modello valido",
                                            "Il modello locale è già impegnato",
                                            "Impossibile avviare il download: Il modello scaricato è incompleto"};

// Looks at the view itself first, then opens the menus of each window, and leaves context menus
// and the menu bar to the main window.
void explore_view(Sweep& sweep, const std::string& view) {
    sweep.look(view);
    for (qui::Window* window : sweep.program().windows()) sweep.open_menus(*window, view);
    qui::Window& main = sweep.program().main();
    // The first of each kind of element that has a menu of its own.
    const std::vector<std::string> ids = ids_ending_with(main, "");
    // These are prefixes of element ids, and one element stands for its kind: with message-row-0
    // and message-row-1 drawn, the first one in ids gets its menu opened. A kind that the view
    // doesn't show is passed over.
    for (const char* kind : {"message-row-", "task-card-", "nav-label-", "account-demo-", "nav-inbox", "nav-filter-"}) {
        const auto first = std::ranges::find_if(ids, [&](const std::string& id) { return id.starts_with(kind); });
        if (first != ids.end()) sweep.open_context_menu(main, *first, view);
    }
    sweep.open_menu_bar(main, view);
}

// Leaves the sheet open on return, so a caller can click inside it. visit_sheets closes once,
// after its last sheet.
void open_sheet(Sweep& sweep, const SheetKind& kind, const std::string& step) {
    sweep.app().open_sheet(kind);
    sweep.look(step);
    sweep.open_menus(sweep.program().main(), step);
}

// Each service's tile of the add-account sheet, with its form and password hint.
void visit_providers(Sweep& sweep) {
    open_sheet(sweep, SheetKind::of(SheetKind::Kind::AddAccount), "add account");
    sweep.keep_picture("add-account");
    // The tile ids are gathered before the first click, because clicking a tile changes what the
    // sheet draws. The search field shares the tiles' prefix and has to be left out.
    std::vector<std::string> tiles;
    for (const std::string& id : ids_ending_with(sweep.program().main(), ""))
        if (id.starts_with("provider-") && !id.starts_with("provider-search")) tiles.push_back(id);
    for (const std::string& tile : tiles) {
        sweep.click(tile, "add account › " + tile);
        sweep.open_menus(sweep.program().main(), "add account › " + tile);
        sweep.click("add-account-advanced", "add account › " + tile + " › advanced");
        // Goes back to the list of tiles, where the next round finds its own tile to click.
        sweep.click("add-account-back", "add account");
    }
}

void visit_sheets(Sweep& sweep) {
    MailApp& app = sweep.app();
    visit_providers(sweep);
    // The ids come from the first account and the first label, so the demo data must hold at least
    // one of each.
    const std::string account = app.accounts.front().id;
    open_sheet(sweep, SheetKind::with_id(SheetKind::Kind::EditAccount, account), "edit account");
    open_sheet(sweep, SheetKind::with_id(SheetKind::Kind::Signature, account), "signature");
    open_sheet(sweep, SheetKind::of(SheetKind::Kind::NewTask), "new to-do");
    open_sheet(sweep, SheetKind::of(SheetKind::Kind::Changelog), "changelog");
    open_sheet(sweep, SheetKind::new_label(), "new label");
    open_sheet(sweep, SheetKind::with_id(SheetKind::Kind::Label, app.labels.front().id), "edit label");
    open_sheet(sweep, SheetKind::of(SheetKind::Kind::AiSetup), "local AI");
    // Walks a copy, so the loop doesn't depend on app.tasks staying unchanged while sheets are
    // opened and clicked.
    const std::vector<TaskItem> tasks = app.tasks;
    for (const TaskItem& task : tasks) {
        const std::string step = "to-do «" + task.title + "»";
        open_sheet(sweep, SheetKind::with_id(SheetKind::Kind::TaskDetail, task.id), step);
        sweep.click("task-why", step + " › why");
        // Compares addresses within the copy, which works because the loop variable is a
        // reference. One picture, of the first to-do, is enough.
        if (&task == &tasks.front()) sweep.keep_picture("task-why");
    }
    app.close_sheet();
}

void visit_confirmations(Sweep& sweep) {
    MailApp& app = sweep.app();
    // The dialogs are opened and looked at but no button is pressed, so made-up ids such as "x"
    // and "filter" will do where no real item is needed.
    const std::vector<std::pair<ConfirmKind, std::string>> confirmations{
        {ConfirmKind::remove_account(app.accounts.front().id), "remove account"},
        {ConfirmKind::empty_trash({"x"}), "empty trash"},
        {ConfirmKind::delete_task(app.tasks.front().id), "delete to-do"},
        {ConfirmKind::delete_filter("filter"), "delete filter"},
        {ConfirmKind::delete_label(app.labels.front().id), "delete label"},
    };
    // Numbers the pictures in list order, from confirm-0 for removing an account to confirm-4 for
    // deleting a label.
    int kept = 0;
    for (const auto& [kind, step] : confirmations) {
        app.open_sheet(SheetKind::confirmation(kind));
        sweep.look("confirmation › " + step);
        sweep.keep_picture("confirm-" + std::to_string(kept++));
    }
    app.close_sheet();
}

void visit_empty_states(Sweep& sweep) {
    MailApp& app = sweep.app();
    app.search_input->set_input_text("zzqx nessuna corrispondenza");
    sweep.look("empty search");
    app.search_input->set_input_text("");
    // The label is added straight to the app's list and no message is given it, so its view has
    // nothing to show.
    app.labels.push_back(MailLabel{"sweep-empty-label", "Vuota", "#4C6FFF", "", 99});
    app.navigate(Section::with_id(Section::Kind::Label, "sweep-empty-label"));
    sweep.look("empty label");
    sweep.keep_picture("empty-label");
    app.navigate(Section::mailbox(MailboxScope::unified(FolderRole::junk)));
    sweep.look("empty folder");
    app.navigate(Section::mailbox(MailboxScope::unified(FolderRole::sent)));
    sweep.click("filter-unread", "folder with no match for its filters");
    sweep.keep_picture("empty-filtered");
    SavedFilter nothing{"sweep-empty-filter", "Vuoto", {}, std::nullopt, {}};
    // The same nonsense subject as in the search above, chosen to match no message.
    nothing.filter.subject = "zzqx nessuna corrispondenza";
    app.saved_filters.push_back(nothing);
    app.navigate(Section::with_id(Section::Kind::Filter, nothing.id));
    sweep.look("saved filter with no match");
    app.navigate(Section::of(Section::Kind::Outbox));
    app.set_outbox_items({});
    sweep.look("empty outbox");
    // Comes last because nothing in this function puts the accounts back, and the steps above are
    // meant for a program that has mailboxes.
    app.accounts.clear();
    for (const Section& section :
         {Section::inbox(), Section::home(), Section::tasks(), Section::of(Section::Kind::Agents)}) {
        app.navigate(section);
        // The accounts were cleared directly on the app, so each section is followed by an
        // explicit notify before the look.
        app.notify();
        sweep.look("no mailbox › " + section_text(section));
    }
}

void visit_toasts(Sweep& sweep) {
    MailApp& app = sweep.app();
    const std::vector<std::pair<std::function<void()>, std::string>> actions{
        {[&] { app.sync_now(); }, "sync"},
        {[&] { app.catalogue_labels(false); }, "catalogue labels"},
        {[&] { app.send_test_notification(); }, "test notification"},
        {[&] { app.check_for_updates(true); }, "update check"},
        {[&] { download_model(app.model_install, app); }, "model download"},
        {[&] { delete_model(app.model_install, app, app.reader); }, "model removal"},
        {[&] { app.save_preferences_with_toast(); }, "preferences saved"},
    };
    for (const auto& [act, step] : actions) {
        // Names the step before acting, since an action may ask for its toast's text at once, and
        // a recorder charges a missed text to the place named at that moment.
        sweep.at("toast › " + step);
        act();
        sweep.look("toast › " + step);
    }
    // The reader's buttons below act on an open message, so one is opened first.
    sweep.click("message-row-0", "open message");
    for (const char* action : {"reader-flag", "reader-summary", "reader-archive", "reader-trash"})
        sweep.click(action, std::string("toast › ") + action);
}

// A failed load and an empty inbox both give nullopt, and the caller need not tell them apart.
std::optional<MailMessage> first_inbox_message(MailApp& app) {
    MessageQuery query;
    query.role = FolderRole::inbox;
    query.limit = 1;
    auto messages = app.store.load_messages(query);
    if (!messages || messages->empty()) return std::nullopt;
    return messages->front();
}

// The local model's errors where they are shown: the summary card, the
// to-do toast, the AI settings page and the model sheet.
void visit_model_errors(Sweep& sweep) {
    MailApp& app = sweep.app();
    sweep.click("message-row-0", "open message");
    const std::optional<MailMessage> message = first_inbox_message(app);
    // ASSERT_TRUE returns from this function on failure, so the loop below can dereference message
    // freely.
    ASSERT_TRUE(message);
    // The third error already joins two messages with ": ", the case that add_shown in
    // missing_texts.cpp takes apart.
    for (const std::string& error : kModelErrors) {
        // Read anew in each round, because the round ends by reopening a message. The first inbox
        // message steps in when none is open.
        const std::string id = app.reader.open_message_id.value_or(message->id);
        sweep.at("summary error «" + error + "»");
        // The summary put in place and the event applied to it carry the same id and the same
        // flag, so that the error belongs to this run and not to an earlier one.
        const CancelFlag cancel = new_cancel_flag();
        app.reader.summary = ReaderSummary{id, {}, {}, std::nullopt, cancel, true};
        apply_summary_event(app.reader, id, cancel, ai_event::Finished{std::unexpected(error)});
        app.notify();
        sweep.look("summary error «" + error + "»");
        if (&error == &kModelErrors.front()) sweep.keep_picture("summary-error");
        sweep.at("to-do error «" + error + "»");
        // The to-do error takes the message itself rather than its id, which is why the message
        // was loaded from the store before the loop.
        finish_ai_todo(app.reader, app, *message, std::unexpected(error));
        sweep.look("to-do error «" + error + "»");
        if (&error == &kModelErrors.front()) sweep.keep_picture("todo-error");
        sweep.at("AI page error «" + error + "»");
        // Puts the failure straight into the model's state, so no download has to fail. The
        // settings page and the sheet are then both looked at with that state.
        app.local_model.install_status = install_status::Failed{error};
        app.navigate(Section::settings(SettingsPage::Ai));
        sweep.look("AI page error «" + error + "»");
        app.open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
        sweep.look("AI sheet error «" + error + "»");
        // Closes the sheet, returns to the inbox and opens the message again, so that the next
        // error starts from the reader as the first one did.
        app.close_sheet();
        app.navigate(Section::inbox());
        sweep.click("message-row-0", "open message");
    }
}

// The composer's own places: its toggles, the send-later menu, the link
// editor and the dialogs of sending and of closing.
void visit_composer(Sweep& sweep) {
    for (qui::Window* window : sweep.program().windows()) {
        // The cast gives null for a window whose root view is no composer, such as the main
        // window, and the loop moves on.
        auto composer = std::dynamic_pointer_cast<Composer>(window->root_view());
        if (!composer) continue;
        for (const char* id : {"composer-show-cc", "composer-signature-toggle", "composer-quoted-toggle"})
            sweep.click(*window, id, std::string("composer › ") + id);
        sweep.open_menus(*window, "composer");
        sweep.at("composer › link editor");
        toggle_link_editor(*composer, *window);
        sweep.look("composer › link editor");
        // The second toggle closes the editor again before the send dialogs are opened.
        toggle_link_editor(*composer, *window);
        sweep.at("composer › send");
        send_composer(*composer, false, [] {});
        sweep.look("composer › send");
        sweep.keep_picture("composer-send");
        // Both buttons are tried under the dialog of sending, before the request to close brings
        // up its own.
        sweep.click(*window, "composer-dialog-ok", "composer › send › ok");
        sweep.click(*window, "composer-dialog-cancel", "composer › send › cancel");
        sweep.at("composer › close");
        request_close_composer(*composer);
        sweep.look("composer › close");
        sweep.keep_picture("composer-close");
    }
}

// Needs a composer that has an assistant, which is why its scene opens on the "compose-ai" view.
// Other windows are skipped.
void visit_assistant_errors(Sweep& sweep) {
    for (qui::Window* window : sweep.program().windows()) {
        auto composer = std::dynamic_pointer_cast<Composer>(window->root_view());
        if (!composer || !composer->assistant) continue;
        for (const std::string& error : kModelErrors) {
            sweep.at("assistant error «" + error + "»");
            // The event carries the assistant's own cancel flag, read again for each error, so
            // that it counts as coming from the current run.
            apply_writing_event(*composer, composer->assistant->cancel_flag,
                                ai_event::Finished{std::unexpected(error)});
            composer->notify();
            sweep.look("assistant error «" + error + "»");
            if (&error == &kModelErrors.front()) sweep.keep_picture("assistant-error");
        }
    }
}

}  // namespace

// GoogleTest finds this by argument lookup and prints the scene's name for a parameter, where it
// would otherwise print the object's bytes.
void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

// GoogleTest accepts letters, digits and underscores in parameter names and wants them unique, so
// "empty states" becomes "empty_states", and two scenes may not differ in punctuation alone. The
// cast matters because isalnum is undefined for negative char values, which UTF-8 bytes can be.
std::string scene_test_name(const ::testing::TestParamInfo<Scene>& info) {
    std::string name;
    for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

std::vector<Scene> sweep_scenes() {
    std::vector<Scene> all;
    // Each lambda copies its view, since it runs long after the loop variable is gone.
    for (const std::string& view : every_demo_view())
        all.push_back({view, view, [view](Sweep& sweep) { explore_view(sweep, view); }});
    all.push_back({"sheets", "inbox", visit_sheets});
    all.push_back({"confirmations", "inbox", visit_confirmations});
    all.push_back({"empty states", "inbox", visit_empty_states});
    all.push_back({"toasts", "inbox", visit_toasts});
    all.push_back({"model errors", "inbox", visit_model_errors});
    all.push_back({"assistant errors", "compose-ai", visit_assistant_errors});
    all.push_back({"composer", "compose-rich", visit_composer});
    return all;
}

}  // namespace quillery::testing
