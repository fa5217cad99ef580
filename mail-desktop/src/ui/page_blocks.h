// The layout blocks pages, sheets and cards are assembled from. Each reads the
// installed theme and returns a fresh element tree; none keeps state.
#pragma once

#include "qui/div.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

struct PageScaffold {
    qui::Div scroll_area;  // carries the page's element id
    qui::Div column;       // filled by the caller, then joined with page_finish
};

PageScaffold page_scaffold(std::string id, double max_width);
// The column centred in the scroll area.
qui::Div page_finish(qui::Div scroll_area, qui::Div column);

qui::Div page_header(QString title, std::optional<QString> subtitle = std::nullopt, qui::AnyElement trailing = nullptr);
qui::Div section_header(QString title, std::optional<QString> subtitle = std::nullopt,
                        qui::AnyElement trailing = nullptr);

qui::Div empty_state(std::string_view icon_name, QString title, QString description,
                     std::vector<qui::AnyElement> actions = {});

// Without `on_dismiss` the notice has no dismiss button; with one, the button
// ("{id}-dismiss") calls it and the caller decides whether to show it again.
qui::Div notice_card(std::string id, std::string_view icon_name, QString title, QString text,
                     std::vector<qui::AnyElement> actions = {},
                     std::function<void(qui::Window&)> on_dismiss = nullptr);

qui::Div card(double padding, double radius);
// One-pixel rules in the border colour: across the parent, and down it.
qui::Div divider();
qui::Div vertical_divider();
qui::Div tile_surface();
qui::Div metric_tile(QString value, QString caption, std::optional<QString> note = std::nullopt);
qui::Div hover_row(std::string id);
qui::Div keycap(QString text);

}  // namespace quillery
