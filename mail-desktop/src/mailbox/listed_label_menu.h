// The label menu of listed messages (a message menu's targets, the bulk
// selection): the labels of the message list decide each label's mark.
#pragma once

#include "models/label.h"
#include "models/message.h"
#include "qui/element.h"
#include "ui/dropdown.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillery {

class Shell;
struct LabelEditor;
struct MailboxListModel;
struct MailboxState;

// The labels the list shows on the message; none when it is not listed.
std::vector<std::string> listed_labels(const MailboxListModel& list, const std::string& id);

// For each label, how many of the listed messages with these ids carry it.
std::map<std::string, std::size_t> labels_of_messages(const MailboxListModel& list, const std::vector<std::string>& ids);

// The menu of `labels`, counted on `list`. `dropdown` is the one that shows the items, if any.
// Choosing a new label closes the message menu.
std::vector<qui::AnyElement> label_menu_for(Shell& shell, MailboxState& mailbox, LabelEditor& editor, qui::Window& window,
                                            const std::vector<MailLabel>& labels, const MailboxListModel& list,
                                            const std::vector<MailMessage>& messages,
                                            const DropdownStateHandle& dropdown = nullptr);

}  // namespace quillery
