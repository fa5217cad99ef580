// The label items of the message menus (put a label on messages or take it
// off, create one for them, manage labels) and the chips of a message's labels.
#pragma once

#include "models/label.h"
#include "models/message.h"
#include "qui/element.h"
#include "ui/dropdown.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillery {

class Shell;
struct LabelEditor;

// How many of the n messages carry a label decides its mark.
enum class LabelMark { None, Some, All };
LabelMark label_mark(std::size_t carrying, std::size_t messages);

// `counts`: label id -> how many of `messages` carry it (missing: none).
// `close_menu` closes the menu the items show in before the new-label sheet opens.
std::vector<qui::AnyElement> render_label_menu(Shell& shell, LabelEditor& editor, qui::Window& window,
                                               const std::vector<MailLabel>& labels,
                                               const std::vector<MailMessage>& messages,
                                               const std::map<std::string, std::size_t>& counts,
                                               const DropdownStateHandle& dropdown = nullptr,
                                               std::function<void()> close_menu = nullptr);

// The labels among `label_ids` in label-list order, each once.
std::vector<MailLabel> labels_for_chips(const std::vector<MailLabel>& labels, const std::vector<std::string>& label_ids);

// A wrapping row of chips, or null when none of the ids names a label.
qui::AnyElement render_label_chips(const Shell& shell, const std::vector<std::string>& label_ids);

}  // namespace quillery
