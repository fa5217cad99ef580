/*
 * Builds the message card's small widgets, the animated ones by changing their own style in a hook
 * that runs before layout. Each hook asks animation_progress for a value from 0 to 1 under an id
 * and turns it into opacity, offset, rotation or glow. For the glow, the hook of ai_glow_frame
 * writes an AiGlow that glow_backdrop reads when it paints, so one shared object carries the
 * frame's current look from layout to painting.
 */
#include "reader/reader_widgets.h"

#include "qui/div.h"
#include "qui/animation.h"
#include "qui/canvas.h"
#include "qui/text.h"
#include "ui/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace quillery {

namespace {

constexpr std::array<std::uint32_t, 4> kAiPalette{0xFF9408, 0xDD59C9, 0x542EFF, 0x0490FF};
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Takes one byte of an 0xRRGGBB value as 0 to 1: shift 16 is red, 8 green, 0 blue. For 0xFF9408,
// shift 8 gives 0x94, 148 / 255 or about 0.58.
float channel(std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f; }

// The glow's gradient painted behind the framed element, in its rounded shape.
qui::AnyElement glow_backdrop(std::shared_ptr<const AiGlow> shared, float radius) {
    return qui::into_element(
        qui::canvas([shared, radius](QPainter& painter, const QRectF& rect) {
            const AiGlow& glow = *shared;
            if (glow.from.a <= 0 && glow.to.a <= 0) return;
            const double angle = static_cast<double>(glow.angle) * std::numbers::pi / 180.0;
            const QPointF centre = rect.center();
            // The gradient runs from centre - half to centre + half, with the angle scaled to each
            // side of the box. In a 200 by 100 box, angle 0 gives (100, 0), left edge to right
            // edge, and 90 gives (0, 50), top to bottom.
            const QPointF half(std::cos(angle) * rect.width() / 2, std::sin(angle) * rect.height() / 2);
            QLinearGradient gradient(centre - half, centre + half);
            gradient.setColorAt(0, glow.from.to_qcolor());
            gradient.setColorAt(1, glow.to.to_qcolor());
            QPainterPath path;
            path.addRoundedRect(rect, radius, radius);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.fillPath(path, gradient);
        })
            .absolute()
            .inset_0());
}

// Fast at first, then slowing to rest, more sharply with a higher power: at t = 0.5, power 3 gives
// 0.875 and power 5 gives 0.96875.
double ease_out_power(double t, int power) { return 1.0 - std::pow(1.0 - t, power); }

}  // namespace

qui::AnyElement attachment_chip(const AttachmentChipState& state, bool open) {
    const Theme& theme = state.theme;
    const qui::Hsla border = theme.dark ? qui::white().with_alpha(0.16f) : theme.ink.alpha_mul(0.16f);
    qui::AnyElement leading =
        state.busy ? reader_spinner(11, theme.accent) : qui::into_element(icon("doc", 13, theme.accent));
    qui::Div chip = qui::div()
                        .flex()
                        .flex_row()
                        .items_center()
                        .gap(6)
                        .h(32)
                        .pl(12)
                        .pr(8)
                        .rounded(12)
                        .border(1)
                        .border_color(border)
                        .bg(theme.surface)
                        .shadow({qui::BoxShadow{theme.ink.alpha_mul(0.14f), 0, 2, 6, 0, false}})
                        .text_size(13)
                        .font_weight(480)
                        .text_color(open ? theme.accent : theme.text)
                        .whitespace_nowrap()
                        .child(std::move(leading))
                        .child(qui::text(state.name).max_w(260).truncate());
    // Without a size text no element is added, so the gap is not doubled before the chevron.
    if (state.size_text) std::move(chip).child(qui::text(*state.size_text).text_color(theme.text_muted).font_weight(380));
    std::move(chip).child(icon(open ? "chevron.up" : "chevron.down", 11, theme.text_muted));
    return qui::into_element(std::move(chip));
}

// Phase 0.375 gives u = 1.5, so i = 1 and f = 0.5: the colour halfway between the second and third
// palette entries. The entry after the last is the first again, which closes the cycle without a
// jump.
qui::Hsla ai_glow_color(float phase) {
    // Subtracting the floor also brings negative phases into range. A tiny negative one can round
    // to exactly 1.0, and the % 4 below then maps it to entry 0 instead of past the array.
    const float t = phase - std::floor(phase);
    const float u = 4.0f * t;
    const auto i = static_cast<std::size_t>(static_cast<int>(std::floor(u)) % 4);
    const float f = u - std::floor(u);
    // Smoothstep: the blend starts and ends with zero slope, so the colour does not change speed
    // abruptly at a palette entry.
    const float s = f * f * (3.0f - 2.0f * f);
    const std::uint32_t a = kAiPalette[i], b = kAiPalette[(i + 1) % 4];
    const auto mix = [&](int shift) { return channel(a, shift) + (channel(b, shift) - channel(a, shift)) * s; };
    return qui::Hsla::from_qcolor(QColor::fromRgbF(mix(16), mix(8), mix(0), 1.0f));
}

