// The message list's state kept in MailApp from one frame to the next: what
// the list shows and why (its source and criteria), the list contents as a
// shared model, the selection, the open message menu and the filter editor.
#pragma once

#include "shell/sections.h"
#include "input/text_input.h"
#include "models/agent.h"
#include "models/filter.h"
#include "models/message.h"
#include "qui/entity.h"
#include "qui/focus.h"
#include "qui/layout.h"
#include "store/mail_archive.h"

#include <QPointF>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace quillery {

// What a mailbox list shows.
struct ListSource {
    enum class Kind : std::uint8_t { Search = 0, Mailbox = 1, Account = 2, Folder = 3, Filter = 4, Label = 5 };
    Kind kind = Kind::Mailbox;
    MailboxScope scope{};  // Mailbox
    std::string text;      // the search text, or the id of the other kinds

    static ListSource search(std::string t) { return {Kind::Search, {}, std::move(t)}; }
    static ListSource mailbox(MailboxScope s) { return {Kind::Mailbox, s, {}}; }
    static ListSource with_id(Kind k, std::string id) { return {k, {}, std::move(id)}; }
    bool operator==(const ListSource& other) const {
        if (kind != other.kind) return false;
        return kind == Kind::Mailbox ? scope == other.scope : text == other.text;
    }
};

struct ListQueryKey {
    MessageFilter criteria;
    ListSource source;
    std::uint64_t revision = 0;
    std::set<std::string> accounts;
    std::uint32_t awaiting_days = 0;
    std::optional<FolderRole> saved_folder;
    bool operator==(const ListQueryKey&) const = default;
    // Equal but for the data revision and the awaiting-reply days: the same view.
    bool same_view(const ListQueryKey& other) const {
        return criteria == other.criteria && source == other.source && accounts == other.accounts &&
               saved_folder == other.saved_folder;
    }
};

struct MailboxRow {
    enum class Kind : std::uint64_t { Draft = 0, Message = 1 };
    Kind kind = Kind::Message;
    std::uint64_t index = 0;
    bool operator==(const MailboxRow&) const = default;
};

// The result of one list query; `messages`, `previews`, `labels` and `ids`
// share one order, `rows` interleaves messages and agent drafts.
struct MailboxListModel {
    std::vector<MailMessage> messages;
    std::vector<std::shared_ptr<const std::string>> previews;
    std::vector<std::vector<std::string>> labels;
    std::vector<AgentDraft> drafts;
    std::vector<MailboxRow> rows;
    std::vector<std::string> ids;

    const MailMessage* find(const std::string& id) const;
};

struct MessageSelection {
    std::optional<std::string> anchor_id;
    std::optional<std::string> focused_id;
    std::unordered_set<std::string> selected_ids;
    bool multi_select = false;
};

struct MessageMenu {
    std::string message_id;
    QPointF position;
};

// The six editor inputs, in this order.
enum class FilterField : std::uint8_t { Name = 0, From = 1, To = 2, Subject = 3, Words = 4, Without = 5 };
inline constexpr std::size_t kFilterFieldCount = 6;

// Which criteria the editor inputs were last filled from.
struct EditorTarget {
    bool synchronised = false;
    std::optional<std::string> filter_id;  // none: the list's own criteria
};

struct MailboxState {
    MessageFilter filter;
    std::set<std::string> filter_accounts;
    std::vector<qui::Subscription> filter_subscriptions;
    MessageSelection selection;
    std::optional<ListQueryKey> last_query_key;
    std::optional<ListQueryKey> pending_query_key;
    std::optional<MessageMenu> message_menu;
    std::optional<std::string> reveal_message_id;
    EditorTarget editor_filter_id;
    qui::FocusHandle list_focus;
    // The pending save of the pane widths; bumping the generation cancels it.
    std::uint64_t pane_save_generation = 0;
    // The divider being dragged: 0 the sidebar's, 1 the list's.
    std::optional<std::uint8_t> pane_drag;
    std::array<qui::Entity<TextInput>, kFilterFieldCount> filter_inputs;
    std::shared_ptr<const MailboxListModel> list_model = std::make_shared<MailboxListModel>();
    qui::ScrollHandle list_view;
    bool filter_editor_open = false;
};

// Made once with MailApp: the editor inputs with their placeholders and an empty list.
MailboxState new_mailbox_state();
// A change of section: no selection, menu or account choice; empty criteria; editor closed.
void reset_mailbox_state(MailboxState& state);
// A new list context: the selection, the account choice and the menu are emptied.
void clear_list_context(MailboxState& state);

// ---- the list model ----
// Drops the messages with these ids (with their previews, labels and rows).
void drop_messages_from_model(MailboxListModel& model, const std::unordered_set<std::string>& ids);
// Takes moved or deleted messages out of the shown list at once.
void remove_messages_from_list(MailboxState& state, const std::unordered_set<std::string>& ids);
// The optimistic flag change of listed messages before the server is told.
void set_listed_messages_flag(MailboxState& state, const std::vector<std::string>& ids, FlagColumn kind, bool value);
// The one-line preview of a snippet (or an HTML body): white space runs become one blank.
std::string preview_text(std::string_view text);

// ---- the selection ----
void select_only(MessageSelection& selection, const std::string& id);
void toggle_selected(MessageSelection& selection, const std::string& id);
void extend_selection_to(MessageSelection& selection, const std::string& id, const std::vector<std::string>& ids);
void retain_listed_selection(MessageSelection& selection, const std::vector<std::string>& ids);
void clear_selection(MessageSelection& selection);
// Moves the selection off messages about to leave the list, to the nearest one that stays.
void forget_selected_messages(MailboxState& state, const std::vector<std::string>& ids);
// The keyboard step from the focused message; scrolls the target into view.
void step_selection(MailboxState& state, int step, bool extend);
void select_first_messages(MailboxState& state, std::size_t count);
void select_all_messages(MailboxState& state);
// The selected ids: one id as it is, two or more in list order (unlisted ones left out).
std::vector<std::string> selected_message_ids(const MailboxState& state);

}  // namespace quillery
