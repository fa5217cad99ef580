/*
 * Carries out the signature sheet's actions on the account form: each one changes the draft or its
 * inputs and then asks the shell to redraw. Most finish within the call. The file import does not:
 * it asks for a path, reads the file as spawned work and hands the result to
 * apply_imported_signature, which first checks that the sheet and its HTML text are still as they
 * were at the click.
 */
#include "signatures/signature_editor.h"

#include "accounts/account_signature.h"
#include "core/utf8.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "platform/open_dialog.h"
#include "private_file/capped_read.h"
#include "qui/clipboard.h"
#include "qui/window.h"
#include "shell/shell.h"

namespace quillery {

namespace {

// The account id has to match too, as the sheet may have been reopened for another account while a
// file was being chosen or read.
bool signature_sheet_open(const Shell& shell, const std::string& account_id) {
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    return sheet && sheet->kind == SheetKind::Kind::Signature && sheet->id == account_id;
}

// The platform's open dialog for one file, over the main window, answered later on the UI thread.
void ask_for_file(Shell& shell, std::function<void(std::optional<std::filesystem::path>)> answer) {
    // Without a main window the dialog opens with no parent.
    qui::Window* over = shell.main_window();
    ask_open_paths(over ? over->native_window() : nullptr, QString(), OpenChoice::OneFile,
                   [answer = std::move(answer)](OpenPathsAnswer chosen) {
                       // Any answer other than a list of paths, and an empty list too, reaches the
                       // caller as no path.
                       const auto* paths = std::get_if<std::vector<std::filesystem::path>>(&chosen);
                       answer(paths && !paths->empty() ? std::optional(paths->front()) : std::nullopt);
                   });
}

}  // namespace

void set_signature_kind(AccountForm& form, Shell& shell, SignatureKind kind) {
    form.signature_draft.kind = kind;
    shell.redraw();
}

void set_sheet_in_replies(AccountForm& form, Shell& shell, bool on) {
    AccountSignature& draft = form.signature_draft;
    // With no signature the setting keeps its value, so it is still there when another kind is
    // chosen.
    if (draft.kind != SignatureKind::none) draft.includeInReplies = on;
    shell.redraw();
}

void toggle_signature_details(AccountForm& form, Shell& shell) {
    form.signature_details_open = !form.signature_details_open;
    shell.redraw();
}

// Replaces whatever the HTML input held with markup made from the builder's fields. The fields
// themselves are not changed.
void convert_builder_to_html(AccountForm& form, Shell& shell) {
    set_form_input_text(form.signature_html_input, signature_builder_html(signature_from_form(form).fields));
    form.signature_draft.kind = SignatureKind::html;
    shell.redraw();
}

void paste_signature_html(AccountForm& form, Shell& shell, qui::Window& window) {
    const std::optional<qui::ClipboardItem> item = qui::read_clipboard();
    if (!item || item->text.isEmpty()) return;
    // The clipboard text replaces the whole input rather than going in at the caret; an empty
    // clipboard leaves it untouched.
    set_form_input_text(form.signature_html_input, item->text.toStdString());
    window.focus(form.signature_html_input->focus_handle);
    shell.redraw();
}

void import_signature_file(AccountForm& form, Shell& shell) {
    const std::optional<SheetKind>& sheet = shell.shown_sheet();
    if (!sheet || sheet->kind != SheetKind::Kind::Signature || !sheet->id) return;
    // The account id and the HTML text are copied now, at the click, because the form may have
    // changed by the time the file is read. The callbacks reach the form through ref and hold no
    // reference to it.
    const std::string account_id = *sheet->id;
    const std::string html = form.signature_html_input->text();
    auto answer = [ref = view_ref(shell, form), account_id, html](std::optional<std::filesystem::path> path) {
        if (!path || path->empty()) return;
        ref([&](Shell& self, AccountForm&) {
            self.spawn_work<Result<std::string>>([path = *path] { return read_signature_file(path); },
                                                 [ref, account_id, html](Shell&, Result<std::string> result) {
                                                     ref([&](Shell& target, AccountForm& f) {
                                                         apply_imported_signature(f, target, std::move(result),
                                                                                  account_id, html);
                                                     });
                                                 });
        });
    };
    if (shell.desktop_hooks().choose_file)
        shell.desktop_hooks().choose_file(std::move(answer));
    else
        ask_for_file(shell, std::move(answer));
}

Result<std::string> read_signature_file(const std::filesystem::path& path) {
    // Asking for one byte more than the limit tells the two cases apart: a file of 1,048,576 bytes
    // is accepted, while a longer one yields 1,048,577 and is refused.
    auto bytes = read_regular_file(path, kSignatureFileLimit + 1);
    if (!bytes) {
        if (bytes.error().fault == ReadFault::not_regular) return fail("Il percorso non è un file regolare");
        return std::unexpected(bytes.error().error);
    }
    if (bytes->size() > kSignatureFileLimit) return fail(Error(ErrorKind::over_limit, "Il file supera il limite consentito"));
    return std::move(*bytes);
}

void apply_imported_signature(AccountForm& form, Shell& shell, Result<std::string> result,
                              const std::string& account_id, const std::string& html_at_click) {
    // Text typed or pasted since the click wins: the import is then dropped without a message, and
    // so is a failed one.
    if (!signature_sheet_open(shell, account_id) || form.signature_html_input->text() != html_at_click) return;
    if (!result) {
        form.signature_error = tr_args("Impossibile leggere il file: %@", {tr_error(result.error())});
    } else {
        // The file may hold any bytes, so they are made well-formed UTF-8 before they enter the
        // input.
        set_form_input_text(form.signature_html_input, utf8_well_formed(*result));
        form.signature_draft.kind = SignatureKind::html;
    }
    shell.redraw();
}

void apply_demo_signature_view(AccountForm& form, Shell& shell, std::string_view word) {
    // Unknown words, and "details" as well, end up on the builder. "html" fills the input from the
    // builder's fields only if it is empty, so existing HTML is kept.
    SignatureKind kind = SignatureKind::builder;
    if (word == "none") kind = SignatureKind::none;
    if (word == "text") kind = SignatureKind::text;
    if (word == "html") {
        if (form.signature_html_input->text().empty())
            set_form_input_text(form.signature_html_input, signature_builder_html(signature_from_form(form).fields));
        kind = SignatureKind::html;
    }
    if (word == "details") form.signature_details_open = true;
    form.signature_draft.kind = kind;
    shell.redraw();
}

}  // namespace quillery
