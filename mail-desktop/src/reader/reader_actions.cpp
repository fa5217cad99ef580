/*
 * Turns the reader's controls into closures that act on the shell or on the pane state when
 * clicked. Handlers that need the pane go through on_reader, which hands their callback the state
 * at click time; the rest use on_shell. The message, id or flag value was captured at render, so a
 * click acts on what was drawn. Flag, archive, trash, close and show-images redraw themselves,
 * while to-do, summary and reply pass the work on.
 */
#include "reader/reader_actions.h"

#include "reader/reader_state.h"
#include "i18n/translator.h"
#include "qui/clipboard.h"
#include "reader/ai_todo.h"
#include "reader/summary.h"
#include "shell/shell_click.h"

namespace quillery {

namespace {

ClickHandler on_reader(Shell& shell, ReaderPaneState& reader, std::function<void(Shell&, ReaderPaneState&)> act) {
    return on_view(view_ref(shell, reader), std::move(act));
}

}  // namespace

void create_ai_todo_action(ReaderPaneState& reader, Shell& shell, const MailMessage& message) {
    if (reader.todo_pending_id) return;
    LocalModelState& model = shell.local_model_state();
    if (model_ready(model)) return create_ai_todo(reader, shell, message);
    // Only the id is kept while the setup sheet is up, so asking for another message before the
    // model is ready replaces the earlier request.
    model.pending_todo = message.id;
    shell.open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
}

ClickHandler todo_handler(Shell& shell, ReaderPaneState& reader, MailMessage message) {
    return on_reader(shell, reader, [message = std::move(message)](Shell& self, ReaderPaneState& state) {
        create_ai_todo_action(state, self, message);
    });
}

ClickHandler summary_handler(Shell& shell, ReaderPaneState& reader, MailMessage message) {
    return on_reader(shell, reader, [message = std::move(message)](Shell& self, ReaderPaneState& state) {
        toggle_summary(state, self, message);
    });
}

// `flagged` is the state drawn, and the click sends its opposite: drawn as true, it sends false,
// however the stored flag has changed since.
ClickHandler flag_handler(Shell& shell, std::string id, bool flagged) {
    return on_shell(shell, [id = std::move(id), flagged](Shell& self) {
        self.set_message_flag({id}, FlagColumn::flagged, !flagged);
        self.redraw();
    });
}

ClickHandler archive_handler(Shell& shell, std::string id) {
    return on_shell(shell, [id = std::move(id)](Shell& self) {
        self.move_messages({id}, FolderRole::archive);
        self.redraw();
    });
}

ClickHandler trash_handler(Shell& shell, std::string id) {
    return on_shell(shell, [id = std::move(id)](Shell& self) {
        self.move_to_trash({id});
        self.redraw();
    });
}

// `kind` is cast unchecked, so it must be a ComposerKind value; the toolbar passes 1 for reply, 2
// for reply to all and 3 for forward.
ClickHandler reply_handler(Shell& shell, int kind, MailMessage message) {
    return on_shell(shell, [kind, message = std::move(message)](Shell& self) {
        self.open_reply_composer(static_cast<ComposerKind>(kind), message);
    });
}

ClickHandler copy_summary_handler(Shell& shell, std::string text) {
    return on_shell(shell, [text = std::move(text)](Shell& self) {
        qui::write_clipboard({QString::fromStdString(text), std::nullopt});
        self.show_toast(tr("Riassunto copiato"), ToastKind::Info);
    });
}

ClickHandler close_summary_handler(Shell& shell, ReaderPaneState& reader) {
    return on_reader(shell, reader, [](Shell& self, ReaderPaneState& state) {
        if (!state.summary) return;
        drop_summary(state);
        self.redraw();
    });
}

ClickHandler show_images_handler(Shell& shell, ReaderPaneState& reader) {
    return on_reader(shell, reader, [](Shell& self, ReaderPaneState& state) {
        state.show_remote_images = true;
        self.redraw();
    });
}

}  // namespace quillery
