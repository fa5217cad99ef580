#pragma once

#include <QRegion>
#include <optional>

namespace qui {

class Element;
class PaintContext;

// Where an element's own background shows once its children are painted.
// Opaque children (and theirs, through children that paint no background
// of their own) hide whole pixels of it, so a frame need not paint the
// same pixels several times over. Unset: paint it whole (nothing hides
// enough of it, or it cannot be told cheaply); empty: none of it shows.
std::optional<QRegion> shown_background(const Element& element, const PaintContext& context);

}  // namespace qui
