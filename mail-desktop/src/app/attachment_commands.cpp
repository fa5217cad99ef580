// Answering the selected message and opening links from mail.
#include "app/mail_app.h"
#include "composer/composer_window.h"
#include "platform/desktop_opener.h"

#include <algorithm>

namespace quillery {

void MailApp::reply_to_selected(ComposerKind kind) {
    // Outside a mail list, answering works only while there is search text.
    if (!section.is_mail_list() && search_text().empty()) return;
    const std::vector<std::string> selected = selected_message_ids(mailbox);
    // Zero or several selected messages do nothing; an answer needs exactly one.
    if (selected.size() != 1) return;
    if (const MailMessage* message = mailbox.list_model->find(selected.front())) open_reply_composer(kind, *message);
}

// The request carries the ids of the message and its account, not its content.
void MailApp::open_reply_composer(ComposerKind kind, const MailMessage& message) {
    ComposerRequest request;
    request.kind = kind;
    request.message_id = message.id;
    request.account_id = message.accountId;
    open_composer_window(request);
}

// Composer links are parsed into a request and stay in the program; browser links go to the hook,
// if one is set.
void MailApp::open_url(const std::string& url) {
    switch (link_target(url)) {
        case LinkTarget::Composer: open_composer_window(parse_mailto(url)); break;
        case LinkTarget::Browser:
            if (hooks.open_web_link) hooks.open_web_link(url);
            break;
        case LinkTarget::Ignored: break;
    }
}

// Without the hook the request is dropped silently.
void MailApp::open_composer_window(const ComposerRequest& request) {
    if (hooks.open_composer) hooks.open_composer(*this, request);
}

}  // namespace quillery
