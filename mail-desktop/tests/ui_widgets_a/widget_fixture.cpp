/*
 * Installs a theme, draws a widget in a test window and restores the earlier theme on destruction,
 * so nested widgets must be destroyed in reverse order.
 */
#include "widget_fixture.h"

#include <QDir>

namespace quillery::test {

ThemedWidget::ThemedWidget(bool dark, std::function<qui::AnyElement(qui::Window&)> render, QSize size)
    : saved_(current_theme()) {
    // The theme goes in before the window exists, because the first draw already happens in this
    // constructor.
    qui::testing::ensure_app();
    install_theme(build_theme(dark, 0));
    window_ = std::make_unique<qui::testing::TestWindow>(qui::testing::view_of(std::move(render)), size);
    window_->draw();
}

ThemedWidget::~ThemedWidget() { install_theme(saved_); }

qui::Element& ThemedWidget::element(const std::string& id) {
    qui::Element* found = window_->find(id);
    // Throwing makes a mistyped id fail the test with its name instead of dereferencing null.
    if (!found) throw std::runtime_error("no element " + id);
    return *found;
}

void ThemedWidget::keep_png(const std::string& name) {
    const QString dir = QDir::currentPath() + "/artefacts";
    QDir().mkpath(dir);
    window_->save_png(dir + "/" + QString::fromStdString(name) + ".png");
}

}  // namespace quillery::test
