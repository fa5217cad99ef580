/*
 * Builds the menu entries that put labels on a set of messages or take them off, the entries for
 * creating and managing labels, and the row of chips for a message's labels. The count for each
 * label becomes a mark, which settles both how its entry looks and what a click does. The click
 * handlers hold their own copies of what they need and act through the shell.
 */
#include "labels/label_menu.h"

#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "labels/label_editor.h"
#include "labels/label_editor_state.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/badge.h"
#include "ui/menu.h"

#include <algorithm>

namespace quillery {

namespace {

// The dot of 9 sits centred in a fixed width of 18 that doesn't shrink, so the label names line
// up. Muted text colour is the fallback for the label's colour.
qui::AnyElement colour_dot(const MailLabel& label) {
    const qui::Hsla colour = parse_hex_color(label.colorHex, current_theme().text_muted);
    return qui::into_element(qui::div().w(18).flex_shrink_0().flex().items_center().justify_center().child(
        qui::div().size(9).rounded(9999).bg(colour)));
}

qui::AnyElement menu_item(qui::Window& window, DropdownItem item) {
    // Copied before rendering, so the accessible name doesn't depend on what rendering leaves in
    // the item.
    const QString name = item.label;
    qui::AnyElement element = item.render(window);
    element->interactivity().role = qui::AccessibleRole::MenuItem;
    element->interactivity().accessible_name = name;
    return element;
}

}  // namespace

LabelMark label_mark(std::size_t carrying, std::size_t messages) {
    // Tested first, so that 0 of 0 messages gives None and not All. Otherwise 2 of 3 gives Some
    // and 3 of 3 gives All.
    if (carrying == 0) return LabelMark::None;
    return carrying == messages ? LabelMark::All : LabelMark::Some;
}

// The order is one entry per label, a separator, the entry for a new label and the one for
// managing them. With no labels only the new-label entry remains.
std::vector<qui::AnyElement> render_label_menu(Shell& shell, LabelEditor& editor, qui::Window& window,
                                               const std::vector<MailLabel>& labels,
                                               const std::vector<MailMessage>& messages,
                                               const std::map<std::string, std::size_t>& counts,
                                               const DropdownStateHandle& dropdown, std::function<void()> close_menu) {
    const ViewRef<LabelEditor> ref = view_ref(shell, editor);
    std::vector<qui::AnyElement> items;
    for (const MailLabel& label : labels) {
        // A label without an entry in `counts` is carried by none of the messages.
        const auto found = counts.find(label.id);
        const LabelMark mark = label_mark(found == counts.end() ? 0 : found->second, messages.size());
        DropdownItem item;
        item.dropdown_state = dropdown;
        item.id = "label-toggle-" + label.id;
        item.label = QString::fromStdString(label.name);
        item.leading = colour_dot(label);
        item.selected = mark == LabelMark::All;
        // A dash sets a partly carried label apart from both a selected entry and a plain one.
        if (mark == LabelMark::Some) item.trailing_text = QStringLiteral("–");
        // Only a label on all the messages is taken off. When 2 of 5 carry it, the click asks for
        // it on all five, and a click after the next rendering can then remove it. The messages
        // are captured by value because the click comes after this function has returned.
        item.on_click = [ref, messages, id = label.id, add = mark != LabelMark::All](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, LabelEditor&) { s.set_message_label(messages, id, add); });
        };
        items.push_back(menu_item(window, std::move(item)));
    }
    if (!labels.empty()) items.push_back(qui::into_element(menu_separator()));
    DropdownItem create;
    create.dropdown_state = dropdown;
    create.id = "label-new";
    create.icon = "plus";
    create.label = t("Nuova etichetta…");
    create.on_click = [ref, messages, close_menu](const qui::ClickEvent&, qui::Window&) {
        ref([&](Shell& s, LabelEditor& e) {
            // The menu it was chosen from closes, as it does for every choice.
            if (close_menu) close_menu();
            open_new_label_sheet(e, s, messages);
        });
    };
    items.push_back(menu_item(window, std::move(create)));
    if (labels.empty()) return items;
    DropdownItem manage;
    manage.dropdown_state = dropdown;
    manage.id = "label-manage";
    manage.icon = "gearshape";
    manage.label = t("Gestisci etichette");
    manage.on_click = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([](Shell& s, LabelEditor&) { s.navigate(Section::settings(SettingsPage::Labels)); });
    };
    items.push_back(menu_item(window, std::move(manage)));
    return items;
}

std::vector<MailLabel> labels_for_chips(const std::vector<MailLabel>& labels, const std::vector<std::string>& label_ids) {
    std::vector<MailLabel> shown;
    // Walking the labels instead of the ids gives the list's order and drops unknown ids: labels
    // A, B, C with ids C, X, A, C show A, C.
    for (const MailLabel& label : labels)
        if (std::find(label_ids.begin(), label_ids.end(), label.id) != label_ids.end()) shown.push_back(label);
    return shown;
}

qui::AnyElement render_label_chips(const Shell& shell, const std::vector<std::string>& label_ids) {
    const std::vector<MailLabel> shown = labels_for_chips(shell.snapshot().labels, label_ids);
    // Callers have to expect null here; an empty row would still be an element in the parent's
    // layout.
    if (shown.empty()) return nullptr;
    const qui::Hsla muted = current_theme().text_muted;
    qui::Div row = qui::div().flex().flex_row().flex_wrap().gap(4);
    for (const MailLabel& label : shown)
        std::move(row).child(label_pill(QString::fromStdString(label.name), parse_hex_color(label.colorHex, muted)));
    return qui::into_element(std::move(row));
}

}  // namespace quillery
