#include "qui/element.h"

#include "qui/box_painter.h"
#include "qui/fluent.h"
#include "qui/paint_context.h"
#include "qui/window.h"

#include <QPainter>

namespace qui {

Element::~Element() = default;

Interactivity& Element::interactivity() {
    if (!interactivity_) interactivity_ = std::make_unique<Interactivity>();
    return *interactivity_;
}

std::optional<QSizeF> Element::measure(std::optional<double>, std::optional<double>) { return std::nullopt; }
void Element::prepare(LayoutPass&) {}
void Element::after_layout(LayoutPass&) {}
void Element::paint_content(PaintContext&) {}
AnyElement Element::render_slot(Window&) { return nullptr; }

QString Element::debug_name() const {
    return QString::fromStdString(id_.empty() ? global_id_ : id_);
}

void Element::paint(PaintContext& context) {
    const Style& s = style_;
    if (s.display == Display::None || s.opacity <= 0) return;  // nothing of it shows
    QPainter& p = context.painter();
    p.save();
    if (s.opacity < 1) p.setOpacity(p.opacity() * std::max(0.0, s.opacity));
    const QRectF box = bounds();
    if (!s.transform.is_identity()) {
        const QPointF centre = box.center();
        p.translate(centre + QPointF(s.transform.dx, s.transform.dy));
        p.rotate(s.transform.rotation);
        p.scale(s.transform.sx, s.transform.sy);
        p.translate(-centre);
    }
    const double dpr = context.device_pixel_ratio();
    BoxPainter::paint_outer_shadows(p, box, s, dpr);
    BoxPainter::paint_background(p, box, s);
    paint_content(context);
    if (!children_.empty()) {
        const bool clips = s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
        if (clips) {
            p.save();
            const auto& w = s.border_widths;
            const QRectF inner = box.adjusted(w.left, w.top, -w.right, -w.bottom);
            if (s.radii.is_zero()) p.setClipRect(inner, Qt::IntersectClip);
            else p.setClipPath(rounded_rect_path(inner, s.radii), Qt::IntersectClip);
        }
        paint_children(context);
        if (clips) p.restore();
    }
    BoxPainter::paint_inset_shadows(p, box, s, dpr);
    BoxPainter::paint_border(p, box, s);
    p.restore();
}

void Element::paint_children(PaintContext& context) {
    for (auto& child : children_) {
        if (child->deferred_priority()) continue;  // painted by the window above the rest
        const auto& g = child->geometry();
        if (g.clip.isEmpty() && !g.bounds.isEmpty()) continue;
        if (!context.needs(child->paint_extent())) continue;
        child->paint(context);
    }
}

std::function<void(const KeyDownEvent&, Window&)> handle_keystroke(const std::string& keystroke, std::function<void(Window&)> fn) {
    auto parsed = Keystroke::parse(keystroke);
    Q_ASSERT_X(parsed.has_value(), "on_key", keystroke.c_str());
    return [wanted = parsed.value_or(Keystroke{}), fn = std::move(fn)](const KeyDownEvent& event, Window& window) {
        if (!event.keystroke.matches(wanted)) return;
        window.stop_propagation();
        fn(window);
    };
}

AnyElement into_element(AnyElement element) { return element; }

namespace {
// Stands in the tree for a view until the layout pass renders it.
class ViewSlot final : public Element {
public:
    explicit ViewSlot(AnyView view) : view_(std::move(view)) {}
    bool is_render_slot() const override { return true; }
    AnyElement render_slot(Window& window) override {
        window.record_rendered_view(view_->entity_id());
        return view_->render(window);
    }

private:
    AnyView view_;
};
}  // namespace

AnyElement render_view(const AnyView& view) {
    if (!view) return nullptr;
    return std::make_unique<ViewSlot>(view);
}

}  // namespace qui
