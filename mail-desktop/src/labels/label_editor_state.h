// The label sheet's editor: the fields, the colour, the label being edited
// and the messages to label once it is saved.
#pragma once

#include "input/text_field.h"
#include "models/message.h"

#include <optional>
#include <string>
#include <vector>

namespace quillery {

struct LabelEditor {
    TextInputHandle name, description;
    std::string color = "#4C6FFF";
    std::optional<std::string> label_id;  // the label being edited; none for a new one
    std::optional<std::string> error;
    std::vector<MailMessage> pending;  // put under the label once it is saved
};

}  // namespace quillery
