// The one row shape of the sidebar: icon, label, optional dot and count over
// a hover highlight and a raised selection surface, each fading through the
// row's motion state kept by the window under "{id}-motion".
#pragma once

#include "qui/div.h"
#include "ui/motion.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace quillery {

using Hover = ui::motion::Hover;
using HoverState = ui::motion::HoverState;

// The element's motion state, created on first use.
std::shared_ptr<Hover> motion_state_for(qui::Window& window, const std::string& element_id);
// Records the selected flag (an instant only when it changed) and returns a copy.
inline HoverState update_motion_state(Hover& state, bool selected) { return ui::motion::set_selected(state, selected); }
// Records entering or leaving and asks for a redraw; the same flag twice changes nothing.
inline void update_hover_state(Hover& state, bool hovered) { ui::motion::set_hovered(state, hovered); }

struct NavRowBase {
    qui::Div row;
    HoverState motion;
};

// The frame of a row without content: its two layers and the hover listener.
NavRowBase nav_row_base(qui::Window& window, const std::string& element_id, bool selected);

// The whole row; the caller adds the click.
qui::Div nav_row(qui::Window& window, const std::string& element_id, const QString& label,
                 std::optional<std::string> icon_name, std::uint64_t count, bool selected,
                 std::optional<qui::Hsla> dot);

qui::AnyElement nav_row_label(const QString& text, bool selected);
qui::AnyElement nav_count(std::uint64_t count, bool selected);
// The count as drawn: the digits below 1000, "999+" from there on.
QString nav_count_text(std::uint64_t count);

// A 6 px round status dot.
qui::AnyElement nav_dot(qui::Hsla color);

}  // namespace quillery
