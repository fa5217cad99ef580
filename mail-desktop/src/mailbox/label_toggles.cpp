/*
 * Builds the menu items that put a label on a group of messages or take it off. The per-label
 * counts decide both the check mark and what a click does, so the two agree for as long as the
 * menu is shown.
 */
#include "mailbox/label_toggles.h"

#include "app/mail_app.h"
#include "mailbox/message_rows.h"
#include "theme/theme.h"

namespace quillery {

std::vector<qui::AnyElement> label_toggle_items(const std::shared_ptr<MailApp>& app, const std::vector<MailMessage>& messages,
                                                const DropdownStateHandle& dropdown, qui::Window& window) {
    const Theme& theme = current_theme();
    std::vector<std::string> ids;
    for (const MailMessage& message : messages) ids.push_back(message.id);
    const std::map<std::string, std::size_t> counts = labels_of_messages(*app, ids);
    // The handlers hold the app weakly, so an open menu does not keep it alive.
    std::weak_ptr<MailApp> weak = app;
    std::vector<qui::AnyElement> items;
    for (const MailLabel& label : app->labels) {
        const auto found = counts.find(label.id);
        // With three messages, a count of three checks the item and a click removes the label; a
        // count of two leaves it unchecked and a click adds it. An empty selection checks nothing.
        const bool all = found != counts.end() && found->second == messages.size() && !messages.empty();
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = "label-toggle-" + label.id;
        item.label = QString::fromStdString(label.name);
        item.selected = all;
        item.leading = qui::into_element(qui::div().flex().justify_center().w(18).flex_shrink_0().child(
            qui::div().size(9).rounded(9999).bg(parse_hex_color(label.colorHex, theme.text_muted))));
        item.on_click = [weak, messages, id = label.id, all](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) self->set_message_label(messages, id, !all);
        };
        items.push_back(item.render(window));
    }
    return items;
}

}  // namespace quillery
