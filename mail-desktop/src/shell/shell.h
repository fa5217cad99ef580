// What a view may ask of the main window's shell. MailApp implements it; a
// view gets a Shell& beside its own state and never sees another view's
// state. Reads are named after what they return, so they do not clash with
// MailApp's fields of the same data (`store`, `preferences`, `section` …).
#pragma once

#include "core/error.h"
#include "engine/mail_transport.h"
#include "model/local_model_state.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/folder.h"
#include "models/message.h"
#include "models/store_time.h"
#include "models/task.h"
#include "platform/shell_executor.h"
#include "shell/composer_request.h"
#include "shell/desktop_hooks.h"
#include "shell/sections.h"
#include "shell/snapshot_data.h"
#include "store/data_paths.h"
#include "store/mail_archive.h"
#include "store/preferences.h"
#include "updates/update_check.h"
#include "updates/update_phase.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

namespace qui {
class Window;
class FocusHandle;
class Subscription;
}  // namespace qui

namespace quillery {

// A queued mail; its record lives in the store library, and the shell only passes it through.
struct OutboxItem;

class Shell {
public:
    virtual ~Shell() = default;

    // ---- reads ----
    virtual const MailArchive& archive() const = 0;
    virtual const DataPaths& data_paths() const = 0;
    virtual const Preferences& user_preferences() const = 0;
    // For a change that is saved with save_preferences_with_toast and needs
    // no reload (pane widths, typed instructions); every other change goes
    // through update_preferences or a setter.
    virtual Preferences& user_preferences() = 0;
    virtual bool demo_mode() const = 0;
    virtual const ShellExecutor& shell_executor() const = 0;
    virtual const DesktopHooks& desktop_hooks() const = 0;
    // The main window once it shows the shell; null before.
    virtual qui::Window* main_window() const = 0;
    virtual const SnapshotData& snapshot() const = 0;
    // Written by the views that edit a snapshot field themselves (the agent
    // policy, the accounts, the saved filters), so the change shows before
    // the next load.
    virtual SnapshotData& snapshot() = 0;
    // Raised by every load and every finished job.
    virtual std::uint64_t snapshot_revision() const = 0;
    virtual const Section& shown_section() const = 0;
    virtual const std::optional<SheetKind>& shown_sheet() const = 0;
    // The top search field's text, trimmed of Unicode white space.
    virtual std::string search_text() const = 0;
    virtual std::vector<Folder> account_folders(const std::string& account_id) const = 0;
    // Messages moved away whose move the store has not confirmed yet.
    virtual const std::unordered_set<std::string>& hidden_message_ids() const = 0;
    // The stored filter list could not be read: nothing may save over it.
    virtual bool saved_filter_list_unreadable() const = 0;
    virtual bool sync_in_progress() const = 0;
    virtual std::optional<UtcTime> last_sync_time() const = 0;
    virtual const std::vector<std::string>& sync_error_texts() const = 0;
    // What the outbox page lists: queued mails and sent mails whose Sent copy is still kept.
    virtual std::size_t outbox_page_rows() const = 0;
    // The local model is putting labels on mail (the Labels page's "Cataloga adesso").
    virtual bool label_catalogue_running() const = 0;
    // The local model: shared by the reader, the composer's assistant and
    // the AI settings.
    virtual LocalModelState& local_model_state() = 0;
    // The updater: the last check's offer, the install's phase, the Updates
    // page's status line.
    virtual const std::optional<AvailableUpdate>& update_offer() const = 0;
    virtual const UpdatePhase& update_install_phase() const = 0;
    virtual bool update_check_in_progress() const = 0;
    virtual const std::optional<std::string>& update_status_text() const = 0;
    virtual std::optional<UtcTime> update_checked_time() const = 0;
    // A handle for work that ends after the frame: it locks only while the
    // shell lives.
    virtual std::weak_ptr<Shell> weak_shell() = 0;