AiGlow ai_glow(float phase, float intensity) {
    const float k = std::clamp(intensity, 0.0f, 1.0f);
    AiGlow glow;
    glow.angle = 360.0f * phase;
    glow.from = ai_glow_color(phase).with_alpha(k);
    // Half a cycle ahead of `from`, so the two ends of the gradient are always two palette steps
    // apart.
    glow.to = ai_glow_color(phase + 0.5f).with_alpha(k);
    const float shadow_alpha = std::clamp(0.45f * intensity, 0.0f, 1.0f);
    for (const float d : {0.0f, 0.33f, 0.66f}) {
        // The shadows sit about a third of a turn apart on a circle of radius 5 and travel round
        // it with the phase. At phase 0 the first is offset by (5, 0) and the second by about
        // (-2.4, 4.4).
        const float theta = kTwoPi * (phase + d);
        glow.shadows.push_back({ai_glow_color(phase + d).with_alpha(shadow_alpha), 5.0 * std::cos(theta),
                                5.0 * std::sin(theta), 18, -2, false});
    }
    return glow;
}

// The frame's 1.5 padding is the ring in which the backdrop shows around the element, and the
// radius grows by the same 1.5 so that both curves stay parallel. The backdrop is added before the
// content so that it lies behind it.
qui::AnyElement ai_glow_frame(const std::string& id, bool working, float radius, qui::AnyElement element) {
    // Starts at zero intensity, for which the backdrop paints nothing, until the hook has filled
    // it in.
    auto glow_state = std::make_shared<AiGlow>(ai_glow(0, 0));
    auto frame = std::make_unique<qui::Div>(qui::div().relative().flex().flex_col().p(1.5).rounded(radius + 1.5));
    frame->add_before_layout([id, working, glow_state](qui::Element& e, qui::Window& window) {
        float phase = 0, intensity = 0;
        if (working) {
            phase = static_cast<float>(
                qui::animation_progress(window, id + "-glow", {std::chrono::milliseconds(3600), qui::linear, true}));
            intensity = 1;
        } else {
            // The fade has its own animation id, apart from the looping one. Halfway through its
            // 900 ms, p is about 0.97, so the intensity is already down to 0.03 while the phase
            // has drifted to about 0.145.
            const auto p = static_cast<float>(ease_out_power(
                qui::animation_progress(window, id + "-glow-out", {std::chrono::milliseconds(900), qui::linear, false}), 5));
            phase = 0.15f * p;
            intensity = 1 - p;
        }
        *glow_state = ai_glow(phase, intensity);
        e.style().shadows = glow_state->shadows;
    });
    frame->add_child(glow_backdrop(glow_state, radius + 1.5f));
    frame->add_child(qui::into_element(qui::div().relative().flex().flex_col().child(std::move(element))));
    return frame;
}

qui::AnyElement entrance_animation(qui::AnyElement element, std::string id, float distance,
                                   std::chrono::milliseconds duration) {
    // Relative position lets the top inset shift the element from its normal place. With a
    // distance of 12, halfway through the time p is 0.875, so it stands 1.5 below its final
    // position at opacity 0.875.
    element->style().position = qui::Position::Relative;
    element->add_before_layout([id = std::move(id), distance, duration](qui::Element& e, qui::Window& window) {
        const double p = ease_out_power(qui::animation_progress(window, id, {duration, qui::linear, false}), 3);
        e.style().opacity = p;
        e.style().inset.top = qui::px(static_cast<double>(distance) * (1.0 - p));
    });
    return element;
}

qui::AnyElement reader_spinner(double size, qui::Hsla color) {
    qui::Icon spinner = icon("arrow.clockwise", size, color);
    spinner.set_element_id("reader-spinner");
    spinner.add_before_layout([](qui::Element& e, qui::Window& window) {
        const double turn =
            qui::animation_progress(window, "reader-spinner", {std::chrono::milliseconds(900), qui::linear, true});
        // Linear progress makes the loop seamless, as 360 degrees looks the same as 0.
        qui::Transform transform;
        transform.rotation = 360.0 * turn;
        e.style().transform = transform;
    });
    return qui::into_element(std::move(spinner));
}

}  // namespace quillery
