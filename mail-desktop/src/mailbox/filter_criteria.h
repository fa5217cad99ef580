// The operations behind every control of the filter interface: each changes
// the edited criteria (the shown saved filter, stored at once, or the list's
// own criteria) and redraws the shell only when something really changed.
#pragma once

#include "input/text_input.h"
#include "mailbox/mailbox_state.h"

#include <optional>
#include <string>

namespace quillery {

class Shell;

// The removable criteria of the filter chips.
enum class FilterCriterion : std::uint8_t { From, To, Subject, Words, Without, Period, Read, Flagged, Unanswered, Label };
std::string_view filter_criterion_name(FilterCriterion criterion);

// The saved filter edits go to: the shown one while no search text is typed.
std::optional<std::string> editable_filter_id(const Shell& shell);

void filter_field_changed(MailboxState& mailbox, Shell& shell, FilterField field, const std::string& text);
void toggle_filter_flagged(MailboxState& mailbox, Shell& shell);
void toggle_filter_attachments(MailboxState& mailbox, Shell& shell);
void toggle_filter_unanswered(MailboxState& mailbox, Shell& shell);
void toggle_filter_unread(MailboxState& mailbox, Shell& shell);
void set_filter_read(MailboxState& mailbox, Shell& shell, FilterReadState read);
void set_filter_period(MailboxState& mailbox, Shell& shell, FilterPeriod period);
void set_filter_label(MailboxState& mailbox, Shell& shell, const std::string& label_id);
void clear_filter_label(MailboxState& mailbox, Shell& shell);
void set_filter_folder(MailboxState& mailbox, Shell& shell, std::optional<FolderRole> folder);
void toggle_filter_account(MailboxState& mailbox, Shell& shell, const std::string& account_id);
void clear_filter_accounts(MailboxState& mailbox, Shell& shell);
void remove_filter_criterion(MailboxState& mailbox, Shell& shell, FilterCriterion criterion);
// Removes one chip's criterion and refills the editor inputs.
void remove_filter_chip(MailboxState& mailbox, Shell& shell, FilterCriterion criterion);
void reset_filter_criteria(MailboxState& mailbox, Shell& shell);
void sync_filter_editor(MailboxState& mailbox, Shell& shell);
void persist_saved_filters(Shell& shell);
// The error toast of a saved-filter list that could not be stored.
void show_filter_save_failure(Shell& shell, const Error& error);
SavedFilter new_saved_filter(const std::string& name, const MessageFilter& filter);
void open_filter_editor(MailboxState& mailbox, Shell& shell);
void toggle_filter_editor(MailboxState& mailbox, Shell& shell);
void on_filter_field_event(MailboxState& mailbox, Shell& shell, FilterField field, InputEvent event);
// Demo start: a sample filter in the editor, or saved as "Clienti".
void show_demo_filter(MailboxState& mailbox, Shell& shell, bool saved);
// After a new saved filter is shown: the editor open with its name selected.
void open_new_filter_editor(MailboxState& mailbox, Shell& shell);

}  // namespace quillery
