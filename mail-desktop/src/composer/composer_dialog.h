// The composer's single pending dialog: the questions of the send checks, the
// close prompt, the custom send-later picker and the failures it reports.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quillery {

namespace composer_dialog {
struct MissingAttachment {
    bool operator==(const MissingAttachment&) const = default;
};
struct NoSubject {
    bool operator==(const NoSubject&) const = default;
};
struct DemoSend {
    bool operator==(const DemoSend&) const = default;
};
struct SaveDraftPrompt {
    bool operator==(const SaveDraftPrompt&) const = default;
};
// Title and body are stored already translated.
struct Message {
    std::string title;
    std::string body;
    bool operator==(const Message&) const = default;
};
// Days after today's local date, hour 0-23, minute 0-59.
struct SendLater {
    std::uint32_t day = 1;
    std::uint32_t hour = 8;
    std::uint32_t minute = 0;
    bool operator==(const SendLater&) const = default;
};
}  // namespace composer_dialog

using ComposerDialog = std::variant<composer_dialog::MissingAttachment, composer_dialog::NoSubject,
                                    composer_dialog::DemoSend, composer_dialog::SaveDraftPrompt,
                                    composer_dialog::Message, composer_dialog::SendLater>;

// The "Invio non riuscito" message with a translated body.
ComposerDialog send_failure(std::string body);

}  // namespace quillery
