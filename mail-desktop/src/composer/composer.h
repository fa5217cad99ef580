// One composer window's live state: the copies taken from the main window
// when it opened, the address fields and inputs, the reply or forward
// context, the attachments and the flags the window, the drafts and the send
// read. `snapshot()` gives the plain record a draft save or a send works on.
#pragma once

#include "platform/open_dialog.h"
#include "platform/shell_executor.h"
#include "assistant/assistant_host.h"
#include "assistant/assistant_state.h"
#include "composer/composer_dialog.h"
#include "composer/composer_state.h"
#include "outbox/queued_mail.h"
#include "composer/recipient_field.h"
#include "input/text_input.h"
#include "mail_html/parse_mail_html.h"
#include "models/account.h"
#include "models/agent.h"
#include "models/message.h"
#include "models/store_time.h"
#include "qui/element.h"
#include "qui/focus.h"
#include "qui/layout.h"
#include "store/mail_archive.h"
#include "store/preferences.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace quillery {

class Shell;

// What a composer takes from the main window when it opens; later changes
// there are not seen by it.
struct ComposerOpening {
    Preferences preferences;
    std::vector<Account> accounts;
    std::optional<MailArchive> store;
    // The main window; a composer outlives it, so every use locks it first.
    std::weak_ptr<Shell> shell;
    bool demo = false;
    ShellExecutor executor;
    // Where staged attachment copies live; a restored state's files must lie there.
    std::filesystem::path outbox;
    // The open dialog for attachments, over the composer's window; tests answer it themselves.
    std::function<void(QWindow* owner, const QString& title, OpenChoice choice, std::function<void(OpenPathsAnswer)>)>
        pick_files = ask_open_paths;
};

// The composer's content as plain values. The first seven (account, the three
// recipient texts, subject, body text and body format) are what decides
// whether a draft changed; the rest is what a send also needs.
struct DraftSnapshot {
    std::string account_id;
    // Each as recipient_list_text gives it.
    std::string to, cc, bcc;
    std::string subject;
    std::string body_text;
    // The body's runs as JSON when one carries a mark or a link, else empty.
    std::string body_format;
    // The body as HTML when it has formats or lists; none for a plain body.
    std::optional<std::string> body_html;

    ComposerKind kind = ComposerKind::New;
    std::optional<std::string> original_id;
    std::optional<std::string> in_reply_to;
    std::vector<std::string> references;
    std::string quoted;
    bool show_quoted = false;
    bool include_signature = true;
    bool show_cc = false;
    // The user's files as chosen; the outbox stages copies of them.
    std::vector<QueuedFile> attachments;
    std::optional<UtcTime> send_at;
    std::optional<AgentDraft> draft, opened_draft;

    bool operator==(const DraftSnapshot&) const = default;
};

// Whether two snapshots hold the same draft content (the first seven texts).
bool same_draft_content(const DraftSnapshot& a, const DraftSnapshot& b);

// A body without visible content, recipients and subject: nothing worth a draft.
bool blank_draft(const DraftSnapshot& snapshot);

class Composer final : public qui::View, public AssistantHost {
public:
    explicit Composer(ComposerOpening opening);
    ~Composer() override;

    qui::AnyElement render(qui::Window& window) override;

    DraftSnapshot snapshot() const;
    std::weak_ptr<Composer> weak() const;

    // The account of `account_id`, when the list holds it.
    const Account* sender_account() const;
    // Whether `id` names an account of the list.
    bool knows_account(std::string_view id) const;

    // --- Copies taken at opening ---
    ComposerOpening opening;
    std::unordered_set<std::string> own_addresses;

    // --- Content ---
    ComposerKind kind = ComposerKind::New;
    std::string account_id;
    RecipientFieldHandle to, cc, bcc;
    qui::Entity<TextInput> subject, body, link;
    std::string quoted;
    bool show_quoted = false;
    bool include_signature = true;
    bool show_cc = false;
    std::optional<std::string> in_reply_to;
    std::vector<std::string> references;
    std::optional<MailMessage> original;
    std::vector<QueuedFile> attachments;
    std::optional<AgentDraft> draft, opened_draft;

    // --- Drafts and sending ---
    DraftSnapshot baseline;
    std::optional<DraftSnapshot> last_saved;
    std::optional<ComposerDialog> dialog;
    std::optional<UtcTime> send_at;
    bool sending = false;
    bool sent = false;
    bool closing = false;
    bool saved_notice = false;
    bool autosave_failed = false;
    std::uint64_t saved_notice_generation = 0;

    // --- Window ---
    bool link_editor_open = false;
    // The assistant panel's conversation; none while the panel is closed.
    std::optional<AssistantState> assistant;
    std::string window_title;
    // The last signature HTML parsed and its document.
    std::optional<std::pair<std::string, SharedMailDocument>> signature_preview;
    qui::ScrollHandle editor_scroll;
    qui::FocusHandle focus;
    // The window showing the composer; it owns the composer, so it outlives it.
    qui::Window* window = nullptr;

    // The fields' and inputs' events, for the composer's life.
    std::vector<qui::Subscription> subscriptions;

    // --- The assistant panel's host (composer/composer_assistant_host.cpp) ---
    std::optional<AssistantState>& assistant_slot() override { return assistant; }
    void redraw_assistant() override { notify(); }
    std::weak_ptr<AssistantHost> weak_assistant_host() const override { return weak(); }
    qui::Window* assistant_window() const override { return window; }
    ComposerKind compose_kind() const override { return kind; }
    const std::optional<MailMessage>& original_message() const override { return original; }
    ComposeContext compose_context() const override;
    const std::string& body_text() const override;
    ByteRange body_selection() const override;
    void insert_last_draft() override;
    void focus_body() override;
    const Preferences& assistant_preferences() const override { return opening.preferences; }
    const ShellExecutor& assistant_executor() const override { return opening.executor; }
    std::weak_ptr<Shell> assistant_shell() const override { return opening.shell; }
};

// A composer with its fields and inputs, subscribed to them so that every
// change redraws it; empty of content.
std::shared_ptr<Composer> make_composer(ComposerOpening opening);

// Has the main window reload its data, in a later turn; nothing once it is gone.
void reload_main_window(const Composer& composer);

// The composer's body replaced by a text and, when it reads and fits, the
// runs of a RichText JSON text.
void set_body_content(Composer& composer, std::string_view text, const std::optional<std::string>& format);

}  // namespace quillery
