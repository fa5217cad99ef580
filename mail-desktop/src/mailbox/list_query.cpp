/*
 * Turns what a mailbox list should show into a key, reads the matching messages from the store and
 * installs the result in the mailbox state. A render calls refresh_list_query, which stops when
 * the key equals the last one and otherwise hands a self-contained input to a background job, or
 * runs it in place in demo mode. The finished model passes through finish_list_query, which drops
 * outdated answers, to apply_list_model, which swaps it in. Within a model, messages, previews,
 * labels and ids run parallel, while rows point into messages or drafts by index.
 */
#include "mailbox/list_query.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "filter/filter_sql.h"
#include "shell/shell.h"

#include <algorithm>
#include <cstdio>

namespace quillery {

namespace {

constexpr std::uint64_t kListLimit = 500;
// Caps the store read, before accounts and criteria are applied, so the awaiting list can end up
// shorter than this.
constexpr std::uint64_t kAwaitingLimit = 100;

bool has_alphanumeric(std::string_view text) {
    // Steps by whole characters, not bytes, so a two-byte "é" is tested once as a letter. Empty
    // text gives false.
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        if (unicode::is_alphanumeric(c.value)) return true;
        at += c.size;
    }
    return false;
}

// An empty account choice means all accounts, as in awaiting_messages and listed_drafts, so it
// becomes nullopt and not an empty set.
std::optional<IdSet> account_set(const ListQueryKey& key) {
    if (key.accounts.empty()) return std::nullopt;
    return IdSet(key.accounts.begin(), key.accounts.end());
}

// The common start for the sources; read_messages then narrows it or overrides parts of it.
MessageQuery base_query(const ListQueryKey& key) {
    MessageQuery query;
    query.filter = key.criteria;
    query.accountIds = account_set(key);
    query.limit = kListLimit;
    return query;
}

Result<std::vector<MailMessage>> awaiting_messages(const ListQueryInput& input) {
    const ListQueryKey& key = input.key;
    // A preference of 0 or less is read as one day.
    auto found = input.store.awaiting_reply_messages(std::max<std::int64_t>(key.awaiting_days, 1), kAwaitingLimit);
    if (!found) return found;
    std::vector<MailMessage> kept;
    for (MailMessage& message : *found)
        if (key.accounts.empty() || key.accounts.contains(message.accountId)) kept.push_back(std::move(message));
    // Without active criteria the second store read is skipped. Otherwise the store picks the
    // matching ids and the rest are erased, which leaves the order of the kept messages unchanged.
    if (active_criteria_count(key.criteria) == 0) return kept;
    std::vector<std::string> ids;
    for (const MailMessage& message : kept) ids.push_back(message.id);
    auto matching = input.store.filter_message_ids(ids, key.criteria);
    if (!matching) return std::unexpected(matching.error());
    std::erase_if(kept, [&](const MailMessage& m) { return !matching->contains(m.id); });
    return kept;
}

Result<std::vector<MailMessage>> read_messages(const ListQueryInput& input) {
    const ListQueryKey& key = input.key;
    MessageQuery query = base_query(key);
    switch (key.source.kind) {
        case ListSource::Kind::Search: {
            // A search such as "--" has nothing to look for, so it lists nothing and never reaches
            // the store.
            if (!has_alphanumeric(key.source.text)) return std::vector<MailMessage>{};
            // The search text and the words of the list's own filter go in together: "invoice"
            // with "march" becomes "invoice march".
            query.filter.words = key.source.text + " " + key.criteria.words;
            break;
        }
        case ListSource::Kind::Mailbox:
            // This view has its own store call; the query built above is not used for it.
            if (key.source.scope.kind == MailboxScope::Kind::AwaitingReply) return awaiting_messages(input);
            if (key.source.scope.kind == MailboxScope::Kind::Flagged) query.flaggedOnly = true;
            else query.role = key.source.scope.role;
            break;
        case ListSource::Kind::Account:
            // Replaces the account choice that base_query took from the key.
            query.accountIds = IdSet{key.source.text};
            query.role = FolderRole::inbox;
            break;
        case ListSource::Kind::Folder:
            query.folderId = key.source.text;
            // The folder id alone decides here, so an account choice left over from another list
            // cannot empty it.
            query.accountIds.reset();
            break;
        case ListSource::Kind::Filter:
            // A filter deleted meanwhile lists nothing. For one that exists, its criteria and
            // accounts are already in the query, because list_query_key copied them into the key.
            if (!input.saved_filter) return std::vector<MailMessage>{};
            query.role = input.saved_filter->folder;
            // Trash and junk are left out only when the filter names no folder, so a filter set on
            // the trash folder still lists it.
            query.excludeTrashJunk = !input.saved_filter->folder.has_value();
            break;
        case ListSource::Kind::Label:
            // Takes the place of a label set in the criteria; the other criteria still apply.
            query.filter.label = key.source.text;
            query.excludeTrashJunk = true;
            break;
    }
    return input.store.load_messages(query);
}

std::vector<AgentDraft> listed_drafts(const ListQueryInput& input) {
    const ListQueryKey& key = input.key;
    const bool drafts_view = key.source.kind == ListSource::Kind::Mailbox &&
                             key.source.scope == MailboxScope::unified(FolderRole::drafts);
    // Drafts are not matched against criteria, so any active criterion hides them all instead of
    // showing drafts that may not fit.
    if (!drafts_view || active_criteria_count(key.criteria) > 0) return {};
    std::vector<AgentDraft> drafts;
    for (const AgentDraft& draft : input.drafts)
        if (key.accounts.empty() || key.accounts.contains(draft.accountId)) drafts.push_back(draft);
    // Newest first. The sort is stable, so for equal times the agents' drafts stay ahead of the
    // user's own, the order listed_draft_rows gives them.
    std::stable_sort(drafts.begin(), drafts.end(),
                     [](const AgentDraft& a, const AgentDraft& b) { return a.createdAt > b.createdAt; });
    return drafts;
}

// The drafts view lists the user's own saved drafts beside the agents' ones:
// the drafts count counts them, so they must be there to open.
std::vector<AgentDraft> listed_draft_rows(const SnapshotData& data) {
    std::vector<AgentDraft> drafts = data.agent_drafts;
    drafts.insert(drafts.end(), data.own_drafts.begin(), data.own_drafts.end());
    return drafts;
}

}  // namespace

