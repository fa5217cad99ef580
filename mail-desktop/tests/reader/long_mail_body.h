// The reading pane's body of a long mail in a window's last frame: the
// container that scrolls it, and whether its last line is in view.
#pragma once

#include "qui/text.h"
#include "qui/window.h"

#include <optional>
#include <string_view>
#include <gtest/gtest.h>

namespace quillery::testing {

struct LongMailBody {
    qui::Element* container;
    qui::ScrollState* state;
};

namespace long_mail_detail {

inline qui::Element* find_prefixed(qui::Element& element, std::string_view prefix) {
    if (element.element_id().starts_with(prefix)) return &element;
    for (auto& child : element.child_elements())
        if (qui::Element* found = find_prefixed(*child, prefix)) return found;
    return nullptr;
}

inline const qui::Text* last_text(const qui::Element& element) {
    for (auto it = element.child_elements().rbegin(); it != element.child_elements().rend(); ++it)
        if (const qui::Text* text = last_text(**it)) return text;
    return dynamic_cast<const qui::Text*>(&element);
}

}  // namespace long_mail_detail

inline std::optional<LongMailBody> long_mail_body(qui::Window& window) {
    qui::Element* container = long_mail_detail::find_prefixed(*window.root_element(), "message-body-");
    if (!container || !container->interactivity_if_any() || !container->interactivity_if_any()->scroll) return std::nullopt;
    return LongMailBody{container, container->interactivity_if_any()->scroll.get()};
}

// The mail's last text ends with "end", and it shows whole in the container.
inline ::testing::AssertionResult shows_its_end(const LongMailBody& body) {
    const qui::Text* last = long_mail_detail::last_text(*body.container);
    if (!last) return ::testing::AssertionFailure() << "no text in the body";
    if (!last->content().endsWith("end"))
        return ::testing::AssertionFailure() << "ends with «" << last->content().right(40).toStdString() << "»";
    const QRectF shows = body.container->geometry().clip;
    if (last->bounds().top() < shows.top() || last->bounds().bottom() > shows.bottom() + 0.5)
        return ::testing::AssertionFailure() << "the last line lies outside what shows";
    return ::testing::AssertionSuccess();
}

}  // namespace quillery::testing
