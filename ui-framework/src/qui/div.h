#pragma once

#include "qui/fluent.h"

namespace qui {

// A flex container: the building block of every view.
class Div : public Element, public StyleBuilder<Div>, public InteractiveBuilder<Div>, public ParentBuilder<Div> {
public:
    // Paints its box only.
    std::optional<std::uint64_t> content_fingerprint() const override {
        return is_exactly<Div>() ? std::optional<std::uint64_t>(0) : std::nullopt;
    }
};

inline Div div() { return Div{}; }

}  // namespace qui
