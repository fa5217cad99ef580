// Moving between sections and opening the modal sheets.
#include "app/mail_app.h"

#include "i18n/translator.h"
#include "labels/label_editor.h"
#include "palette/palette.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/mailbox_commands.h"
#include "qui/window.h"

#include <array>

namespace quillery {

namespace {

// The colours offered to new accounts, in turn.
constexpr std::array<const char*, 6> kPaletteColours{"#4C6FFF", "#34A181", "#B15CF0", "#F2994A", "#E5484D", "#0EA5B7"};

void focus_input(MailApp& app, const TextInputHandle& input) {
    if (app.window) app.window->focus(input->focus_handle);
}

void prepare_account_sheet(MailApp& app, const SheetKind& kind) {
    AccountForm& form = app.account_form;
    if (kind.kind == SheetKind::Kind::AddAccount) {
        for (auto* input : {&form.provider_search, &form.address, &form.password, &form.sender_name, &form.app_name,
                            &form.icon_domain, &form.user_name, &form.imap_host, &form.imap_port, &form.smtp_host,
                            &form.smtp_port})
            (*input)->set_input_text("");
        form.provider.reset();
        form.add_error.reset();
        form.verifying = false;
        form.color = kPaletteColours[app.accounts.size() % kPaletteColours.size()];
        focus_input(app, form.provider_search);
        return;
    }
    const Account* account = nullptr;
    for (const Account& a : app.accounts)
        if (kind.id && a.id == *kind.id) account = &a;
    if (!account) return;
    if (kind.kind == SheetKind::Kind::EditAccount) {
        form.edit_app_name->set_input_text(account->displayName);
        form.edit_sender_name->set_input_text(account->senderName);
        form.edit_icon_domain->set_input_text(account->iconDomain.value_or(""));
        form.edit_password->set_input_text("");
        form.edit_error.reset();
        form.saving = false;
        return;
    }
    const AccountSignature signature = account_signature(*account);
    SignatureEditor& editor = app.signature_editor;
    editor.kind = signature.kind;
    editor.text_body->set_input_text(signature.text);
    editor.html_body->set_input_text(signature.html);
    const SignatureFields& fields = signature.fields;
    editor.full_name->set_input_text(fields.fullName);
    editor.role->set_input_text(fields.role);
    editor.company->set_input_text(fields.company);
    editor.phone->set_input_text(fields.phone);
    editor.mobile->set_input_text(fields.mobile);
    editor.email->set_input_text(fields.email);
    editor.website->set_input_text(fields.website);
    editor.address->set_input_text(fields.address);
    editor.logo_url->set_input_text(fields.logoURL);
    editor.note->set_input_text(fields.note);
    editor.error.reset();
    editor.saving = false;
}

void prepare_task_sheet(MailApp& app, const SheetKind& kind) {
    TaskEditor& editor = app.task_editor;
    std::optional<TaskItem> source;
    if (kind.kind == SheetKind::Kind::TaskDetail) {
        for (const TaskItem& task : app.tasks)
            if (kind.id && task.id == *kind.id) source = task;
    } else {
        source = std::exchange(editor.pending_new_task, std::nullopt);
    }
    editor.task_id = kind.kind == SheetKind::Kind::TaskDetail ? kind.id : std::nullopt;
    editor.title->set_input_text(source ? source->title : "");
    editor.notes->set_input_text(source ? source->notes : "");
    editor.custom_label->set_input_text("");
}

}  // namespace

void MailApp::navigate(Section target) {
    if (target.kind != Section::Kind::Settings) {
        return_section = target;
        if (!search_input->text().empty()) search_input->set_input_text("");
    }
    if (target == section) {
        notify();
        return;
    }
    section = std::move(target);
    reset_mailbox_state(mailbox);
    sync_filter_editor(*this);
    notify();
}

void MailApp::leave_settings() { navigate(Section(return_section)); }

void MailApp::open_sheet(SheetKind kind) {
    switch (kind.kind) {
        case SheetKind::Kind::AddAccount:
        case SheetKind::Kind::EditAccount:
        case SheetKind::Kind::Signature: prepare_account_sheet(*this, kind); break;
        case SheetKind::Kind::TaskDetail:
        case SheetKind::Kind::NewTask: prepare_task_sheet(*this, kind); break;
        case SheetKind::Kind::Label: prepare_label_sheet(*this, kind.id); break;
        default: break;
    }
    sheet = std::move(kind);
    notify();
}

void MailApp::close_sheet() {
    sheet.reset();
    notify();
}

void MailApp::close_overlay(qui::Window* target) {
    if (palette.open) {
        close_palette(*this);
    } else if (sheet) {
        sheet.reset();
    } else if (section.kind == Section::Kind::Settings) {
        leave_settings();
    } else if (close_mailbox_overlay(*this)) {
    } else if (target) {
        target->blur();
    }
    notify();
}

}  // namespace quillery
