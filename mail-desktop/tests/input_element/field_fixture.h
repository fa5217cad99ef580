// One TextInput shown by its field in an offscreen window under the light or
// dark theme, with a clock the test moves by hand.
#pragma once

#include "input/text_input.h"
#include "input/text_input_element.h"
#include "input/text_input_element_field.h"
#include "qui/div.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "theme/theme.h"

#include <QDir>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

namespace quillery::testing {

inline constexpr double kFieldLeft = 40;
inline constexpr double kFieldTop = 30;

class FieldWindow {
public:
    explicit FieldWindow(TextInputOptions options, double field_width = 300, bool dark = false, QSize size = {600, 400})
        : input(std::make_shared<TextInput>(std::move(options))) {
        qui::testing::ensure_app();
        install_theme(build_theme(dark, 0));
        input->clock = [this] { return now; };
        window_ = std::make_unique<qui::testing::TestWindow>(
            qui::testing::view_of([this, field_width](qui::Window& w) {
                const Theme& theme = current_theme();
                return qui::into_element(qui::div().size_full().bg(theme.background).text_color(theme.text).child(
                    qui::div().id("box").absolute().left(kFieldLeft).top(kFieldTop).w(field_width).child(
                        text_input_field(input, w, "field"))));
            }),
            size);
        window_->draw();
    }
    ~FieldWindow() { install_theme(build_theme(false, 0)); }

    qui::testing::TestWindow& operator*() { return *window_; }
    qui::testing::TestWindow* operator->() { return window_.get(); }
    qui::Window& window() { return window_->window(); }

    const TextInputElement& element() {
        auto* found = dynamic_cast<const TextInputElement*>(window_->find("field-text"));
        if (!found) throw std::runtime_error("no text element");
        return *found;
    }
    const TextInputLayout& layout() { return element().text_layout(); }
    QRectF bounds() { return element().bounds(); }

    // Focuses the input and paints, so the input method reaches it.
    void focus() {
        input->focus_handle.focus(window());
        window_->render();
    }
    void set_text(std::string text) {
        input->set_input_text(std::move(text));
        window_->render();
    }
    // The window point on row `row` of line `line`, just before byte `offset` of that line.
    QPointF point_at(std::size_t line, std::size_t offset, int row = 0) {
        const TextInputLayout& l = layout();
        const QPointF p = l.lines.at(line).position_for_offset(offset);
        return {l.origin_x + p.x(), l.line_tops.at(line) + (row + 0.5) * input->line_height};
    }
    void advance(std::chrono::milliseconds by) { now += by; }

    void save(const QString& name) {
        QDir().mkpath(QStringLiteral(QUILLERY_ARTEFACT_DIR));
        window_->save_png(QStringLiteral(QUILLERY_ARTEFACT_DIR) + '/' + name + ".png");
    }

    std::shared_ptr<TextInput> input;
    TextInput::Clock::time_point now{std::chrono::seconds(1000)};

private:
    std::unique_ptr<qui::testing::TestWindow> window_;
};

// Position of the caret before byte `offset` of `line` relative to the line's origin.
inline double x_of(const TextInputLayout& layout, std::size_t line, std::size_t offset) {
    return layout.lines.at(line).position_for_offset(offset).x();
}

}  // namespace quillery::testing
