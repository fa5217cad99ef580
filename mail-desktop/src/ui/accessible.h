// Gives an element the accessible role and (translated) name a screen reader announces.
#pragma once

#include "qui/element.h"

#include <QString>

namespace quillery {

inline qui::AnyElement accessible(qui::AnyElement element, qui::AccessibleRole role, QString name) {
    if (!element) return element;
    element->interactivity().role = role;
    element->interactivity().accessible_name = std::move(name);
    return element;
}

}  // namespace quillery
