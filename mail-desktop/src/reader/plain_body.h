// The plain-text body of the reading pane: the text analysed once per message
// into quote ranges and web links, then drawn as one selectable block in
// which quoted lines are muted and links are underlined and open on click.
#pragma once

#include "input/text_input.h"
#include "models/message.h"
#include "qui/element.h"
#include "qui/inline_part.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qui {
class Window;
}

namespace quillery {

class Shell;
struct ReaderPaneState;

struct PlainLink {
    std::uint64_t start = 0, end = 0;  // byte offsets into PlainBody::text
    std::string url;
    bool operator==(const PlainLink&) const = default;
};

struct PlainBody {
    std::vector<ByteRange> quote_ranges;
    std::vector<PlainLink> links;
    std::shared_ptr<const std::string> text;  // CR LF made LF
    // The links as parts of the text for screen readers and the keyboard,
    // made with the body so each keeps its focus while the body is shown.
    qui::InlineParts link_parts;
};

PlainBody build_plain_body(std::string_view source);

// The body element "plain-body-{id}"; also shows the loading text while the
// body has not been fetched.
qui::AnyElement render_plain_body(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                  qui::Window& window);
// The same element with the loading text, while the body job makes the
// message's HTML document.
qui::AnyElement render_body_loading(Shell& shell, ReaderPaneState& reader, const MailMessage& message,
                                    qui::Window& window);

}  // namespace quillery
