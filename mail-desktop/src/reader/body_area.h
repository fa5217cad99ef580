// The body of the open message: its HTML document (made once per message
// and HTML text by the body job, body_document.h; the loading text until it
// comes) or its plain text, the one-time fetch of its inline images,
// the remote-content rule with its privacy banner, and the scrolling
// container the body sits in.
#pragma once

#include "models/message.h"
#include "qui/element.h"
#include "reader/reader_state.h"

#include <memory>

namespace qui {
class Window;
}

namespace quillery {

class Shell;

struct BodyArea {
    qui::AnyElement element;
    bool banner = false;  // the mail wanted remote images that were not loaded
};

BodyArea render_body_area(Shell& shell, ReaderPaneState& reader, const MailMessage& message, qui::Window& window);

// Remote images of the open message may load.
bool remote_images_allowed(const Shell& shell, const ReaderPaneState& reader);

qui::AnyElement remote_images_banner(Shell& shell, ReaderPaneState& reader);
// The mail's own scrolling area, named for a screen reader by the subject.
qui::AnyElement body_container(const MailMessage& message, const QString& subject, qui::AnyElement body);

}  // namespace quillery
