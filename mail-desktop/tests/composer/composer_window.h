// A composer part shown alone in an offscreen window under the light or dark
// theme, with its pictures written to the test's artefact folder.
#pragma once

#include "qui/div.h"
#include "qui/testing.h"
#include "theme/theme.h"

#include <QDir>

#include <functional>
#include <memory>

namespace quillery::test {

// Shows one element in an offscreen window on the current theme's background, with padding and a
// base text size. The constructor installs the chosen theme before the first draw, because the
// view reads its colours from the current theme; the destructor puts the light one back for the
// tests that follow.
class PartWindow {
public:
    PartWindow(std::function<qui::AnyElement(qui::Window&)> content, bool dark = false, QSize size = {560, 380}) {
        qui::testing::ensure_app();
        install_theme(build_theme(dark, 0));
        window_ = std::make_unique<qui::testing::TestWindow>(
            qui::testing::view_of([content = std::move(content)](qui::Window& w) {
                const Theme& theme = current_theme();
                return qui::into_element(
                    qui::div().relative().size_full().p(24).bg(theme.background).text_color(theme.text).text_size(14).child(content(w)));
            }),
            size);
        window_->draw();
    }
    ~PartWindow() { install_theme(build_theme(false, 0)); }
    PartWindow(const PartWindow&) = delete;
    PartWindow& operator=(const PartWindow&) = delete;

    qui::testing::TestWindow* operator->() { return window_.get(); }
    qui::testing::TestWindow& operator*() { return *window_; }
    qui::Window& window() { return window_->window(); }

    void save(const QString& name) {
        // Draws once more so that the picture holds the test's latest changes; mkpath then makes
        // the folder and succeeds as well when it already exists.
        window_->draw();
        QDir().mkpath(QStringLiteral(QUILLERY_ARTEFACT_DIR));
        window_->save_png(QStringLiteral(QUILLERY_ARTEFACT_DIR) + '/' + name + ".png");
    }

private:
    std::unique_ptr<qui::testing::TestWindow> window_;
};

}  // namespace quillery::test
