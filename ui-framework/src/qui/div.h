#pragma once

#include "qui/fluent.h"

namespace qui {

// A flex container: the building block of every view.
class Div : public Element, public StyleBuilder<Div>, public InteractiveBuilder<Div>, public ParentBuilder<Div> {
public:
    std::optional<std::uint64_t> content_fingerprint() const override { return 0; }  // paints its box only
};

inline Div div() { return Div{}; }

}  // namespace qui
