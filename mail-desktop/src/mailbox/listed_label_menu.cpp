/*
 * Finds a message's labels through its position in the list model, counts labels over several
 * messages, and builds the label menu from those counts.
 */
#include "mailbox/listed_label_menu.h"

#include "labels/label_menu.h"
#include "mailbox/mailbox_state.h"
#include "shell/shell.h"

#include <algorithm>

namespace quillery {

std::vector<std::string> listed_labels(const MailboxListModel& list, const std::string& id) {
    const auto it = std::find(list.ids.begin(), list.ids.end(), id);
    const auto index = static_cast<std::size_t>(it - list.ids.begin());
    // An unlisted id and a labels vector shorter than ids both give an empty result.
    if (it == list.ids.end() || index >= list.labels.size()) return {};
    return list.labels[index];
}

std::map<std::string, std::size_t> labels_of_messages(const MailboxListModel& list, const std::vector<std::string>& ids) {
    std::map<std::string, std::size_t> counts;
    // Messages labelled {Work} and {Work, Home} give Work 2 and Home 1. Unlisted ids add nothing,
    // and an id passed twice counts twice.
    for (const std::string& id : ids) {
        const auto it = std::find(list.ids.begin(), list.ids.end(), id);
        if (it == list.ids.end()) continue;
        // Indexes without a check, so labels must be as long as ids, as run_list_query builds
        // them.
        for (const std::string& label : list.labels[static_cast<std::size_t>(it - list.ids.begin())]) ++counts[label];
    }
    return counts;
}

std::vector<qui::AnyElement> label_menu_for(Shell& shell, MailboxState& mailbox, LabelEditor& editor, qui::Window& window,
                                            const std::vector<MailLabel>& labels, const MailboxListModel& list,
                                            const std::vector<MailMessage>& messages,
                                            const DropdownStateHandle& dropdown) {
    std::vector<std::string> ids;
    for (const MailMessage& message : messages) ids.push_back(message.id);
    // Runs later, from the menu, so it reaches the mailbox through a view reference.
    const auto close_message_menu = [ref = view_ref(shell, mailbox)] {
        ref([](Shell&, MailboxState& m) { m.message_menu.reset(); });
    };
    return render_label_menu(shell, editor, window, labels, messages, labels_of_messages(list, ids), dropdown,
                             close_message_menu);
}

}  // namespace quillery
