// Moving between sections and opening the modal sheets.
#include "app/mail_app.h"

#include "accounts/account_form.h"
#include "i18n/translator.h"
#include "labels/label_editor.h"
#include "palette/palette.h"
#include "tasks/task_editor.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/mailbox_commands.h"
#include "qui/window.h"

namespace quillery {

// Settings counts as a detour: it changes neither return_section nor the search text, so leaving
// it restores both. Any other target is remembered and clears the search.
void MailApp::navigate(Section target) {
    if (target.kind != Section::Kind::Settings) {
        return_section = target;
        if (!search_input->text().empty()) search_input->set_input_text("");
    }
    // Choosing the current section again keeps the mailbox state and only redraws, for the search
    // that may just have been cleared.
    if (target == section) {
        notify();
        return;
    }
    section = std::move(target);
    reset_mailbox_state(mailbox);
    sync_filter_editor(mailbox, *this);
    notify();
}

void MailApp::leave_settings() { navigate(Section(return_section)); }

// The form behind the sheet is prepared first, while kind is still whole; the move into sheet
// comes after.
void MailApp::open_sheet(SheetKind kind) {
    switch (kind.kind) {
        case SheetKind::Kind::AddAccount:
        case SheetKind::Kind::EditAccount:
        case SheetKind::Kind::Signature: quillery::prepare_account_sheet(account_form, *this, kind); break;
        case SheetKind::Kind::TaskDetail:
        case SheetKind::Kind::NewTask: prepare_task_sheet(*this, task_editor, kind); break;
        case SheetKind::Kind::Label: prepare_label_sheet(label_editor, *this, kind.id); break;
        default: break;
    }
    sheet = std::move(kind);
    notify();
}

void MailApp::close_sheet() {
    sheet.reset();
    clear_form_passwords(account_form);
    notify();
}

// Closes one layer per call, topmost first: palette, sheet, Settings, then the mailbox's own
// overlay, which closes inside its condition. Only when none was open does the window lose its
// input focus.
void MailApp::close_overlay(qui::Window* target) {
    if (palette.open) {
        close_palette(palette, *this);
    } else if (sheet) {
        sheet.reset();
        clear_form_passwords(account_form);
    } else if (section.kind == Section::Kind::Settings) {
        leave_settings();
    } else if (close_mailbox_overlay(mailbox, *this)) {
    } else if (target) {
        target->blur();
    }
    notify();
}

}  // namespace quillery