    // ---- what is shown ----
    virtual void redraw() = 0;
    virtual void show_toast(std::string text, ToastKind kind) = 0;
    virtual void navigate(Section target) = 0;
    virtual void leave_settings() = 0;
    // Shows the section with the message selected and scrolled into view.
    virtual void reveal_message(Section target, std::string message_id) = 0;
    // Prepares the sheet's editor from its kind, then shows it.
    virtual void open_sheet(SheetKind kind) = 0;
    // Shows a sheet whose editor is already filled (back from a sub-sheet).
    virtual void return_to_sheet(SheetKind kind) = 0;
    virtual void close_sheet() = 0;
    virtual void close_overlay(qui::Window* window) = 0;
    virtual void open_composer_window(const ComposerRequest& request) = 0;
    virtual void open_reply_composer(ComposerKind kind, const MailMessage& message) = 0;
    // The new-task sheet filled with `prepared` (an AI to-do, the assistant's task).
    virtual void open_new_task_sheet(TaskItem prepared) = 0;
    virtual void keep_subscription(qui::Subscription subscription) = 0;
    // A search shortcut's focus goes to the open sheet's own search field
    // when it has one (the add-account sheet's providers): true when it did.
    virtual bool focus_sheet_search(qui::Window& window) = 0;

    // ---- data and background work ----
    virtual void reload_data() = 0;
    // Changes the preferences, saves them at once, applies them and reloads.
    virtual void update_preferences(const std::function<void(Preferences&)>& change) = 0;
    virtual void save_preferences_with_toast() = 0;
    // A job's half that runs on the UI thread.
    using Finish = std::function<void(Shell&)>;
    // One at a time, in order, each followed by a reload.
    virtual void queue_job(std::string status, std::function<Finish(const MailArchive&, MailTransport&)> job) = 0;
    // Runs work in the background and its finish on the UI thread while the shell lives.
    virtual void spawn(std::function<Finish()> work) = 0;
    // `done` runs on the UI thread and only while the shell lives, so it may
    // hold a view's state, which the shell owns, by reference.
    template <class R>
    void run_job(std::string status, std::function<R(const MailArchive&, MailTransport&)> job,
                 std::function<void(Shell&, R)> done);
    template <class R>
    void spawn_work(std::function<R()> work, std::function<void(Shell&, R)> done);
    // Raises the snapshot revision after a view changed a snapshot field
    // itself, so what is read once per revision is read again.
    virtual void mark_snapshot_changed() = 0;

    // ---- commands that keep several views consistent ----
    virtual void sync_now() = 0;
    virtual void move_messages(const std::vector<std::string>& ids, FolderRole role) = 0;
    virtual void move_to_trash(const std::vector<std::string>& ids) = 0;
    virtual void set_message_flag(std::vector<std::string> ids, FlagColumn kind, bool value) = 0;
    // `label_name` names a label the list may not hold yet (one just created).
    virtual void set_message_label(std::vector<MailMessage> messages, const std::string& label_id, bool add,
                                   std::optional<std::string> label_name = std::nullopt) = 0;
    virtual void set_task_status(const std::string& task_id, TaskStatus status) = 0;
    // False when the write failed (the error toast is shown).
    virtual bool save_task(TaskItem task) = 0;
    virtual bool set_agent_draft_status(const AgentDraft& draft, DraftStatus status) = 0;
    virtual void open_agent_draft(const AgentDraft& draft) = 0;
    virtual void discard_agent_draft(const AgentDraft& draft) = 0;
    virtual void add_saved_filter(SavedFilter filter) = 0;
    virtual void add_new_saved_filter() = 0;
    virtual void catalogue_labels(bool quiet) = 0;
    virtual void remove_auto_labels() = 0;
    virtual Result<void> enqueue_outgoing(OutboxItem item, std::optional<AgentDraft> written_from = std::nullopt) = 0;
    virtual void undo_outbox_send(const std::string& item_id) = 0;
    virtual void remove_outbox_item(const std::string& item_id) = 0;
    virtual void send_outbox_now(const std::string& item_id) = 0;
    virtual std::filesystem::path outbox_folder() const = 0;
    virtual void check_for_updates(bool manual) = 0;
    // Whether any check can be made: a feed address is configured.
    virtual bool updates_configured() const = 0;
    // The update button's action, whatever the install's phase.
    virtual void install_update() = 0;
    virtual void send_test_notification() = 0;
    virtual void switch_launch_at_login(bool on) = 0;

