#include "reader/reader_actions.h"

#include "app/mail_app.h"
#include "reader/reader_state.h"
#include "i18n/translator.h"
#include "qui/clipboard.h"
#include "reader/ai_todo.h"
#include "reader/summary.h"

namespace quillery {

namespace {

// Runs `act` on the MailApp while it lives.
ClickHandler on_app(const std::shared_ptr<MailApp>& app, std::function<void(MailApp&)> act) {
    return [weak = std::weak_ptr<MailApp>(app), act = std::move(act)](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) act(*self);
    };
}

}  // namespace

void create_ai_todo_action(MailApp& app, const MailMessage& message) {
    if (app.reader.todo_pending_id) return;
    if (model_ready(app.local_model)) return create_ai_todo(app, message);
    app.local_model.pending_todo = message.id;
    app.open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
}

ClickHandler todo_handler(const std::shared_ptr<MailApp>& app, MailMessage message) {
    return on_app(app, [message = std::move(message)](MailApp& self) { create_ai_todo_action(self, message); });
}

ClickHandler summary_handler(const std::shared_ptr<MailApp>& app, MailMessage message) {
    return on_app(app, [message = std::move(message)](MailApp& self) { toggle_summary(self, message); });
}

ClickHandler flag_handler(const std::shared_ptr<MailApp>& app, std::string id, bool flagged) {
    return on_app(app, [id = std::move(id), flagged](MailApp& self) {
        self.set_message_flag({id}, FlagColumn::flagged, !flagged);
        self.notify();
    });
}

ClickHandler archive_handler(const std::shared_ptr<MailApp>& app, std::string id) {
    return on_app(app, [id = std::move(id)](MailApp& self) {
        self.move_messages({id}, FolderRole::archive);
        self.notify();
    });
}

ClickHandler trash_handler(const std::shared_ptr<MailApp>& app, std::string id) {
    return on_app(app, [id = std::move(id)](MailApp& self) {
        self.move_to_trash({id});
        self.notify();
    });
}

ClickHandler reply_handler(const std::shared_ptr<MailApp>& app, int kind, MailMessage message) {
    return on_app(app, [kind, message = std::move(message)](MailApp& self) {
        self.open_reply_composer(static_cast<ComposerKind>(kind), message);
    });
}

ClickHandler copy_summary_handler(const std::shared_ptr<MailApp>& app, std::string text) {
    return on_app(app, [text = std::move(text)](MailApp& self) {
        qui::write_clipboard({QString::fromStdString(text), std::nullopt});
        self.show_toast(tr("Riassunto copiato"), ToastKind::Info);
    });
}

ClickHandler close_summary_handler(const std::shared_ptr<MailApp>& app) {
    return on_app(app, [](MailApp& self) {
        if (!self.reader.summary) return;
        drop_summary(self.reader);
        self.notify();
    });
}

ClickHandler show_images_handler(const std::shared_ptr<MailApp>& app) {
    return on_app(app, [](MailApp& self) {
        self.reader.show_remote_images = true;
        self.notify();
    });
}

}  // namespace quillery
