// What an element tells assistive technology about itself besides being
// drawn: its role, its states and, for editable text, the text itself.
#pragma once

#include "qui/input_handler.h"

#include <QRectF>
#include <QString>
#include <cstddef>
#include <memory>
#include <optional>

namespace qui {

enum class AccessibleRole {
    None,
    Button,
    StaticText,
    TextInput,
    List,
    ListItem,
    Image,
    Group,
    Dialog,
    Menu,
    MenuItem,
    CheckBox,
    ToggleButton,
    Switch,
    RadioButton,
    MenuBar,
    PageTab,
    PageTabList,
    Alert,
    Notification,
    Link,
    Label,
};

// The text of an editable element as a screen reader reads and edits it.
// Offsets and ranges count UTF-16 code units, as the platform does.
class AccessibleText {
public:
    virtual ~AccessibleText() = default;
    // A secret is read out as bullets, never as what was typed.
    virtual QString text() const = 0;
    virtual int caret() const = 0;
    // Empty when nothing is selected.
    virtual TextRange selection() const = 0;
    // Selects the range with the caret at its end; an empty range places the caret.
    virtual void select(TextRange range) = 0;
    // Replaces the range as typing would; a read-only text refuses.
    virtual void replace(TextRange range, const QString& text) = 0;
    virtual bool multi_line() const = 0;
    virtual bool read_only() const = 0;
    virtual bool masked() const = 0;
};

// States a role has only sometimes: unset means the element has no such
// state at all (a plain button is neither checked nor unchecked).
struct AccessibleProps {
    QString description;
    // Where a link leads (its address), told as its description when it has none.
    QString target;
    std::optional<bool> checked;
    std::optional<bool> selected;
    std::optional<bool> expanded;
    bool disabled = false;
    bool has_popup = false;
    std::shared_ptr<AccessibleText> text;
};

}  // namespace qui
