#pragma once

#include "qui/fluent.h"

namespace qui {

// A flex container: the building block of every view.
class Div : public Element, public StyleBuilder<Div>, public InteractiveBuilder<Div>, public ParentBuilder<Div> {
public:
};

inline Div div() { return Div{}; }

}  // namespace qui
