// The kit's buttons: `Button` (text with optional icons, four variants, three
// sizes), `IconButton` (an icon-only square of the caller's size) and
// `SquareButton` (a 38 px icon square with an accent active state). Plain
// values built by the view at every render and added as children.
#pragma once

#include "qui/element.h"
#include "ui/click_handler.h"
#include "qui/style.h"
#include "theme/theme.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillery {

enum class ButtonVariant : std::uint8_t { Primary = 0, Secondary = 1, Ghost = 2, Danger = 3 };
enum class ButtonSize : std::uint8_t { Small = 0, Medium = 1, Large = 2 };

struct Button {
    std::optional<ClickHandler> handler;
    std::optional<QString> label;
    std::optional<std::string> icon;
    std::optional<std::string> trailing_icon;
    std::optional<QString> tooltip;
    std::string id;
    ButtonVariant variant = ButtonVariant::Secondary;
    ButtonSize size = ButtonSize::Medium;
    bool disabled = false;
    bool full_width = false;
    bool align_start = false;
    bool selected = false;
    bool animate_icon = false;
    // The label gives way, cut with an ellipsis, when the button is given less room than it asks.
    bool shrink_label = false;

    Button(std::string element_id, ButtonVariant v, ButtonSize s) : id(std::move(element_id)), variant(v), size(s) {}

    // Replaces any handler set before.
    Button&& on_click(ClickHandler fn) && { handler = std::move(fn); return std::move(*this); }
    Button&& with_label(QString text) && { label = std::move(text); return std::move(*this); }
    Button&& with_icon(std::string name) && { icon = std::move(name); return std::move(*this); }
    Button&& with_trailing_icon(std::string name) && { trailing_icon = std::move(name); return std::move(*this); }
    Button&& with_tooltip(QString text) && { tooltip = std::move(text); return std::move(*this); }
    Button&& set_disabled(bool v) && { disabled = v; return std::move(*this); }
    Button&& set_full_width(bool v) && { full_width = v; return std::move(*this); }
    Button&& set_align_start(bool v) && { align_start = v; return std::move(*this); }
    Button&& set_selected(bool v) && { selected = v; return std::move(*this); }
    Button&& set_animate_icon(bool v) && { animate_icon = v; return std::move(*this); }

    qui::AnyElement render(qui::Window& window);
};

struct IconButton {
    std::optional<ClickHandler> on_click{};
    std::optional<QString> tooltip{};
    std::string icon;
    std::string id;
    float size = 32;
    float icon_size = 16;
    std::optional<qui::Hsla> color{};

    qui::AnyElement render(qui::Window& window);
};

struct SquareButton {
    std::string id;
    std::string icon;
    std::optional<QString> tooltip{};
    std::optional<ClickHandler> on_click{};
    bool active = false;

    qui::AnyElement render(qui::Window& window);
};

// The shadows of a Primary button and of an active SquareButton; none when disabled.
std::vector<qui::BoxShadow> primary_button_shadows(const Theme& theme, bool enabled);

// While pressed the button is drawn 1.5 px lower; its layout box stays put.
void pressed_offset(qui::StyleSetter& style);

}  // namespace quillery
