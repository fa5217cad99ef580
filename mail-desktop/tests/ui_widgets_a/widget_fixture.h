// Renders a widget offscreen under a chosen theme and keeps a PNG of it.
#pragma once

#include "qui/div.h"
#include "qui/testing.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace quillery::test {

class ThemedWidget {
public:
    ThemedWidget(bool dark, std::function<qui::AnyElement(qui::Window&)> render, QSize size = {320, 120});
    ~ThemedWidget();

    qui::testing::TestWindow& window() { return *window_; }
    qui::Element& element(const std::string& id);
    // Writes the current frame to the test's artefact folder.
    void keep_png(const std::string& name);

private:
    Theme saved_;
    std::unique_ptr<qui::testing::TestWindow> window_;
};

inline const char* appearance_name(bool dark) { return dark ? "dark" : "light"; }

}  // namespace quillery::test