MailboxListModel run_list_query(const ListQueryInput& input) {
    MailboxListModel model;
    auto messages = read_messages(input);
    if (!messages) {
        std::fprintf(stderr, "mailbox: %s\n", messages.error().full().c_str());
    } else {
        model.messages = std::move(*messages);
    }
    std::optional<MessageLabels> labels;
    // Labels are optional: when this read fails, the messages are still listed, each with an empty
    // label list.
    if (input.with_labels && !model.messages.empty()) {
        if (auto read = input.store.labels_for_messages(model.messages, false)) labels = std::move(*read);
    }
    // Each pass adds exactly one entry to previews, labels and ids, even for a message without
    // labels. The label lookups rely on the same index meaning the same message.
    for (const MailMessage& message : model.messages) {
        model.previews.push_back(std::make_shared<const std::string>(preview_text(message.snippet)));
        auto found = labels ? labels->find(message.id) : MessageLabels::const_iterator{};
        model.labels.push_back(labels && found != labels->end() ? found->second : std::vector<std::string>{});
        model.ids.push_back(message.id);
    }
    model.drafts = listed_drafts(input);
    std::size_t d = 0, m = 0;
    // Merges drafts and messages into one list, which comes out newest first as long as both sides
    // are. Drafts at 50 and 20 with messages at 40 and 20 give draft 50, message 40, draft 20,
    // message 20: a tie goes to the draft.
    while (d < model.drafts.size() || m < model.messages.size()) {
        const bool draft_first = d < model.drafts.size() &&
                                 (m == model.messages.size() || model.drafts[d].createdAt >= model.messages[m].date);
        if (draft_first) model.rows.push_back({MailboxRow::Kind::Draft, d++});
        else model.rows.push_back({MailboxRow::Kind::Message, m++});
    }
    return model;
}

// The result points into the shell's snapshot, so refresh_list_query copies the filter before a
// job uses it.
const SavedFilter* shown_saved_filter(const Shell& shell, const ListSource& source) {
    if (source.kind != ListSource::Kind::Filter) return nullptr;
    for (const SavedFilter& filter : shell.snapshot().saved_filters)
        if (filter.id == source.text) return &filter;
    return nullptr;
}

