// The harness a view's test builds: the same MailApp as the shell's tests,
// seen through the door views take and, by reference, the fields the views
// own under the names MailApp gives them. It leaves out the shell's own
// header, so a change to the shell rebuilds none of the views' tests.
#pragma once

#include "desktop_fixture.h"
#include "qui/entity.h"
#include "qui/focus.h"
#include "shell/sections.h"
#include "shell/shell.h"
#include "shell/snapshot_data.h"
#include "store/data_paths.h"
#include "store/preferences.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qui {
class View;
}  // namespace qui

namespace quillery {
class TextInput;
struct AccountForm;
struct AgentsState;
struct AvailableUpdate;
struct HomeSummary;
struct LabelEditor;
struct MailboxState;
struct ModelInstallOptions;
struct OutboxItem;
struct OutboxState;
struct PaletteState;
struct ReaderPaneState;
struct SettingsState;
struct StyleViewState;
struct TaskEditor;
struct UpdatePhase;
}  // namespace quillery

namespace quillery::test {

struct AppParts {
    explicit AppParts(const std::shared_ptr<MailApp>& app);
    // Stands where a view takes the door, as the app itself does.
    operator Shell&() const { return shell; }

    Shell& shell;
    // The root view, for a window the test draws and drives.
    std::shared_ptr<qui::View> root;

    MailArchive& store;
    DataPaths& paths;
    Preferences& preferences;
    bool& is_demo;
    qui::FocusHandle& focus;
    DesktopHooks& hooks;
    ShellExecutor& executor;

    std::vector<Account>& accounts;
    std::vector<TaskItem>& tasks;
    std::vector<AgentDraft>& agent_drafts;
    std::vector<AgentDraft>& own_drafts;
    std::vector<SavedFilter>& saved_filters;
    std::vector<MailLabel>& labels;
    std::optional<WritingStyleProfile>& style_profile;
    AgentAccessPolicy& agent_policy;
    std::unordered_map<std::string, std::uint64_t>& unread_by_label;
    std::uint64_t& data_revision;

    Section& section;
    std::optional<SheetKind>& sheet;
    std::optional<Toast>& toast;
    std::uint64_t& toast_counter;
    std::optional<std::string>& job_status;
    qui::Entity<TextInput>& search_input;
    qui::Entity<TextInput>& palette_input;
    PaletteState& palette;
    std::unordered_set<std::string>& expanded_accounts;
    MailboxState& mailbox;
    ReaderPaneState& reader;
    TaskEditor& task_editor;
    LabelEditor& label_editor;
    SettingsState& settings;
    StyleViewState& style_view;
    AccountForm& account_form;
    HomeSummary& home;
    LocalModelState& local_model;
    AgentsState& agents;
    ModelInstallOptions& model_install;
    std::optional<AvailableUpdate>& available_update;
    UpdatePhase& update_phase;
    bool& update_check_running;
    std::optional<std::string>& update_status;
    std::optional<UtcTime>& update_checked_at;
    bool& reload_running;
    bool& sync_running;
    std::optional<UtcTime>& last_sync;
    std::vector<std::string>& sync_errors;
    std::unordered_set<std::string>& hidden_ids;
    bool& ai_catalogue_running;
    OutboxState& outbox;
    std::shared_ptr<MailTransport>& transport;

    // The shell's own steps a view's test plays, as the shell would.
    void finish_sync();  // a sync period that brought nothing new ends
    void delete_saved_filter(const std::string& filter_id);
    void set_outbox_items(std::vector<OutboxItem> items);
    void recover_outbox();  // as at the next start
    bool no_job_queued() const;

private:
    MailApp& app_;

    AppParts(MailApp& app, std::shared_ptr<qui::View> view);
};

class ViewHarness {
public:
    explicit ViewHarness(bool demo = false, std::optional<MailArchive> store = std::nullopt,
                         std::function<void(MailAppOptions&)> adjust = nullptr);

private:
    ShellHarness shell_;

public:
    TempFolder& folder;
    ManualExecutor& manual;
    std::optional<MailArchive>& store;
    std::vector<DesktopNotification>& notifications;
    std::vector<ComposerRequest>& composers;
    std::unique_ptr<AppParts> app;

    void settle() { shell_.settle(); }
};

void show_messages(AppParts& app, std::vector<MailMessage> messages);

}  // namespace quillery::test
