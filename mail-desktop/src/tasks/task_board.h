// The task board: four status columns of ranked cards with a label filter,
// three sort orders, drag and drop between columns and a card menu.
#pragma once

#include "qui/element.h"
#include "tasks/board_layout.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillery {

class Shell;

// Every distinct label of the tasks, by category rank and then by bytes.
std::vector<std::string> board_labels(const std::vector<TaskItem>& tasks);

// "Tutte le etichette", the one label's name, or "%lld etichette".
std::string label_filter_title(const std::set<std::string>& filter);

qui::AnyElement render_tasks_board(Shell& shell, TaskEditor& editor, qui::Window& window);

}  // namespace quillery
