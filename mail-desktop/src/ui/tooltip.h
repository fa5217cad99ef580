// The floating label the framework shows while the pointer rests on a widget.
#pragma once

#include "qui/element.h"

#include <QString>
#include <functional>
#include <vector>

namespace quillery {

class Tooltip : public qui::View {
public:
    explicit Tooltip(QString text) : text_(std::move(text)) {}
    qui::AnyElement render(qui::Window& window) override;

private:
    QString text_;
};

// The three soft shadows of surfaces floating above the window (tooltips, menus).
std::vector<qui::BoxShadow> floating_shadows();

// A builder for an element's `tooltip(...)` hook; the text is shown as given,
// so callers translate it first.
std::function<qui::AnyView(qui::Window&)> tooltip_for(QString text);

}  // namespace quillery