ListQueryKey list_query_key(const Shell& shell, const MailboxState& mailbox, const ListSource& source) {
    ListQueryKey key;
    key.source = source;
    // Revision and awaiting days are part of the key so that new data or a changed preference
    // leads to a new read, though the view is the same.
    key.revision = shell.snapshot_revision();
    key.awaiting_days = shell.user_preferences().awaiting_reply_days;
    if (const SavedFilter* saved = shown_saved_filter(shell, source)) {
        key.criteria = saved->filter;
        key.accounts = std::set<std::string>(saved->accounts.begin(), saved->accounts.end());
        key.saved_folder = saved->folder;
    } else {
        key.criteria = mailbox.filter;
        key.accounts = mailbox.filter_accounts;
    }
    return key;
}

void refresh_list_query(MailboxState& mailbox, Shell& shell, const ListSource& source) {
    MailboxState& state = mailbox;
    ListQueryKey key = list_query_key(shell, mailbox, source);
    if (state.last_query_key && *state.last_query_key == key) return;
    // Must be worked out before last_query_key is overwritten on the next line. The same view with
    // newer data keeps its scroll position; another view starts at the top.
    const bool keep_scroll = state.last_query_key && state.last_query_key->same_view(key);
    state.last_query_key = key;
    // The job gets copies of the key and drafts, so it does not read the mailbox state while the
    // UI changes it.
    ListQueryInput input{key, listed_draft_rows(shell.snapshot()), std::nullopt, shell.archive(),
                         !shell.snapshot().labels.empty()};
    if (const SavedFilter* saved = shown_saved_filter(shell, source)) input.saved_filter = *saved;
    if (shell.demo_mode()) {
        apply_list_model(mailbox, shell, run_list_query(input), keep_scroll);
        return;
    }
    // Another view empties the list at once, so the old rows do not stand under the new title. A
    // refresh of the same view keeps its rows until the answer arrives.
    if (!keep_scroll) apply_list_model(mailbox, shell, MailboxListModel{}, false);
    state.pending_query_key = key;
    // The completion holds the mailbox by reference, so the mailbox must still exist when it runs.
    shell.spawn_work<MailboxListModel>([input = std::move(input)] { return run_list_query(input); },
                                       [&mailbox, key, keep_scroll](Shell& s, MailboxListModel model) {
                                           finish_list_query(mailbox, s, std::move(model), key, keep_scroll);
                                       });
}

void finish_list_query(MailboxState& mailbox, Shell& shell, MailboxListModel model, const ListQueryKey& key,
                       bool keep_scroll) {
    MailboxState& state = mailbox;
    // If list A is being read and the user opens B, the pending key becomes B. A's answer then
    // fails this test and is dropped, and B's is still awaited. An answer read at an older
    // snapshot revision is dropped too.
    if (!state.pending_query_key || !(*state.pending_query_key == key) || shell.snapshot_revision() != key.revision)
        return;
    state.pending_query_key.reset();
    apply_list_model(mailbox, shell, std::move(model), keep_scroll);
    shell.redraw();
}

void apply_list_model(MailboxState& mailbox, const Shell& shell, MailboxListModel model, bool keep_scroll) {
    MailboxState& state = mailbox;
    // Hidden messages go first, so the ids used below to prune the selection no longer contain
    // them.
    drop_messages_from_model(model, shell.hidden_message_ids());
    if (!keep_scroll) state.list_view.set_offset(QPointF(0, 0));
    retain_listed_selection(state.selection, model.ids);
    // A new model replaces the old one and neither is edited, so a holder of the previous pointer
    // keeps a consistent list.
    state.list_model = std::make_shared<const MailboxListModel>(std::move(model));
}

void reveal_pending_message(MailboxState& mailbox) {
    MailboxState& state = mailbox;
    if (!state.reveal_message_id) return;
    const std::vector<std::string>& ids = state.list_model->ids;
    // The request stays set while the message is not listed, so a later call can still fulfil it.
    if (std::find(ids.begin(), ids.end(), *state.reveal_message_id) == ids.end()) return;
    const std::string id = *std::exchange(state.reveal_message_id, std::nullopt);
    select_only(state.selection, id);
    // Scrolling needs the row, not the index in ids, because drafts take rows as well: with two
    // drafts above it, the message at index 3 is in row 5.
    for (std::size_t row = 0; row < state.list_model->rows.size(); ++row) {
        const MailboxRow& entry = state.list_model->rows[row];
        if (entry.kind == MailboxRow::Kind::Message && ids[entry.index] == id) {
            state.list_view.scroll_to_item(row);
            break;
        }
    }
}

}  // namespace quillery
