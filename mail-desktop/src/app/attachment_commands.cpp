// Answering the selected message and opening links from mail.
#include "app/mail_app.h"
#include "platform/desktop_opener.h"

#include <algorithm>

namespace quillery {

void MailApp::reply_to_selected(ComposerKind kind) {
    if (!section.is_mail_list() && search_text().empty()) return;
    const std::vector<std::string> selected = selected_message_ids(mailbox);
    if (selected.size() != 1) return;
    if (const MailMessage* message = mailbox.list_model->find(selected.front())) open_reply_composer(kind, *message);
}

void MailApp::open_reply_composer(ComposerKind kind, const MailMessage& message) {
    ComposerRequest request;
    request.kind = kind;
    request.message_id = message.id;
    request.account_id = message.accountId;
    open_composer_window(request);
}

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = ascii_lower(c);
    return out;
}

}  // namespace

ComposerRequest mailto_request(std::string_view url) {
    ComposerRequest request;
    std::string_view rest = url.substr(std::min<std::size_t>(7, url.size()));
    const std::size_t query = rest.find('?');
    if (!rest.substr(0, query).empty()) request.to = percent_decoded(rest.substr(0, query));
    if (query == std::string_view::npos) return request;
    std::string_view fields = rest.substr(query + 1);
    while (!fields.empty()) {
        const std::size_t amp = fields.find('&');
        const std::string_view field = fields.substr(0, amp);
        const std::size_t eq = field.find('=');
        const std::string name = lower_ascii(field.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? "" : percent_decoded(field.substr(eq + 1));
        if (name == "subject") request.subject = value;
        else if (name == "body") request.body = value;
        else if (name == "cc") request.cc = value;
        else if (name == "bcc") request.bcc = value;
        else if (name == "to") request.to = request.to ? *request.to + "," + value : value;
        fields = amp == std::string_view::npos ? std::string_view() : fields.substr(amp + 1);
    }
    return request;
}

void MailApp::open_url(const std::string& url) {
    switch (link_target(url)) {
        case LinkTarget::Composer: open_composer_window(mailto_request(url)); break;
        case LinkTarget::Browser:
            if (hooks.open_web_link) hooks.open_web_link(url);
            break;
        case LinkTarget::Ignored: break;
    }
}

void MailApp::open_composer_window(const ComposerRequest& request) {
    if (hooks.open_composer) hooks.open_composer(*this, request);
}

}  // namespace quillery
