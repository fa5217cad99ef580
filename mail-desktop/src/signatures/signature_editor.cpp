#include "signatures/signature_editor.h"

#include "accounts/account_signature.h"
#include "app/mail_app.h"
#include "core/utf8.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "private_file/capped_read.h"
#include "qui/clipboard.h"
#include "qui/window.h"

#include <QFileDialog>
#include <QObject>

namespace quillery {

namespace {

bool signature_sheet_open(const MailApp& app, const std::string& account_id) {
    return app.sheet && app.sheet->kind == SheetKind::Kind::Signature && app.sheet->id == account_id;
}

// The platform's open-file prompt (one file, no filter), answered later on the UI thread.
void ask_for_file(std::function<void(std::optional<std::filesystem::path>)> answer) {
    auto* dialog = new QFileDialog();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto shared = std::make_shared<std::function<void(std::optional<std::filesystem::path>)>>(std::move(answer));
    QObject::connect(dialog, &QFileDialog::fileSelected, [shared](const QString& file) {
        if (*shared) std::exchange(*shared, nullptr)(std::filesystem::path(file.toStdString()));
    });
    QObject::connect(dialog, &QFileDialog::rejected, [shared] {
        if (*shared) std::exchange(*shared, nullptr)(std::nullopt);
    });
    dialog->open();
}

}  // namespace

void set_signature_kind(MailApp& app, SignatureKind kind) {
    app.account_form.signature_draft.kind = kind;
    app.notify();
}

void set_sheet_in_replies(MailApp& app, bool on) {
    AccountSignature& draft = app.account_form.signature_draft;
    if (draft.kind != SignatureKind::none) draft.includeInReplies = on;
    app.notify();
}

void toggle_signature_details(MailApp& app) {
    app.account_form.signature_details_open = !app.account_form.signature_details_open;
    app.notify();
}

void convert_builder_to_html(MailApp& app) {
    AccountForm& form = app.account_form;
    set_form_input_text(form.signature_html_input, signature_builder_html(signature_from_form(form).fields));
    form.signature_draft.kind = SignatureKind::html;
    app.notify();
}

void paste_signature_html(MailApp& app, qui::Window& window) {
    const std::optional<qui::ClipboardItem> item = qui::read_clipboard();
    if (!item || item->text.isEmpty()) return;
    set_form_input_text(app.account_form.signature_html_input, item->text.toStdString());
    window.focus(app.account_form.signature_html_input->focus_handle);
    app.notify();
}

void import_signature_file(MailApp& app) {
    if (!app.sheet || app.sheet->kind != SheetKind::Kind::Signature || !app.sheet->id) return;
    const std::string account_id = *app.sheet->id;
    const std::string html = app.account_form.signature_html_input->text();
    std::weak_ptr<MailApp> weak = std::static_pointer_cast<MailApp>(app.shared_from_this());
    auto answer = [weak, account_id, html](std::optional<std::filesystem::path> path) {
        auto self = weak.lock();
        if (!self || !path || path->empty()) return;
        self->spawn_work<Result<std::string>>([path = *path] { return read_signature_file(path); },
                                              [account_id, html](MailApp& target, Result<std::string> result) {
                                                  apply_imported_signature(target, std::move(result), account_id, html);
                                              });
    };
    if (app.hooks.choose_file)
        app.hooks.choose_file(std::move(answer));
    else
        ask_for_file(std::move(answer));
}

Result<std::string> read_signature_file(const std::filesystem::path& path) {
    auto bytes = read_regular_file(path, kSignatureFileLimit + 1);
    if (!bytes) {
        if (bytes.error().fault == ReadFault::not_regular) return fail("Il percorso non è un file regolare");
        return std::unexpected(bytes.error().error);
    }
    if (bytes->size() > kSignatureFileLimit) return fail(Error(ErrorKind::over_limit, "Il file supera il limite consentito"));
    return std::move(*bytes);
}

void apply_imported_signature(MailApp& app, Result<std::string> result, const std::string& account_id,
                              const std::string& html_at_click) {
    AccountForm& form = app.account_form;
    if (!signature_sheet_open(app, account_id) || form.signature_html_input->text() != html_at_click) return;
    if (!result) {
        form.signature_error = tr_args("Impossibile leggere il file: %@", {tr_error(result.error())});
    } else {
        set_form_input_text(form.signature_html_input, utf8_well_formed(*result));
        form.signature_draft.kind = SignatureKind::html;
    }
    app.notify();
}

void apply_demo_signature_view(MailApp& app, std::string_view word) {
    AccountForm& form = app.account_form;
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
    app.notify();
}

}  // namespace quillery
