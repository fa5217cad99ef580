// Drawing a parsed mail document with the UI framework's own elements,
// rebuilt at every frame from the shared, immutable document.
#pragma once

#include "mail_html/mail_document.h"
#include "qui/element.h"

namespace qui {
class Window;
}

namespace quillery {

// `scale` is clamped to 0.5..3. Remote images are shown only when allowed,
// and only through the installed RemoteImageLoader.
qui::AnyElement render_mail_html(const SharedMailDocument& document, float scale, bool allow_remote_images,
                                 qui::Window& window);

}  // namespace quillery
