// One row of the command palette, drawn by the kind of its entry.
#pragma once

#include "palette/palette_search.h"
#include "qui/element.h"

#include <memory>

namespace quillery {

class MailApp;

qui::AnyElement render_palette_row(const std::shared_ptr<MailApp>& app, qui::Window& window, const PaletteEntry& entry,
                                   std::size_t index, bool selected);

// A message row's date: the time today, "Ieri" yesterday, else day and month.
std::string palette_date_label(UtcTime date);

}  // namespace quillery
