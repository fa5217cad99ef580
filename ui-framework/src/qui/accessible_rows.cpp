/*
 * Presents a UniformList as a one-column table although only some of its rows exist as elements.
 * The row count covers the whole list, while cells and selection are looked for among the list
 * node's current children, each mapped to its item index by row_of_child.
 */
#include "qui/accessible_rows.h"

#include "qui/accessible_element.h"
#include "qui/uniform_list.h"

namespace qui {

// The cast of a null element is null too, so a node that is gone counts as no list.
const UniformList* AccessibleRows::list_of(const ElementAccessible& node) {
    return dynamic_cast<const UniformList*>(node.element());
}

int AccessibleRows::rowCount() const {
    const UniformList* list = list_of(list_);
    return list ? static_cast<int>(list->row_count()) : 0;
}

int AccessibleRows::row_of_child(int i) const {
    const UniformList* list = list_of(list_);
    QAccessibleInterface* child = list_.child(i);
    const auto* node = dynamic_cast<const ElementAccessible*>(child);
    if (!list || !node || !node->element()) return -1;
    // The rendered row holding the node: a direct child of the list.
    const Element* row = node->element();
    while (row->parent() && row->parent() != list) row = row->parent();
    const auto& rows = list->child_elements();
    // Positions count from the first rendered row: if that is 40, the third child element is row
    // 42.
    for (std::size_t k = 0; k < rows.size(); ++k)
        if (rows[k].get() == row) return static_cast<int>(list->first_rendered_row() + k);
    return -1;
}

QAccessibleInterface* AccessibleRows::cellAt(int row, int column) const {
    if (column != 0) return nullptr;
    // The first node found in the row stands for it. A row that is not rendered has no node and
    // gives null.
    for (int i = 0; i < list_.childCount(); ++i)
        if (row_of_child(i) == row) return list_.child(i);
    return nullptr;
}

QList<QAccessibleInterface*> AccessibleRows::selectedCells() const {
    QList<QAccessibleInterface*> out;
    for (int i = 0; i < list_.childCount(); ++i)
        if (QAccessibleInterface* child = list_.child(i); child && child->state().selected) out << child;
    return out;
}

QList<int> AccessibleRows::selectedRows() const {
    QList<int> out;
    for (int i = 0; i < list_.childCount(); ++i)
        if (QAccessibleInterface* child = list_.child(i); child && child->state().selected) out << row_of_child(i);
    return out;
}

}  // namespace qui
