#include "app/view_states.h"

#include <algorithm>

namespace quillery {

namespace {

std::optional<std::size_t> position_of(const std::vector<MailMessage>& list, const std::optional<std::string>& id) {
    if (!id) return std::nullopt;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == *id) return i;
    return std::nullopt;
}

bool contains(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

MailboxState new_mailbox_state() { return {}; }

void reset_mailbox_state(MailboxState& state) {
    state.selected.clear();
    state.focused_id.reset();
    state.anchor_id.reset();
    state.filter_editor = FilterEditor{};
    state.message_menu.reset();
}

void sync_filter_editor(MailboxState& state, const Section& section, bool searching,
                        const std::vector<SavedFilter>& filters) {
    if (section.kind != Section::Kind::Filter || searching) return;
    if (state.filter_editor.saved_filter_id == section.id) return;
    for (const SavedFilter& filter : filters) {
        if (filter.id != section.id) continue;
        state.filter_editor.criteria = filter.filter;
        state.filter_editor.saved_filter_id = filter.id;
        return;
    }
}

void forget_selected_messages(MailboxState& state, const std::vector<std::string>& ids) {
    std::erase_if(state.selected, [&](const std::string& id) { return contains(ids, id); });
    if (state.focused_id && contains(ids, *state.focused_id)) state.focused_id.reset();
    if (state.anchor_id && contains(ids, *state.anchor_id)) state.anchor_id.reset();
}

void remove_messages_from_list(MailboxState& state, const std::unordered_set<std::string>& hidden) {
    std::erase_if(state.shown, [&](const MailMessage& m) { return hidden.contains(m.id); });
    std::vector<std::string> gone;
    for (const std::string& id : state.selected)
        if (hidden.contains(id)) gone.push_back(id);
    if (state.focused_id && hidden.contains(*state.focused_id)) gone.push_back(*state.focused_id);
    if (state.anchor_id && hidden.contains(*state.anchor_id)) gone.push_back(*state.anchor_id);
    forget_selected_messages(state, gone);
}

void step_selection(MailboxState& state, int step, bool extend) {
    if (state.shown.empty()) return;
    const auto last = static_cast<long>(state.shown.size()) - 1;
    long target = 0;
    if (auto at = position_of(state.shown, state.focused_id)) {
        target = std::clamp(static_cast<long>(*at) + step, 0L, last);
    } else {
        target = step > 0 ? std::min<long>(step - 1, last) : std::max<long>(last + 1 + step, 0);
    }
    const std::string& id = state.shown[static_cast<std::size_t>(target)].id;
    state.focused_id = id;
    if (!extend || !position_of(state.shown, state.anchor_id)) {
        state.selected = {id};
        state.anchor_id = id;
        return;
    }
    const auto anchor = static_cast<long>(*position_of(state.shown, state.anchor_id));
    state.selected.clear();
    for (long i = std::min(anchor, target); i <= std::max(anchor, target); ++i)
        state.selected.push_back(state.shown[static_cast<std::size_t>(i)].id);
}

void select_all_messages(MailboxState& state) {
    state.selected.clear();
    for (const MailMessage& m : state.shown) state.selected.push_back(m.id);
}

std::vector<std::string> selected_message_ids(const MailboxState& state) {
    std::vector<std::string> out;
    for (const MailMessage& m : state.shown)
        if (contains(state.selected, m.id)) out.push_back(m.id);
    return out;
}

void select_first_messages(MailboxState& state, std::size_t count) {
    state.selected.clear();
    for (std::size_t i = 0; i < state.shown.size() && i < count; ++i) state.selected.push_back(state.shown[i].id);
    if (!state.selected.empty()) {
        state.anchor_id = state.selected.front();
        state.focused_id = state.selected.back();
    }
}

void set_listed_messages_flag(MailboxState& state, const std::vector<std::string>& ids, FlagColumn kind, bool value) {
    for (MailMessage& m : state.shown) {
        if (!contains(ids, m.id)) continue;
        (kind == FlagColumn::seen ? m.isSeen : m.isFlagged) = value;
    }
}

void forget_reader_messages(ReaderState& reader, const std::vector<std::string>& ids) {
    if (!reader.open_message_id || !contains(ids, *reader.open_message_id)) return;
    reader.inline_images.erase(*reader.open_message_id);
    reader.open_message_id.reset();
    reader.loading_body_id.reset();
    reader.downloading_attachment.reset();
    ++reader.generation;
}

void set_outbox_items(OutboxState& outbox, std::vector<OutboxItem> items) {
    outbox.items = std::move(items);
    if (!outbox.undo_send) return;
    const auto it = std::find_if(outbox.items.begin(), outbox.items.end(),
                                 [&](const OutboxItem& item) { return item.id == outbox.undo_send->item_id; });
    if (it == outbox.items.end() || it->status != OutboxStatus::queued) outbox.undo_send.reset();
}

void stop_inbox_watch(InboxWatchState& state, const std::string& account_id) {
    auto it = state.watchers.find(account_id);
    if (it == state.watchers.end()) return;
    if (it->second.stop) it->second.stop->store(true);
    state.watchers.erase(it);
    state.syncing.erase(account_id);
    state.sync_again.erase(account_id);
}

}  // namespace quillery
