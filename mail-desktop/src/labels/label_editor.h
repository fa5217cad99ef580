// The sheet that creates or changes a label: name, an optional description
// that helps the assistants choose mail for it, and one of eight colours. A
// label created from the label menu is then put on the messages it came from.
#pragma once

#include "core/error.h"
#include "models/label.h"
#include "models/message.h"
#include "qui/element.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

class Shell;
struct LabelEditor;

inline constexpr double kLabelSheetWidth = 460;
inline constexpr const char* kLabelDescriptionPlaceholder = "es. Fatture e ricevute dei fornitori, oppure @aruba.it";

// Fills the editor for the label with this id (exact match), else for a new label.
void prepare_label_sheet(LabelEditor& editor, Shell& shell, const std::optional<std::string>& label_id);
// Opens the sheet for a new label that a successful save puts on `messages`.
void open_new_label_sheet(LabelEditor& editor, Shell& shell, std::vector<MailMessage> messages);

struct LabelDraft {
    std::optional<std::string> editing;  // id of the edited label
    std::string name, description, color;
};

// The record a save writes, or the message the sheet shows (translated).
Result<MailLabel> label_from_draft(const std::vector<MailLabel>& labels, const LabelDraft& draft);

// Checks, writes and closes the sheet; the failure stays in the sheet.
void save_label(LabelEditor& editor, Shell& shell);

qui::AnyElement render_label_sheet(Shell& shell, LabelEditor& editor, qui::Window& window);

}  // namespace quillery