    // ---- preferences: each is saved at once and applied ----
    void set_appearance(std::size_t index);
    void set_accent(std::size_t index);
    void set_language(std::string code);
    void set_notifications_enabled(bool on);
    void set_remote_images(std::size_t index);
    void set_launch_at_login(bool on);
    void set_start_screen(std::size_t index);
    void set_sync_minutes(std::uint32_t minutes);
    void set_notify_sound(bool on);
    void set_notify_preview(bool on);
    void set_account_notifications(const std::string& account_id, bool enabled);
    void set_access_banner(bool on);
    void set_mark_read_delay(std::int32_t delay);
    void set_message_zoom(std::size_t index);
    void set_preview_lines(std::uint8_t lines);
    void set_show_sender_icons(bool on);
    void set_awaiting_reply_days(std::uint32_t days);
    void set_default_account(const std::string& account_id);
    void set_check_attachments(bool on);
    void set_check_subject(bool on);
    void set_quote_original(bool on);
    void set_undo_send_seconds(std::uint32_t seconds);
    void set_ai_enabled(bool on);
    void set_ai_summaries(bool on);
    void set_ai_use_style(bool on);
    void set_ai_length(std::size_t index);
    void set_ai_language(std::string language);
    void set_ai_creativity(std::size_t index);
    void set_labels_auto_catalogue(bool on);
    void set_updates_channel(std::size_t index);
    void set_updates_automatic(bool on);
    void dismiss_notice(const std::string& notice_id);
    void dismiss_home_ai_banner();
};

// A result made on a worker thread; a job that throws still ends, with its
// failure as the result when R can hold one.
template <class R, class Work>
std::shared_ptr<R> run_guarded(Work& work) {
    if constexpr (std::is_constructible_v<R, std::unexpected<Error>>) {
        try {
            return std::make_shared<R>(work());
        } catch (const std::exception& e) {
            return std::make_shared<R>(fail(e.what()));
        }
    } else {
        return std::make_shared<R>(work());
    }
}

// Makes the result on the worker thread and hands it to `done` back on the UI thread.
template <class R, class Work>
Shell::Finish finish_guarded(Work& work, std::function<void(Shell&, R)> done) {
    std::shared_ptr<R> result = run_guarded<R>(work);
    return Shell::Finish([result, done = std::move(done)](Shell& shell) mutable { done(shell, std::move(*result)); });
}

template <class R>
void Shell::run_job(std::string status, std::function<R(const MailArchive&, MailTransport&)> job,
                    std::function<void(Shell&, R)> done) {
    queue_job(std::move(status),
              [job = std::move(job), done = std::move(done)](const MailArchive& store, MailTransport& transport) mutable {
                  auto call = [&] { return job(store, transport); };
                  return finish_guarded<R>(call, std::move(done));
              });
}

template <class R>
void Shell::spawn_work(std::function<R()> work, std::function<void(Shell&, R)> done) {
    spawn([work = std::move(work), done = std::move(done)]() mutable { return finish_guarded<R>(work, std::move(done)); });
}

// A view's state reached from a handler that runs after the frame: the call
// runs only while the shell, which holds the state, lives.
template <class State>
struct ViewRef {
    std::weak_ptr<Shell> shell;
    State* state = nullptr;

    template <class F>
    void operator()(F&& f) const {
        if (auto alive = shell.lock()) f(*alive, *state);
    }
};

template <class State>
ViewRef<State> view_ref(Shell& shell, State& state) {
    return {shell.weak_shell(), &state};
}

}  // namespace quillery
