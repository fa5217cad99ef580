#include "labels/label_menu.h"

#include "app/mail_app.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "labels/label_editor.h"
#include "qui/text.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/menu.h"

#include <algorithm>

namespace quillery {

namespace {

qui::AnyElement colour_dot(const MailLabel& label) {
    const qui::Hsla colour = parse_hex_color(label.colorHex, current_theme().text_muted);
    return qui::into_element(qui::div().w(18).flex_shrink_0().flex().items_center().justify_center().child(
        qui::div().size(9).rounded(9999).bg(colour)));
}

qui::AnyElement menu_item(qui::Window& window, DropdownItem item) {
    const QString name = item.label;
    qui::AnyElement element = item.render(window);
    element->interactivity().role = qui::AccessibleRole::MenuItem;
    element->interactivity().accessible_name = name;
    return element;
}

}  // namespace

LabelMark label_mark(std::size_t carrying, std::size_t messages) {
    if (carrying == 0) return LabelMark::None;
    return carrying == messages ? LabelMark::All : LabelMark::Some;
}

std::vector<qui::AnyElement> render_label_menu(const std::shared_ptr<MailApp>& app, qui::Window& window,
                                               const std::vector<MailLabel>& labels,
                                               const std::vector<MailMessage>& messages,
                                               const std::map<std::string, std::size_t>& counts,
                                               const DropdownStateHandle& dropdown) {
    std::weak_ptr<MailApp> weak = app;
    std::vector<qui::AnyElement> items;
    for (const MailLabel& label : labels) {
        const auto found = counts.find(label.id);
        const LabelMark mark = label_mark(found == counts.end() ? 0 : found->second, messages.size());
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = "label-toggle-" + label.id;
        item.label = QString::fromStdString(label.name);
        item.leading = colour_dot(label);
        item.selected = mark == LabelMark::All;
        if (mark == LabelMark::Some) item.trailing_text = QStringLiteral("–");
        item.on_click = [weak, messages, id = label.id, add = mark != LabelMark::All](const qui::ClickEvent&, qui::Window&) {
            if (auto self = weak.lock()) self->set_message_label(messages, id, add);
        };
        items.push_back(menu_item(window, std::move(item)));
    }
    if (!labels.empty()) items.push_back(qui::into_element(menu_separator()));
    DropdownItem create;
    create.dropdown_state = dropdown;
    create.id = "label-new";
    create.icon = "plus";
    create.label = t("Nuova etichetta…");
    create.on_click = [weak, messages](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) open_new_label_sheet(*self, messages);
    };
    items.push_back(menu_item(window, std::move(create)));
    if (labels.empty()) return items;
    DropdownItem manage;
    manage.dropdown_state = dropdown;
    manage.id = "label-manage";
    manage.icon = "gearshape";
    manage.label = t("Gestisci etichette");
    manage.on_click = [weak](const qui::ClickEvent&, qui::Window&) {
        if (auto self = weak.lock()) self->navigate(Section::settings(SettingsPage::Labels));
    };
    items.push_back(menu_item(window, std::move(manage)));
    return items;
}

std::vector<MailLabel> labels_for_chips(const std::vector<MailLabel>& labels, const std::vector<std::string>& label_ids) {
    std::vector<MailLabel> shown;
    for (const MailLabel& label : labels)
        if (std::find(label_ids.begin(), label_ids.end(), label.id) != label_ids.end()) shown.push_back(label);
    return shown;
}

qui::AnyElement render_label_chips(const MailApp& app, const std::vector<std::string>& label_ids) {
    const std::vector<MailLabel> shown = labels_for_chips(app.labels, label_ids);
    if (shown.empty()) return nullptr;
    const qui::Hsla muted = current_theme().text_muted;
    qui::Div row = qui::div().flex().flex_row().flex_wrap().gap(4);
    for (const MailLabel& label : shown)
        std::move(row).child(label_pill(QString::fromStdString(label.name), parse_hex_color(label.colorHex, muted)));
    return qui::into_element(std::move(row));
}

}  // namespace quillery
