/*
 * Supplies pooled memory for elements, paints the element tree and wraps views as elements. Memory
 * comes from per-thread free lists sorted by size, with the heap used for large sizes, under
 * AddressSanitizer and once the thread's pool is gone. Painting draws the box, content and
 * children in a fixed order and recurses through paint_children, which skips what needs no
 * repaint. A view becomes a slot that renders it when render_slot is called.
 */
#include "qui/element.h"

#include "qui/box_painter.h"
#include "qui/fluent.h"
#include "qui/occlusion.h"
#include "qui/paint_context.h"
#include "qui/scroll_bar.h"
#include "qui/window.h"

#include <QPainter>
#include <array>
#include <cstddef>
#include <new>
#include <utility>

namespace qui {

Element::~Element() = default;

namespace {

// Freed element memory by size, in steps of 64 bytes up to a bound, kept
// for the next elements the freeing thread makes. Under AddressSanitizer
// every element has memory of its own, so it still sees their lifetimes.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

class ElementPool {
public:
    static constexpr std::size_t kStep = 64, kLargest = 4096, kKeptBytes = 16 << 20;
    // Rounds up to a multiple of 64: 100 becomes 128, and 128 stays 128.
    static std::size_t rounded(std::size_t size) { return (size + kStep - 1) / kStep * kStep; }

    ~ElementPool() {
        // Set before the lists are freed, so later deletes on this thread go to the heap instead
        // of a destroyed pool.
        gone = true;
        for (Block* head : free_)
            while (head) ::operator delete(std::exchange(head, head->next));
    }
    void* take(std::size_t size) {
        Block*& head = free_[size_step(size)];
        if (!head) return ::operator new(rounded(size));
        kept_ -= rounded(size);
        return std::exchange(head, head->next);
    }
    // The memory may have been taken on another thread; each block is a heap allocation of its
    // own, so this pool can keep or free it.
    void give(void* memory, std::size_t size) {
        if (kept_ + rounded(size) > kKeptBytes) {
            ::operator delete(memory);
            return;
        }
        Block*& head = free_[size_step(size)];
        // The link is written into the freed memory itself, so keeping a block allocates nothing.
        head = new (memory) Block{head};
        kept_ += rounded(size);
    }
    // Set once the thread's pool is gone: later elements of the thread go
    // straight to the heap and back.
    static thread_local bool gone;

private:
    struct Block {
        Block* next;
    };
    static std::size_t size_step(std::size_t size) { return (size + kStep - 1) / kStep; }
    // Indexed by size in steps: 100 bytes use list 2 and 4096 use list 64, hence the extra slot.
    std::array<Block*, kLargest / kStep + 1> free_{};
    std::size_t kept_ = 0;
};
// The program's own threads are there from the start, so the pool's
// thread-local state can sit in the static block, read without a call.
#if defined(__GNUC__)
#define QUI_STATIC_TLS [[gnu::tls_model("initial-exec")]]
#else
#define QUI_STATIC_TLS
#endif
QUI_STATIC_TLS thread_local bool ElementPool::gone = false;

ElementPool& pool() {
    QUI_STATIC_TLS thread_local ElementPool elements;
    return elements;
}

}  // namespace

// The size limit must match the one in operator delete. Rounding matters even without a pool here:
// a 70-byte element may be deleted on a thread whose pool lives, then be reused there for 120
// bytes.
void* Element::operator new(std::size_t size) {
    if (!kPooled || size > ElementPool::kLargest) return ::operator new(size);
    // Memory that may reach a pool has the size of its step.
    if (ElementPool::gone) return ::operator new(ElementPool::rounded(size));
    return pool().take(size);
}

// The size must be the one given to operator new, since it alone picks the list.
void Element::operator delete(void* memory, std::size_t size) {
    if (!kPooled || size > ElementPool::kLargest || ElementPool::gone) return ::operator delete(memory);
    pool().give(memory, size);
}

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
    // Multiplies the inherited opacity, so 0.5 inside 0.5 paints at 0.25.
    if (s.opacity < 1) p.setOpacity(p.opacity() * std::max(0.0, s.opacity));
    const QRectF box = bounds();
    if (!s.transform.is_identity()) {
        // Must stay the same transform as element_transform in damage.cpp, or damage would be
        // recorded in the wrong place.
        const QPointF centre = box.center();
        p.translate(centre + QPointF(s.transform.dx, s.transform.dy));
        p.rotate(s.transform.rotation);
        p.scale(s.transform.sx, s.transform.sy);
        p.translate(-centre);
    }
    const double dpr = context.device_pixel_ratio();
    BoxPainter::paint_outer_shadows(p, box, s, dpr);
    if (s.background && !s.background->is_transparent()) {
        if (const auto shown = shown_background(*this, context)) BoxPainter::paint_background_within(p, box, s, *shown, dpr);
        else BoxPainter::paint_background(p, box, s, dpr);
    }
    paint_content(context);
    // Children and scroll bars are clipped to the inside of the border; inset shadows and the
    // border follow after the clip is lifted, so they lie on top.
    if (!children_.empty()) {
        const bool clips = s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
        const bool rounded = clips && !s.radii.is_zero();
        if (clips) {
            p.save();
            const auto& w = s.border_widths;
            const QRectF inner = box.adjusted(w.left, w.top, -w.right, -w.bottom);
            if (rounded) p.setClipPath(rounded_rect_path(inner, s.radii), Qt::IntersectClip);
            else p.setClipRect(inner, Qt::IntersectClip);
        }
        if (rounded) context.enter_rounded_clip();
        paint_children(context);
        paint_scroll_bars(*this, context);
        if (rounded) context.leave_rounded_clip();
        if (clips) p.restore();
    }
    BoxPainter::paint_inset_shadows(p, box, s, dpr);
    BoxPainter::paint_border(p, box, s, dpr);
    p.restore();
}

void Element::paint_children(PaintContext& context) {
    for (auto& child : children_) {
        if (child->deferred_priority()) continue;  // painted by the window above the rest
        const auto& g = child->geometry();
        if (g.clip.isEmpty() && !g.bounds.isEmpty()) continue;
        // The extent covers descendants too, so one test skips a whole subtree. DamageTracker sets
        // it, so a frame must be recorded before it is painted.
        if (!context.needs(child->paint_extent())) continue;
        child->paint(context);
    }
}

// The string is parsed once, when the handler is made; one that does not parse asserts in debug
// builds. Only a match stops propagation, so other keys still reach further handlers.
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
    // An empty view yields a null element, so a slot made here has a view to render.
    if (!view) return nullptr;
    return std::make_unique<ViewSlot>(view);
}

}  // namespace qui
