#include "mailbox/filter_criteria.h"

#include "app/mail_app.h"
#include "core/uuid.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "qui/window.h"

#include <algorithm>

namespace quillery {

namespace {

SavedFilter* saved_filter_by_id(MailApp& app, const std::string& id) {
    for (SavedFilter& filter : app.saved_filters)
        if (filter.id == id) return &filter;
    return nullptr;
}

// One criteria edit: applied to a copy, kept and announced only when it changed something.
void edit_criteria(MailApp& app, const std::function<void(MessageFilter&)>& change) {
    if (auto id = editable_filter_id(app)) {
        SavedFilter* entry = saved_filter_by_id(app, *id);
        if (!entry) return;
        SavedFilter copy = *entry;
        change(copy.filter);
        if (copy == *entry) return;
        *entry = std::move(copy);
        persist_saved_filters(app);
        return;
    }
    MessageFilter copy = app.mailbox.filter;
    change(copy);
    if (copy == app.mailbox.filter) return;
    app.mailbox.filter = std::move(copy);
    app.notify();
}

void edit_accounts(MailApp& app, const std::function<void(std::set<std::string>&)>& change) {
    if (auto id = editable_filter_id(app)) {
        SavedFilter* entry = saved_filter_by_id(app, *id);
        if (!entry) return;
        SavedFilter copy = *entry;
        std::set<std::string> accounts(copy.accounts.begin(), copy.accounts.end());
        change(accounts);
        copy.accounts.assign(accounts.begin(), accounts.end());
        if (copy == *entry) return;
        *entry = std::move(copy);
        persist_saved_filters(app);
        return;
    }
    change(app.mailbox.filter_accounts);
    app.notify();
}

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

void set_input_if_different(const qui::Entity<TextInput>& input, const std::string& text) {
    if (input->text() != text) input->set_input_text(text);
}

}  // namespace

std::string_view filter_criterion_name(FilterCriterion criterion) {
    static constexpr std::array<std::string_view, 10> kNames{"From",   "To",   "Subject", "Words",      "Without",
                                                             "Period", "Read", "Flagged", "Unanswered", "Label"};
    return kNames[static_cast<std::size_t>(criterion)];
}

std::optional<std::string> editable_filter_id(const MailApp& app) {
    if (app.section.kind == Section::Kind::Filter && app.search_text().empty()) return app.section.id;
    return std::nullopt;
}

void filter_field_changed(MailApp& app, FilterField field, const std::string& text) {
    if (field != FilterField::Name) {
        edit_criteria(app, [&](MessageFilter& f) { *text_of(f, field) = text; });
        return;
    }
    const auto id = editable_filter_id(app);
    SavedFilter* entry = id ? saved_filter_by_id(app, *id) : nullptr;
    if (!entry || entry->name == text) return;
    entry->name = text;
    persist_saved_filters(app);
}

void toggle_filter_flagged(MailApp& app) { edit_criteria(app, [](MessageFilter& f) { f.flagged = !f.flagged; }); }
void toggle_filter_attachments(MailApp& app) { edit_criteria(app, [](MessageFilter& f) { f.attachments = !f.attachments; }); }
void toggle_filter_unanswered(MailApp& app) { edit_criteria(app, [](MessageFilter& f) { f.unanswered = !f.unanswered; }); }
void toggle_filter_unread(MailApp& app) {
    edit_criteria(app, [](MessageFilter& f) {
        f.read = f.read == FilterReadState::unread ? FilterReadState::any : FilterReadState::unread;
    });
}
void set_filter_read(MailApp& app, FilterReadState read) { edit_criteria(app, [read](MessageFilter& f) { f.read = read; }); }
void set_filter_period(MailApp& app, FilterPeriod period) {
    edit_criteria(app, [period](MessageFilter& f) { f.period = period; });
}
void set_filter_label(MailApp& app, const std::string& label_id) {
    edit_criteria(app, [&](MessageFilter& f) { f.label = label_id; });
}
void clear_filter_label(MailApp& app) { edit_criteria(app, [](MessageFilter& f) { f.label.reset(); }); }

void set_filter_folder(MailApp& app, std::optional<FolderRole> folder) {
    const auto id = editable_filter_id(app);
    SavedFilter* entry = id ? saved_filter_by_id(app, *id) : nullptr;
    if (!entry || entry->folder == folder) return;
    entry->folder = folder;
    persist_saved_filters(app);
}

void toggle_filter_account(MailApp& app, const std::string& account_id) {
    edit_accounts(app, [&](std::set<std::string>& accounts) {
        if (!accounts.erase(account_id)) accounts.insert(account_id);
    });
}

void clear_filter_accounts(MailApp& app) {
    edit_accounts(app, [](std::set<std::string>& accounts) { accounts.clear(); });
}

void remove_filter_criterion(MailApp& app, FilterCriterion criterion) {
    edit_criteria(app, [criterion](MessageFilter& f) {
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

void remove_filter_chip(MailApp& app, FilterCriterion criterion) {
    remove_filter_criterion(app, criterion);
    app.mailbox.editor_filter_id = EditorTarget{};
    sync_filter_editor(app);
}

void reset_filter_criteria(MailApp& app) {
    edit_criteria(app, [](MessageFilter& f) { f = MessageFilter{}; });
    clear_filter_accounts(app);
    app.mailbox.editor_filter_id = EditorTarget{};
    sync_filter_editor(app);
}

void sync_filter_editor(MailApp& app) {
    MailboxState& state = app.mailbox;
    const std::optional<std::string> target = editable_filter_id(app);
    if (state.editor_filter_id.synchronised && state.editor_filter_id.filter_id == target) return;
    state.editor_filter_id = EditorTarget{true, target};
    const SavedFilter* saved = target ? saved_filter_by_id(app, *target) : nullptr;
    MessageFilter source = saved ? saved->filter : state.filter;
    const std::array<std::string, kFilterFieldCount> texts{saved ? saved->name : std::string(), source.from, source.to,
                                                           source.subject, source.words, source.without};
    for (std::size_t i = 0; i < kFilterFieldCount; ++i) set_input_if_different(state.filter_inputs[i], texts[i]);
}

void persist_saved_filters(MailApp& app) {
    if (app.saved_filters_unreadable) {
        // The stored list could not be read: writing now would replace it with this one.
        app.show_toast(tr("I filtri salvati non si leggono: non li sovrascrivo."), ToastKind::Error);
    } else if (auto saved = app.store.save_saved_filters(app.saved_filters); !saved) {
        show_filter_save_failure(app, saved.error());
    }
    app.notify();
}

void show_filter_save_failure(MailApp& app, const Error& error) {
    app.show_toast(tr("Salvataggio del filtro non riuscito") + ": " + tr_error(error), ToastKind::Error);
}

SavedFilter new_saved_filter(const std::string& name, const MessageFilter& filter) {
    SavedFilter out;
    out.id = new_uuid();
    out.name = name;
    out.filter = filter;
    return out;
}

void open_filter_editor(MailApp& app) {
    app.mailbox.filter_editor_open = true;
    sync_filter_editor(app);
    app.notify();
}

void toggle_filter_editor(MailApp& app) {
    app.mailbox.filter_editor_open = !app.mailbox.filter_editor_open;
    sync_filter_editor(app);
    app.notify();
}

void on_filter_field_event(MailApp& app, FilterField field, InputEvent event) {
    switch (event) {
        case InputEvent::Changed:
            filter_field_changed(app, field, app.mailbox.filter_inputs[static_cast<std::size_t>(field)]->input_text());
            break;
        case InputEvent::Submit:
            app.mailbox.filter_editor_open = false;
            app.notify();
            break;
        // Escape goes on to the list's CloseOverlay, which closes the editor (and only it).
        default: break;
    }
}

void open_new_filter_editor(MailApp& app) {
    app.mailbox.filter_editor_open = true;
    const auto& name = app.mailbox.filter_inputs[static_cast<std::size_t>(FilterField::Name)];
    if (app.window) app.window->focus(name->focus_handle);
    name->select_all();
    app.notify();
}

void show_demo_filter(MailApp& app, bool saved) {
    MessageFilter sample;
    sample.from = "bellandi, neri";
    sample.period = FilterPeriod::month;
    if (saved) {
        app.add_saved_filter(new_saved_filter(tr("Clienti"), sample));
        app.mailbox.filter_editor_open = false;
        app.notify();
        return;
    }
    app.mailbox.filter = sample;
    app.mailbox.filter_editor_open = true;
    app.mailbox.editor_filter_id = EditorTarget{};
    sync_filter_editor(app);
    app.notify();
}

}  // namespace quillery
