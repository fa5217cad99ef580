/*
 * Applies the changes made in the filter interface to one of two targets: the saved filter being
 * shown, or the mailbox's own criteria when there is none or a search is typed. editable_filter_id
 * makes that choice, and the edit helpers work on a copy of a saved filter so that an unchanged
 * one is not stored again. Changes to saved filters go through persist_saved_filters, which also
 * redraws. Text inputs hold a second copy of the criteria. Code that changes criteria without
 * typing must therefore reset editor_filter_id before calling sync_filter_editor, or the inputs
 * keep their old text.
 */
#include "mailbox/filter_criteria.h"

#include "core/uuid.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "qui/window.h"
#include "shell/shell.h"

#include <algorithm>

namespace quillery {

namespace {

// Returns a pointer into the snapshot's own list, so edits through it change the live filter. Use
// it before anything adds or removes saved filters, as that can move the entries. An unknown id
// gives null.
SavedFilter* saved_filter_by_id(Shell& shell, const std::string& id) {
    for (SavedFilter& filter : shell.snapshot().saved_filters)
        if (filter.id == id) return &filter;
    return nullptr;
}

// One criteria edit: applied to a copy, kept and announced only when it changed something.
void edit_criteria(MailboxState& mailbox, Shell& shell, const std::function<void(MessageFilter&)>& change) {
    // While a saved filter is the target, mailbox.filter stays untouched, so the list's own
    // criteria are still there when the user leaves the filter.
    if (auto id = editable_filter_id(shell)) {
        SavedFilter* entry = saved_filter_by_id(shell, *id);
        // An id with no entry in the list drops the edit; it must not spill over into the
        // mailbox's own criteria.
        if (!entry) return;
        SavedFilter copy = *entry;
        change(copy.filter);
        if (copy == *entry) return;
        *entry = std::move(copy);
        persist_saved_filters(shell);
        return;
    }
    MessageFilter copy = mailbox.filter;
    change(copy);
    if (copy == mailbox.filter) return;
    mailbox.filter = std::move(copy);
    shell.redraw();
}

// Works on accounts as a set, whichever target holds them. For a saved filter the set is written
// back as a sorted sequence without duplicates: adding "c" to a stored "b", "a" gives "a", "b",
// "c".
void edit_accounts(MailboxState& mailbox, Shell& shell, const std::function<void(std::set<std::string>&)>& change) {
    if (auto id = editable_filter_id(shell)) {
        SavedFilter* entry = saved_filter_by_id(shell, *id);
        if (!entry) return;
        SavedFilter copy = *entry;
        std::set<std::string> accounts(copy.accounts.begin(), copy.accounts.end());
        change(accounts);
        copy.accounts.assign(accounts.begin(), accounts.end());
        if (copy == *entry) return;
        *entry = std::move(copy);
        persist_saved_filters(shell);
        return;
    }
    change(mailbox.filter_accounts);
    shell.redraw();
}

// Maps a text field to its member in the criteria. Name gives null because it belongs to the saved
// filter and not to MessageFilter, so callers must handle it before dereferencing.
std::string* text_of(MessageFilter& filter, FilterField field) {
    switch (field) {
        case FilterField::From: return &filter.from;
        case FilterField::To: return &filter.to;
        case FilterField::Subject: return &filter.subject;
        case FilterField::Words: return &filter.words;
        case FilterField::Without: return &filter.without;
        case FilterField::Name: break;
    }
    return nullptr;
}

// An input that already shows the text is left alone, so a refill does not rewrite fields that
// need no change.
void set_input_if_different(const qui::Entity<TextInput>& input, const std::string& text) {
    if (input->text() != text) input->set_input_text(text);
}

}  // namespace

std::string_view filter_criterion_name(FilterCriterion criterion) {
    // The names stand in the order of the FilterCriterion enumerators, whose value is the index:
    // Label is 9 and gives the last entry. A new enumerator needs a name at the same position.
    static constexpr std::array<std::string_view, 10> kNames{"From",   "To",   "Subject", "Words",      "Without",
                                                             "Period", "Read", "Flagged", "Unanswered", "Label"};
    return kNames[static_cast<std::size_t>(criterion)];
}

// Typed search text turns editing away from the shown filter: edit_criteria and edit_accounts then
// change the mailbox's own criteria, while the name and folder edits do nothing.
std::optional<std::string> editable_filter_id(const Shell& shell) {
    const Section& section = shell.shown_section();
    if (section.kind == Section::Kind::Filter && shell.search_text().empty()) return section.id;
    return std::nullopt;
}

void filter_field_changed(MailboxState& mailbox, Shell& shell, FilterField field, const std::string& text) {
    if (field != FilterField::Name) {
        // Dereferencing text_of is valid here because Name, the field for which it gives null, has
        // been excluded above.
        edit_criteria(mailbox, shell, [&](MessageFilter& f) { *text_of(f, field) = text; });
        return;
    }
    const auto id = editable_filter_id(shell);
    SavedFilter* entry = id ? saved_filter_by_id(shell, *id) : nullptr;
    // A name has nowhere to go without a saved filter, so typing is then ignored. An equal name
    // returns early and spares a write to the archive.
    if (!entry || entry->name == text) return;
    entry->name = text;
    persist_saved_filters(shell);
}

void toggle_filter_flagged(MailboxState& mailbox, Shell& shell) {
    edit_criteria(mailbox, shell, [](MessageFilter& f) { f.flagged = !f.flagged; });
}
void toggle_filter_attachments(MailboxState& mailbox, Shell& shell) {
    edit_criteria(mailbox, shell, [](MessageFilter& f) { f.attachments = !f.attachments; });
}
void toggle_filter_unanswered(MailboxState& mailbox, Shell& shell) {
    edit_criteria(mailbox, shell, [](MessageFilter& f) { f.unanswered = !f.unanswered; });
}
// Switches between unread and no restriction. A filter set to read goes to unread first, and only
// the next call brings it to any.
void toggle_filter_unread(MailboxState& mailbox, Shell& shell) {
    edit_criteria(mailbox, shell, [](MessageFilter& f) {
        f.read = f.read == FilterReadState::unread ? FilterReadState::any : FilterReadState::unread;
    });
}
void set_filter_read(MailboxState& mailbox, Shell& shell, FilterReadState read) {
    edit_criteria(mailbox, shell, [read](MessageFilter& f) { f.read = read; });
}
void set_filter_period(MailboxState& mailbox, Shell& shell, FilterPeriod period) {
    edit_criteria(mailbox, shell, [period](MessageFilter& f) { f.period = period; });
}
void set_filter_label(MailboxState& mailbox, Shell& shell, const std::string& label_id) {
    edit_criteria(mailbox, shell, [&](MessageFilter& f) { f.label = label_id; });
}
void clear_filter_label(MailboxState& mailbox, Shell& shell) {
    edit_criteria(mailbox, shell, [](MessageFilter& f) { f.label.reset(); });
}

// The folder is a member of SavedFilter and not of MessageFilter, so this has no effect when no
// saved filter is being edited. An empty optional is stored like any other value.
void set_filter_folder(MailboxState&, Shell& shell, std::optional<FolderRole> folder) {
    const auto id = editable_filter_id(shell);
    SavedFilter* entry = id ? saved_filter_by_id(shell, *id) : nullptr;
    if (!entry || entry->folder == folder) return;
    entry->folder = folder;
    persist_saved_filters(shell);
}

void toggle_filter_account(MailboxState& mailbox, Shell& shell, const std::string& account_id) {
    edit_accounts(mailbox, shell, [&](std::set<std::string>& accounts) {
        // erase returns how many elements it removed, so 0 means that the account was not in the
        // set and has to be added.
        if (!accounts.erase(account_id)) accounts.insert(account_id);
    });
}

void clear_filter_accounts(MailboxState& mailbox, Shell& shell) {
    edit_accounts(mailbox, shell, [](std::set<std::string>& accounts) { accounts.clear(); });
}

// Puts one criterion back to its neutral value: empty text, any, false or no label. Accounts and
// attachments have no enumerator here and are cleared by their own functions.
void remove_filter_criterion(MailboxState& mailbox, Shell& shell, FilterCriterion criterion) {
    edit_criteria(mailbox, shell, [criterion](MessageFilter& f) {
        switch (criterion) {
            case FilterCriterion::From: f.from.clear(); break;
            case FilterCriterion::To: f.to.clear(); break;
            case FilterCriterion::Subject: f.subject.clear(); break;
            case FilterCriterion::Words: f.words.clear(); break;
            case FilterCriterion::Without: f.without.clear(); break;
            case FilterCriterion::Period: f.period = FilterPeriod::any; break;
            case FilterCriterion::Read: f.read = FilterReadState::any; break;
            case FilterCriterion::Flagged: f.flagged = false; break;
            case FilterCriterion::Unanswered: f.unanswered = false; break;
            case FilterCriterion::Label: f.label.reset(); break;
        }
    });
}

void remove_filter_chip(MailboxState& mailbox, Shell& shell, FilterCriterion criterion) {
    remove_filter_criterion(mailbox, shell, criterion);
    // The edit target is still the same filter, so sync_filter_editor would return early and leave
    // the removed text in its input. The fresh EditorTarget makes it refill.
    mailbox.editor_filter_id = EditorTarget{};
    sync_filter_editor(mailbox, shell);
}

void reset_filter_criteria(MailboxState& mailbox, Shell& shell) {
    // Replaces only the MessageFilter, so a saved filter keeps its name, folder and id. The
    // accounts lie outside it and need the second call; a saved filter that had both is stored
    // twice.
    edit_criteria(mailbox, shell, [](MessageFilter& f) { f = MessageFilter{}; });
    clear_filter_accounts(mailbox, shell);
    mailbox.editor_filter_id = EditorTarget{};
    sync_filter_editor(mailbox, shell);
}

void sync_filter_editor(MailboxState& mailbox, Shell& shell) {
    MailboxState& state = mailbox;
    const std::optional<std::string> target = editable_filter_id(shell);
    // Refills only when the target differs from the one last loaded. Typing needs no refill, since
    // the criteria were taken from the inputs. An empty target stands for the mailbox's own
    // criteria and is compared like an id.
    if (state.editor_filter_id.synchronised && state.editor_filter_id.filter_id == target) return;
    state.editor_filter_id = EditorTarget{true, target};
    const SavedFilter* saved = target ? saved_filter_by_id(shell, *target) : nullptr;
    // If the target id has no entry, the mailbox's criteria fill the inputs and the name is left
    // blank.
    MessageFilter source = saved ? saved->filter : state.filter;
    // The order must follow the numeric values of FilterField, because filter_inputs is indexed by
    // them elsewhere; a swapped entry would put one field's text into another's input.
    const std::array<std::string, kFilterFieldCount> texts{saved ? saved->name : std::string(), source.from, source.to,
                                                           source.subject, source.words, source.without};
    for (std::size_t i = 0; i < kFilterFieldCount; ++i) set_input_if_different(state.filter_inputs[i], texts[i]);
}

// Stores the whole list, not one entry. On failure a toast is shown and the edit stays in memory,
// so a later successful call stores it too.
void persist_saved_filters(Shell& shell) {
    if (shell.saved_filter_list_unreadable()) {
        // The stored list could not be read: writing now would replace it with this one.
        shell.show_toast(tr("I filtri salvati non si leggono: non li sovrascrivo."), ToastKind::Error);
    } else if (auto saved = shell.archive().save_saved_filters(shell.snapshot().saved_filters); !saved) {
        show_filter_save_failure(shell, saved.error());
    }
    // Redraws on failure as well, because the callers have already changed the list in memory.
    shell.redraw();
}

void show_filter_save_failure(Shell& shell, const Error& error) {
    shell.show_toast(tr("Salvataggio del filtro non riuscito") + ": " + tr_error(error), ToastKind::Error);
}

// Gives the filter a new id but neither adds it to the list nor stores it; that is left to the
// caller. Accounts and folder keep their defaults.
SavedFilter new_saved_filter(const std::string& name, const MessageFilter& filter) {
    SavedFilter out;
    out.id = new_uuid();
    out.name = name;
    out.filter = filter;
    return out;
}

void open_filter_editor(MailboxState& mailbox, Shell& shell) {
    mailbox.filter_editor_open = true;
    sync_filter_editor(mailbox, shell);
    shell.redraw();
}

void toggle_filter_editor(MailboxState& mailbox, Shell& shell) {
    mailbox.filter_editor_open = !mailbox.filter_editor_open;
    sync_filter_editor(mailbox, shell);
    shell.redraw();
}

void on_filter_field_event(MailboxState& mailbox, Shell& shell, FilterField field, InputEvent event) {
    switch (event) {
        case InputEvent::Changed:
            filter_field_changed(mailbox, shell, field,
                                 mailbox.filter_inputs[static_cast<std::size_t>(field)]->input_text());
            break;
        case InputEvent::Submit:
            // Submitting only closes the editor, since the Changed events have already applied the
            // text.
            mailbox.filter_editor_open = false;
            shell.redraw();
            break;
        // Escape goes on to the list's CloseOverlay, which closes the editor (and only it).
        default: break;
    }
}

// Does not fill the inputs itself: the name input must already hold the new filter's name for
// select_all to select it. Without a main window the focus step is skipped and the rest still
// runs.
void open_new_filter_editor(MailboxState& mailbox, Shell& shell) {
    mailbox.filter_editor_open = true;
    const auto& name = mailbox.filter_inputs[static_cast<std::size_t>(FilterField::Name)];
    if (qui::Window* window = shell.main_window()) window->focus(name->focus_handle);
    name->select_all();
    shell.redraw();
}

void show_demo_filter(MailboxState& mailbox, Shell& shell, bool saved) {
    MessageFilter sample;
    sample.from = "bellandi, neri";
    sample.period = FilterPeriod::month;
    if (saved) {
        shell.add_saved_filter(new_saved_filter(tr("Clienti"), sample));
        mailbox.filter_editor_open = false;
        shell.redraw();
        return;
    }
    mailbox.filter = sample;
    mailbox.filter_editor_open = true;
    // The criteria were set directly and not through the inputs, so the target is reset to make
    // the sync below load the sample.
    mailbox.editor_filter_id = EditorTarget{};
    sync_filter_editor(mailbox, shell);
    shell.redraw();
}

}  // namespace quillery
