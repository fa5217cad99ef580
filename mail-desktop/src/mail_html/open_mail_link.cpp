/*
 * Hands a clicked link to the first opener that applies: a mailto link to the installed handler,
 * and any other link, or a mailto link without a handler, to the installed web opener or else to
 * the desktop.
 */
#include "mail_html/open_mail_link.h"

#include "platform/desktop_opener.h"
#include "qui/app.h"

namespace quillery {

bool is_mailto_link(std::string_view link) {
    constexpr std::string_view prefix = "mailto:";
    if (link.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = link[i];
        // Only ASCII capitals are lowered, without the locale, so "MailTo:" matches too.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

void open_mail_link(const std::string& link, qui::Window& window) {
    qui::App& app = qui::App::get();
    if (is_mailto_link(link)) {
        if (const MailtoHandler* handler = app.global<MailtoHandler>(); handler && handler->callback) {
            const auto callback = handler->callback;  // kept alive while it runs
            (*callback)(link, window);
            return;
        }
    }
    if (const WebLinkOpener* opener = app.global<WebLinkOpener>(); opener && opener->open) {
        opener->open(link);
        return;
    }
    // Nothing is reported back: a link the desktop cannot open does nothing.
    (void)open_link_from_mail(link);
}

}  // namespace quillery
