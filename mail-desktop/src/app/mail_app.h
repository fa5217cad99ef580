// The root view of the main window: the store and transport handles, the
// data snapshot, what is shown, the open sheet, the toast, the single-flight
// state of the background work and the state of the views inside the window.
// Everything here lives on the UI thread.
#pragma once

#include "access_banner/access_item.h"
#include "agents/agents_state.h"
#include "app/mail_app_options.h"
#include "ai_model/model_install_options.h"
#include "shell/desktop_hooks.h"
#include "shell/shell.h"
#include "updates/update_source.h"
#include "shell/sections.h"
#include "platform/shell_executor.h"
#include "app/snapshot.h"
#include "accounts/account_form.h"
#include "home/home_summary.h"
#include "labels/label_editor_state.h"
#include "mailbox/mailbox_state.h"
#include "model/local_model_state.h"
#include "outbox/outbox_state.h"
#include "palette/palette_state.h"
#include "settings/settings_state.h"
#include "style_page/style_state.h"
#include "tasks/task_editor_state.h"
#include "watchers/inbox_watch_state.h"
#include "engine/mail_transport.h"
#include "outbox/send_job.h"
#include "qui/element.h"
#include "qui/focus.h"
#include "qui/menu_bar.h"
#include "reader/reader_state.h"
#include "store/data_paths.h"
#include "store/mail_archive.h"
#include "store/preferences.h"
#include "updates/update_phase.h"

#include <any>
#include <exception>
#include <type_traits>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillery {

class MailApp;

// A job of the queue: started later with the same arguments it was asked with.
struct QueuedJob {
    std::string status;
    std::function<void(MailApp&)> start;
};

class MailApp : public qui::View, public SnapshotData, public Shell {
public:
    MailApp(MailArchive store, MailAppOptions options);
    ~MailApp() override;

    qui::AnyElement render(qui::Window& window) override;

    // ---- handles and settings ----
    MailArchive store;
    std::shared_ptr<MailTransport> transport;
    DataPaths paths;
    Preferences preferences;
    bool is_demo = false;
    bool system_dark = false;
    qui::FocusHandle focus;
    std::vector<qui::Subscription> subscriptions;
    DesktopHooks hooks;
    std::shared_ptr<Updater> updater;
    ShellExecutor executor;
    // The main window, once it shows this view, and its menu bar.
    qui::Window* window = nullptr;
    qui::Entity<qui::MenuBar> menu_bar;

    // ---- data snapshot: the SnapshotData fields (accounts, folders, ...) ----
    std::uint64_t data_revision = 0;
    // The stored filter list could not be read: nothing may save over it.
    bool saved_filters_unreadable = false;
    // Setting errors already shown, so a broken setting is reported once.
    std::unordered_set<std::string> reported_setting_errors;

    // ---- view state ----
    Section section;
    Section return_section;
    std::optional<SheetKind> sheet;
    std::optional<Toast> toast;
    std::uint64_t toast_counter = 0;
    std::optional<std::string> job_status;
    TextInputHandle search_input;
    TextInputHandle palette_input;
    PaletteState palette;
    std::unordered_set<std::string> expanded_accounts;

    MailboxState mailbox;
    ReaderPaneState reader;
    TaskEditor task_editor;
    LabelEditor label_editor;
    SettingsState settings;
    StyleViewState style_view;
    AccountForm account_form;
    HomeSummary home;
    LocalModelState local_model;
    AgentsState agents;
    ModelInstallOptions model_install;
    // The updater (app/update_checks.h): the last check's offer, the install's
    // phase, the status line of the Updates page.
    std::optional<AvailableUpdate> available_update;
    UpdatePhase update_phase;
    bool update_check_running = false;
    std::optional<std::string> update_status;
    std::optional<UtcTime> update_checked_at;
    bool demo_sidebar_hover = false;

    // ---- background work ----
    bool reload_running = false;
    bool reload_again = false;
    // Kept from load to load; only the one load in flight touches it.
    std::shared_ptr<SnapshotReuse> snapshot_reuse = std::make_shared<SnapshotReuse>();
    bool sync_pending = false;
    bool sync_running = false;
    std::optional<UtcTime> last_sync;
    std::vector<std::string> sync_errors;
    std::deque<QueuedJob> job_queue;
    std::unordered_set<std::string> hidden_ids;
    bool ai_catalogue_running = false;
    OutboxState outbox;
    InboxWatchState inbox_watch;
    AccessState access;

