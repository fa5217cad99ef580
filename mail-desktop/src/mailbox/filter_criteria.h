// The operations behind every control of the filter interface: each changes
// the edited criteria (the shown saved filter, stored at once, or the list's
// own criteria) and notifies MailApp only when something really changed.
#pragma once

#include "input/text_input.h"
#include "mailbox/mailbox_state.h"

#include <optional>
#include <string>

namespace quillery {

class MailApp;

// The removable criteria of the filter chips.
enum class FilterCriterion : std::uint8_t { From, To, Subject, Words, Without, Period, Read, Flagged, Unanswered, Label };
std::string_view filter_criterion_name(FilterCriterion criterion);

// The saved filter edits go to: the shown one while no search text is typed.
std::optional<std::string> editable_filter_id(const MailApp& app);

void filter_field_changed(MailApp& app, FilterField field, const std::string& text);
void toggle_filter_flagged(MailApp& app);
void toggle_filter_attachments(MailApp& app);
void toggle_filter_unanswered(MailApp& app);
void toggle_filter_unread(MailApp& app);
void set_filter_read(MailApp& app, FilterReadState read);
void set_filter_period(MailApp& app, FilterPeriod period);
void set_filter_label(MailApp& app, const std::string& label_id);
void clear_filter_label(MailApp& app);
void set_filter_folder(MailApp& app, std::optional<FolderRole> folder);
void toggle_filter_account(MailApp& app, const std::string& account_id);
void clear_filter_accounts(MailApp& app);
void remove_filter_criterion(MailApp& app, FilterCriterion criterion);
// Removes one chip's criterion and refills the editor inputs.
void remove_filter_chip(MailApp& app, FilterCriterion criterion);
void reset_filter_criteria(MailApp& app);
void sync_filter_editor(MailApp& app);
void persist_saved_filters(MailApp& app);
// The error toast of a saved-filter list that could not be stored.
void show_filter_save_failure(MailApp& app, const Error& error);
SavedFilter new_saved_filter(const std::string& name, const MessageFilter& filter);
void open_filter_editor(MailApp& app);
void toggle_filter_editor(MailApp& app);
void on_filter_field_event(MailApp& app, FilterField field, InputEvent event);
// Demo start: a sample filter in the editor, or saved as "Clienti".
void show_demo_filter(MailApp& app, bool saved);
// After a new saved filter is shown: the editor open with its name selected.
void open_new_filter_editor(MailApp& app);

}  // namespace quillery
