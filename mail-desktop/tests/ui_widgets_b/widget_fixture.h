// Renders kit widgets offscreen under a chosen theme and looks them up by id.
#pragma once

#include "qui/div.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "theme/theme.h"

#include <QDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace quillery::testing {

inline void expect_color(const qui::Hsla& actual, const qui::Hsla& expected) {
    EXPECT_NEAR(actual.h, expected.h, 1e-4);
    EXPECT_NEAR(actual.s, expected.s, 1e-4);
    EXPECT_NEAR(actual.l, expected.l, 1e-4);
    EXPECT_NEAR(actual.a, expected.a, 1e-4);
}

// One window showing the tree `render` builds, under the light or dark theme.
class WidgetWindow {
public:
    WidgetWindow(bool dark, std::function<qui::AnyElement()> render, QSize size = {800, 600}) {
        qui::testing::ensure_app();
        install_theme(build_theme(dark, 0));
        window_ = std::make_unique<qui::testing::TestWindow>(
            qui::testing::view_of([render = std::move(render)](qui::Window&) {
                // The theme's background behind the widget, so the saved PNGs show it as the app would.
                return qui::into_element(qui::div().size_full().bg(current_theme().background).child(render()));
            }),
            size);
        window_->draw();
    }
    ~WidgetWindow() { install_theme(build_theme(false, 0)); }

    qui::testing::TestWindow& operator*() { return *window_; }
    qui::testing::TestWindow* operator->() { return window_.get(); }

    qui::Element& get(const std::string& id) {
        qui::Element* element = window_->find(id);
        if (!element) throw std::runtime_error("no element " + id);
        return *element;
    }
    qui::Element& child(const std::string& id, std::size_t index) { return *get(id).child_elements().at(index); }

    // Kept beside the test binary for looking at by eye.
    void save(const QString& name) {
        QDir().mkpath(QStringLiteral(QUILLERY_ARTEFACT_DIR));
        window_->save_png(QStringLiteral(QUILLERY_ARTEFACT_DIR) + '/' + name + ".png");
    }

private:
    std::unique_ptr<qui::testing::TestWindow> window_;
};

inline const qui::Text& as_text(const qui::Element& element) { return dynamic_cast<const qui::Text&>(element); }

}  // namespace quillery::testing
