#include "mailbox/mailbox_state.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "mailbox/filter_editor.h"
#include "text/html_text.h"
#include "text/plain_text.h"

#include <algorithm>

namespace quillery {

namespace {

std::optional<std::size_t> position_in(const std::vector<std::string>& ids, const std::string& id) {
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return std::nullopt;
    return static_cast<std::size_t>(it - ids.begin());
}

// Copy-on-write: the model is copied while a frame or a job still holds it.
MailboxListModel& unique_model(MailboxState& state) {
    if (state.list_model.use_count() > 1) state.list_model = std::make_shared<MailboxListModel>(*state.list_model);
    return const_cast<MailboxListModel&>(*state.list_model);
}

void scroll_to_message(MailboxState& state, const std::string& id) {
    const MailboxListModel& model = *state.list_model;
    for (std::size_t row = 0; row < model.rows.size(); ++row) {
        const MailboxRow& entry = model.rows[row];
        if (entry.kind == MailboxRow::Kind::Message && model.ids[entry.index] == id) {
            state.list_view.scroll_to_item(row);
            return;
        }
    }
}

}  // namespace

const MailMessage* MailboxListModel::find(const std::string& id) const {
    for (const MailMessage& message : messages)
        if (message.id == id) return &message;
    return nullptr;
}

MailboxState new_mailbox_state() {
    MailboxState state;
    for (std::size_t i = 0; i < kFilterFieldCount; ++i)
        state.filter_inputs[i] = new_filter_field_input(static_cast<FilterField>(i));
    return state;
}

void clear_list_context(MailboxState& state) {
    clear_selection(state.selection);
    state.filter_accounts.clear();
    state.message_menu.reset();
}

void reset_mailbox_state(MailboxState& state) {
    clear_list_context(state);
    state.filter = MessageFilter{};
    state.filter_editor_open = false;
    state.editor_filter_id = EditorTarget{};
}

void drop_messages_from_model(MailboxListModel& model, const std::unordered_set<std::string>& ids) {
    if (ids.empty()) return;
    std::vector<std::int64_t> new_index(model.messages.size(), -1);
    MailboxListModel kept;
    kept.drafts = std::move(model.drafts);
    for (std::size_t i = 0; i < model.messages.size(); ++i) {
        if (ids.contains(model.messages[i].id)) continue;
        new_index[i] = static_cast<std::int64_t>(kept.messages.size());
        kept.messages.push_back(std::move(model.messages[i]));
        kept.previews.push_back(std::move(model.previews[i]));
        kept.labels.push_back(std::move(model.labels[i]));
        kept.ids.push_back(std::move(model.ids[i]));
    }
    for (const MailboxRow& row : model.rows) {
        if (row.kind == MailboxRow::Kind::Draft) {
            kept.rows.push_back(row);
        } else if (new_index[row.index] >= 0) {
            kept.rows.push_back({MailboxRow::Kind::Message, static_cast<std::uint64_t>(new_index[row.index])});
        }
    }
    model = std::move(kept);
}

void remove_messages_from_list(MailboxState& state, const std::unordered_set<std::string>& ids) {
    drop_messages_from_model(unique_model(state), ids);
    retain_listed_selection(state.selection, state.list_model->ids);
}

void set_listed_messages_flag(MailboxState& state, const std::vector<std::string>& ids, FlagColumn kind, bool value) {
    MailboxListModel& model = unique_model(state);
    for (MailMessage& message : model.messages) {
        if (std::find(ids.begin(), ids.end(), message.id) == ids.end()) continue;
        (kind == FlagColumn::seen ? message.isSeen : message.isFlagged) = value;
    }
}

std::string preview_text(std::string_view text) {
    const std::string plain = looks_like_html(text) ? snippet(html_to_text(text), 160) : std::string(text);
    std::string out;
    bool pending_space = false;
    for (std::size_t at = 0; at < plain.size();) {
        const Utf8Char c = utf8_char_at(plain, at);
        const std::string_view bytes(plain.data() + at, c.size);
        at += c.size;
        if (unicode::is_white_space(c.value)) {
            pending_space = !out.empty();
            continue;
        }
        if (pending_space) out.push_back(' ');
        pending_space = false;
        out.append(bytes);
    }
    return out;
}

void select_only(MessageSelection& selection, const std::string& id) {
    selection.selected_ids = {id};
    selection.anchor_id = id;
    selection.focused_id = id;
    selection.multi_select = false;
}

void toggle_selected(MessageSelection& selection, const std::string& id) {
    if (!selection.multi_select && selection.selected_ids.size() == 1 && selection.selected_ids.contains(id)) {
        selection.multi_select = true;
        return;
    }
    selection.multi_select = true;
    if (!selection.selected_ids.erase(id)) selection.selected_ids.insert(id);
    selection.anchor_id = id;
    selection.focused_id = id;
    if (selection.selected_ids.empty()) selection.multi_select = false;
}

void extend_selection_to(MessageSelection& selection, const std::string& id, const std::vector<std::string>& ids) {
    std::optional<std::string> base = selection.anchor_id;
    if (!base && !selection.selected_ids.empty()) base = *std::min_element(selection.selected_ids.begin(), selection.selected_ids.end());
    const auto a = base ? position_in(ids, *base) : std::nullopt;
    const auto b = position_in(ids, id);
    if (!a || !b) {
        select_only(selection, id);
        return;
    }
    selection.selected_ids = std::unordered_set<std::string>(ids.begin() + static_cast<std::ptrdiff_t>(std::min(*a, *b)),
                                                             ids.begin() + static_cast<std::ptrdiff_t>(std::max(*a, *b)) + 1);
    selection.anchor_id = base;
    selection.focused_id = id;
}

void retain_listed_selection(MessageSelection& selection, const std::vector<std::string>& ids) {
    const std::unordered_set<std::string> listed(ids.begin(), ids.end());
    std::erase_if(selection.selected_ids, [&](const std::string& id) { return !listed.contains(id); });
    if (selection.selected_ids.empty()) selection.multi_select = false;
}

void clear_selection(MessageSelection& selection) { selection = MessageSelection{}; }

void forget_selected_messages(MailboxState& state, const std::vector<std::string>& removed) {
    const std::unordered_set<std::string> gone(removed.begin(), removed.end());
    MessageSelection& selection = state.selection;
    if (std::none_of(selection.selected_ids.begin(), selection.selected_ids.end(),
                     [&](const std::string& id) { return gone.contains(id); }))
        return;
    const std::vector<std::string>& ids = state.list_model->ids;
    std::size_t p = 0;
    while (p < ids.size() && !gone.contains(ids[p])) ++p;
    for (std::size_t i = p; i < ids.size(); ++i) {
        if (!gone.contains(ids[i])) return select_only(selection, ids[i]);
    }
    for (std::size_t i = std::min(p, ids.size()); i-- > 0;) {
        if (!gone.contains(ids[i])) return select_only(selection, ids[i]);
    }
    clear_selection(selection);
}

void step_selection(MailboxState& state, int step, bool extend) {
    const std::vector<std::string>& ids = state.list_model->ids;
    const auto n = static_cast<long>(ids.size());
    if (n == 0) return;
    long start = step < 1 ? n : -1;
    if (state.selection.focused_id)
        if (auto at = position_in(ids, *state.selection.focused_id)) start = static_cast<long>(*at);
    const std::string target = ids[static_cast<std::size_t>(std::clamp(start + step, 0L, n - 1))];
    if (extend) extend_selection_to(state.selection, target, ids);
    else select_only(state.selection, target);
    scroll_to_message(state, target);
    state.message_menu.reset();
}

void select_first_messages(MailboxState& state, std::size_t count) {
    clear_selection(state.selection);
    const std::vector<std::string>& ids = state.list_model->ids;
    for (std::size_t i = 0; i < ids.size() && i < count; ++i) toggle_selected(state.selection, ids[i]);
}

void select_all_messages(MailboxState& state) {
    const std::vector<std::string>& ids = state.list_model->ids;
    state.selection.selected_ids = std::unordered_set<std::string>(ids.begin(), ids.end());
    if (ids.empty()) return;
    state.selection.anchor_id = ids.front();
    state.selection.focused_id = ids.back();
}

std::vector<std::string> selected_message_ids(const MailboxState& state) {
    const auto& selected = state.selection.selected_ids;
    if (selected.size() == 1) return {*selected.begin()};
    std::vector<std::string> out;
    if (selected.empty()) return out;
    for (const std::string& id : state.list_model->ids)
        if (selected.contains(id)) out.push_back(id);
    return out;
}

}  // namespace quillery