    // ---- the outbox (app/outbox_engine.cpp) ----
    // Stores the item handed over by a composer and shows the undo-send bar or
    // the scheduled time. Only once the row is stored is the draft it was
    // written from marked discarded; on failure the error is shown and also
    // returned, so the composer can stay open with the mail.
    Result<void> enqueue_outgoing(OutboxItem item, std::optional<AgentDraft> written_from = std::nullopt) override;
    // A new list from the store: drops a stale undo-send marker, re-arms the wake-up.
    void set_outbox_items(std::vector<OutboxItem> items);
    void schedule_outbox_wakeup();
    // Claims and sends the first queued item due at `now`.
    void pump_outbox(UtcTime now);
    void finish_outbox_send(Result<SendJobReport> result, const std::string& item_id);
    // Takes the item back into a composer unless it is being sent.
    void undo_outbox_send(const std::string& item_id) override;
    void remove_outbox_item(const std::string& item_id) override;
    void send_outbox_now(const std::string& item_id) override;
    // At start: interrupted sends become failed (reported as sent when the
    // server had accepted them), folders without a row go.
    void recover_outbox();
    std::filesystem::path outbox_folder() const override;

    // ---- toasts and background work ----
    void show_toast(std::string text, ToastKind kind) override;
    void start_background_work();

    // ---- reloading the data ----
    void reload_data() override;
    void finish_reload(Result<DataSnapshot> result);
    void apply_data_snapshot(Result<DataSnapshot> result);
    // The top search field's text, trimmed of Unicode white space.
    std::string search_text() const override;
    std::vector<Folder> account_folders(const std::string& account_id) const override;

    // ---- navigation, sheets and overlays ----
    void navigate(Section target) override;
    void leave_settings() override;
    void open_sheet(SheetKind kind) override;
    void close_sheet() override;
    void close_overlay(qui::Window* window) override;
    // A sheet, a confirmation or the palette is open: list actions do nothing.
    bool overlay_open() const { return sheet.has_value() || palette.open; }

    // ---- background jobs ----
    // Runs job(store, transport) in the background, one at a time in order; the
    // completion gets the result on the UI thread.
    template <class R>
    void run_job(std::string status, std::function<R(const MailArchive&, MailTransport&)> job,
                 std::function<void(MailApp&, R)> completion);

    // ---- message commands ----
    void move_messages(const std::vector<std::string>& ids, FolderRole role) override;
    void move_to_trash(const std::vector<std::string>& ids) override;
    void move_selection(int step, bool extend);
    void catalogue_labels(bool quiet) override;
    void remove_auto_labels() override;
    void perform_confirmation(ConfirmKind kind);

    // ---- attachments, replies, composers and links ----
    void reply_to_selected(ComposerKind kind);
    void open_reply_composer(ComposerKind kind, const MailMessage& message) override;
    void open_composer_window(const ComposerRequest& request) override;
    // A link from rendered mail: http and https go to the browser, mailto into
    // a composer; every other scheme is ignored.
    void open_url(const std::string& url);

    // ---- preferences: the setters are the shell's (shell/preference_setters.cpp) ----
    void save_preferences_with_toast() override;
    // Re-runs after a language change: placeholders and menus follow it.
    std::function<void()> on_language_change;

    // ---- notifications and update checks ----
    void notify_new_mail(const std::vector<MailMessage>& messages);
    void send_test_notification() override;
    void check_for_updates(bool manual) override;
    void finish_update_check(UpdateCheckOutcome result, bool manual);

    // ---- the periodic sync ----
    void start_sync_tick();

    // ---- sync, flags, labels, tasks and agent drafts ----
    void sync_now() override;
    void finish_sync(Result<struct SyncJobResult> result);
    void set_message_flag(std::vector<std::string> ids, FlagColumn kind, bool value) override;
    // `label_name` names a label the list may not hold yet (one just created).
    void set_message_label(std::vector<MailMessage> messages, const std::string& label_id, bool add,
                           std::optional<std::string> label_name = std::nullopt) override;
    void set_task_status(const std::string& task_id, TaskStatus status) override;
    // False when the write failed (the error toast is shown).
    bool save_task(TaskItem task) override;
    bool set_agent_draft_status(const AgentDraft& draft, DraftStatus status) override;
    void toggle_flag_selection();
    void toggle_read_selection();

    // ---- agent drafts, saved filters and login start ----
    void discard_agent_draft(const AgentDraft& draft) override;
    void open_agent_draft(const AgentDraft& draft) override;
    void add_new_saved_filter() override;
    void switch_launch_at_login(bool on) override;
    void add_saved_filter(SavedFilter filter) override;
    void delete_saved_filter(const std::string& filter_id);

    // ---- sheets' editors (their views fill in the rest) ----
    void retranslate_form_placeholders(std::size_t first);

    // Runs work in the background and done(app, result) on the UI thread while this view lives.
    template <class R>
    void spawn_work(std::function<R()> work, std::function<void(MailApp&, R)> done);

