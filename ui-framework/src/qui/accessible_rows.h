#pragma once

#include <QAccessibleInterface>

namespace qui {

class ElementAccessible;
class UniformList;

// A list that renders only the rows in view tells its full length through the
// table interface: one column, a row for every item, the rendered rows as
// its cells and the selected ones as its selection.
class AccessibleRows final : public QAccessibleTableInterface {
public:
    explicit AccessibleRows(const ElementAccessible& list) : list_(list) {}

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override;
    int columnCount() const override { return 1; }
    int rowCount() const override;
    int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return selectedCellCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    // The list behind a node, when it is one that renders only some rows.
    static const UniformList* list_of(const ElementAccessible& node);

private:
    // The item index of the list's child node `i`, or -1.
    int row_of_child(int i) const;

    const ElementAccessible& list_;
};

}  // namespace qui
