/*
 * Resumes the summary and the to-do that were waiting for the local model, each at most once,
 * provided their messages can still be found.
 */
#include "app/ai_flows.h"

#include "app/mail_app.h"
#include "reader/ai_todo.h"
#include "reader/summary.h"

#include <utility>

namespace quillery {

namespace {

const MailMessage* loaded_message(const MailApp& app, const std::string& id) {
    return app.mailbox.list_model ? app.mailbox.list_model->find(id) : nullptr;
}

}  // namespace

void resume_pending_ai(MailApp& app) {
    if (app.sheet && app.sheet->kind == SheetKind::Kind::AiSetup) app.close_sheet();
    LocalModelState& model = app.local_model;
    // The exchange comes before the test, so the request is forgotten even when another message is
    // open by now and no summary starts.
    if (auto id = std::exchange(model.pending_summary, std::nullopt); id && app.reader.open_message_id == id) {
        if (const MailMessage* message = loaded_message(app, *id)) start_summary(app.reader, app, *message);
    }
    if (auto id = std::exchange(model.pending_todo, std::nullopt)) {
        if (const MailMessage* message = loaded_message(app, *id)) create_ai_todo(app.reader, app, *message);
    }
}

}  // namespace quillery