    // ---- the shell's reads and services (app/shell_services.cpp) ----
    const MailArchive& archive() const override { return store; }
    const DataPaths& data_paths() const override { return paths; }
    const Preferences& user_preferences() const override { return preferences; }
    Preferences& user_preferences() override { return preferences; }
    bool demo_mode() const override { return is_demo; }
    const ShellExecutor& shell_executor() const override { return executor; }
    const DesktopHooks& desktop_hooks() const override { return hooks; }
    qui::Window* main_window() const override { return window; }
    const SnapshotData& snapshot() const override { return *this; }
    SnapshotData& snapshot() override { return *this; }
    std::uint64_t snapshot_revision() const override { return data_revision; }
    const Section& shown_section() const override { return section; }
    const std::optional<SheetKind>& shown_sheet() const override { return sheet; }
    const std::unordered_set<std::string>& hidden_message_ids() const override { return hidden_ids; }
    bool saved_filter_list_unreadable() const override { return saved_filters_unreadable; }
    bool sync_in_progress() const override { return sync_running; }
    std::optional<UtcTime> last_sync_time() const override { return last_sync; }
    const std::vector<std::string>& sync_error_texts() const override { return sync_errors; }
    std::size_t outbox_page_rows() const override { return outbox.items.size() + outbox.sent_copies.size(); }
    bool label_catalogue_running() const override { return ai_catalogue_running; }
    LocalModelState& local_model_state() override { return local_model; }
    const std::optional<AvailableUpdate>& update_offer() const override { return available_update; }
    const UpdatePhase& update_install_phase() const override { return update_phase; }
    bool update_check_in_progress() const override { return update_check_running; }
    const std::optional<std::string>& update_status_text() const override { return update_status; }
    std::optional<UtcTime> update_checked_time() const override { return update_checked_at; }
    std::weak_ptr<Shell> weak_shell() override;
    void redraw() override { notify(); }
    void reveal_message(Section target, std::string message_id) override;
    void return_to_sheet(SheetKind kind) override;
    void open_new_task_sheet(TaskItem prepared) override;
    void keep_subscription(qui::Subscription subscription) override;
    void update_preferences(const std::function<void(Preferences&)>& change) override;
    void queue_job(std::string status, std::function<Finish(const MailArchive&, MailTransport&)> job) override;
    void spawn(std::function<Finish()> work) override;
    bool updates_configured() const override;
    void install_update() override;
    bool focus_sheet_search(qui::Window& window) override;
    void mark_snapshot_changed() override { ++data_revision; }

private:
    void retranslate_after_language_change();
    template <class R>
    void start_job(std::string status, std::function<R(const MailArchive&, MailTransport&)> job,
                   std::function<void(MailApp&, R)> completion);
    void finish_job();
    void report_setting_error(const std::string& key, const Error& error);
};

// Builds the root view in the order of its construction and makes the first load.
std::shared_ptr<MailApp> new_mail_app(MailArchive store, MailAppOptions options);

// Applies theme and language; replaces neither when they already match.
void apply_appearance(const Preferences& preferences, bool system_dark);

// ---- templates ----

template <class R>
void MailApp::spawn_work(std::function<R()> work, std::function<void(MailApp&, R)> done) {
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(shared_from_this());
    auto to_ui = executor.to_ui;
    executor.background([weak, work = std::move(work), done = std::move(done), to_ui]() mutable {
        std::shared_ptr<R> result = run_guarded<R>(work);
        to_ui([weak, result, done = std::move(done)]() mutable {
            if (auto app = weak.lock()) done(*app, std::move(*result));
        });
    });
}

template <class R>
void MailApp::run_job(std::string status, std::function<R(const MailArchive&, MailTransport&)> job,
                      std::function<void(MailApp&, R)> completion) {
    if (job_status) {
        job_queue.push_back({status, [status, job = std::move(job), completion = std::move(completion)](MailApp& app) mutable {
                                 app.start_job<R>(std::move(status), std::move(job), std::move(completion));
                             }});
        return;
    }
    start_job<R>(std::move(status), std::move(job), std::move(completion));
}

template <class R>
void MailApp::start_job(std::string status, std::function<R(const MailArchive&, MailTransport&)> job,
                        std::function<void(MailApp&, R)> completion) {
    job_status = std::move(status);
    MailArchive store_ref = store;
    std::shared_ptr<MailTransport> transport_ref = transport;
    spawn_work<R>(
        [store_ref = std::move(store_ref), transport_ref = std::move(transport_ref), job = std::move(job)]() mutable {
            R result = job(store_ref, *transport_ref);
            transport_ref.reset();
            return result;
        },
        [completion = std::move(completion)](MailApp& app, R result) mutable {
            app.job_status.reset();
            completion(app, std::move(result));
            app.finish_job();
        });
    notify();
}

}  // namespace quillery
