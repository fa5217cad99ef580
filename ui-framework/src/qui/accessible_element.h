#pragma once

#include <QAccessibleInterface>
#include <memory>
#include <string>

namespace qui {

class AccessibleRows;
class Element;
class WindowAccessible;
struct InlinePart;

// One node of a window's accessible tree, found again by its element key in
// whichever frame is current. Buttons, rows and other pressable nodes offer
// the press (and checkable ones the toggle) a click gives them; editable text
// offers its text, caret and selection, and takes edits. A link inside a text
// is a node of its own, found by its text's key and its place among the
// text's parts; a link tells where it leads.
class ElementAccessible : public QAccessibleInterface,
                          public QAccessibleActionInterface,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface,
                          public QAccessibleHyperlinkInterface {
public:
    ElementAccessible(const WindowAccessible& owner, std::string key);
    ~ElementAccessible() override;

    const WindowAccessible& owner() const { return owner_; }
    const std::string& key() const { return key_; }
    // The element in the current frame, or none once it is gone.
    Element* element() const;

    bool isValid() const override { return element() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& action_name) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    void selection(int selection_index, int* start_offset, int* end_offset) const override;
    int selectionCount() const override;
    void addSelection(int start_offset, int end_offset) override;
    void removeSelection(int selection_index) override;
    void setSelection(int selection_index, int start_offset, int end_offset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int start_offset, int end_offset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start_offset, int* end_offset) const override;

    void deleteText(int start_offset, int end_offset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int start_offset, int end_offset, const QString& text) override;

    // The link's words, its address, and for a link inside a text its range there.
    QString anchor() const override;
    QString anchorTarget() const override;
    int startIndex() const override;
    int endIndex() const override;

private:
    int node() const;
    // The inline part this node stands for, or none.
    const InlinePart* part() const;
    // Where the node leads when it is a link; empty for anything else.
    QString link_target() const;

    const WindowAccessible& owner_;
    std::string key_;
    std::unique_ptr<AccessibleRows> rows_;
};

}  // namespace qui
