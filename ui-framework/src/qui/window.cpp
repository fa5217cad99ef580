/*
 * Turns a root view into frames, paints them and tracks the keyboard focus. notify() marks the
 * window dirty and asks for one platform update; the paint that answers it goes through
 * begin_paint(), which draws a dirty frame, then paint_frame() and end_paint(). draw() builds the
 * element tree one to three times, lays it out and fills the hitboxes, id maps and overlay list
 * that painting, focus and lookups share. Those hold raw pointers into the current tree, so an
 * Element* taken from them is good until the next build. Damage is measured against the target
 * painted last, which decides between a partial and a full repaint.
 */
#include "qui/window.h"

#include "qui/accessibility.h"
#include "qui/app.h"
#include "qui/div.h"
#include "qui/damage.h"
#include "qui/frame_caches.h"
#include "qui/inline_part.h"
#include "qui/layout.h"
#include "qui/layout_cache.h"
#include "qui/native_surface.h"
#include "qui/paint_context.h"
#include "qui/scroll_bar.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace qui {

namespace {

constexpr auto kTooltipDelay = std::chrono::milliseconds(500);
constexpr int kMostDamagePieces = 12;
// Enough to find the focus a layer was opened from.
constexpr std::size_t kFocusHistory = 16;

// What a painter on the platform window paints into.
const QPaintDevice* device_of(QWindow* window) { return dynamic_cast<const QPaintDevice*>(window); }

double milliseconds(Window::Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

Element* find_by_id(Element* element, const std::string& id) {
    // A null element comes back as it is, so one test covers both the match and the missing tree.
    // The search is depth first, parents before children.
    if (!element || element->element_id() == id) return element;
    for (auto& child : element->child_elements())
        if (Element* found = find_by_id(child.get(), id)) return found;
    return nullptr;
}

Element* find_by_global_id(Element* element, const std::string& id) {
    if (!element || element->global_id() == id) return element;
    for (auto& child : element->child_elements())
        if (Element* found = find_by_global_id(child.get(), id)) return found;
    return nullptr;
}

}  // namespace

Window::Window(AnyView root, WindowOptions options)
    : root_(std::move(root)),
      options_(std::move(options)),
      layout_cache_(std::make_unique<LayoutCache>()),
      damage_(std::make_unique<DamageTracker>()),
      scroll_bars_(std::make_unique<ScrollBars>(*this)) {
    // The size is set before the surface is created, since the surface is handed this window and
    // may ask for it.
    size_ = QSizeF(options_.size);
    surface_ = NativeSurface::create(*this, options_);
    App::get().register_window(this);
    install_accessibility(*this);
    // A window with show off still gets a surface, but schedule_frame() ignores it while hidden;
    // it draws when render_image() finds it dirty.
    if (options_.show) {
        surface_->window()->show();
        if (options_.focusable && !App::no_activate()) surface_->window()->requestActivate();
    }
}

// The elements go while the surface still exists. The surface goes before the remaining members
// are destroyed, so events its teardown sends still meet live maps, and native_window() already
// gives null by then.
Window::~Window() {
    App::get().unregister_window(this);
    frame_root_.reset();
    surface_.reset();
}

QWindow* Window::native_window() const { return surface_ ? surface_->window() : nullptr; }

double Window::device_pixel_ratio() const { return surface_ ? surface_->window()->devicePixelRatio() : 1.0; }

void Window::resize(QSize size) {
    if (surface_) surface_->window()->resize(size);
    // The new size is taken at once instead of waiting for the platform's event; when that arrives
    // with the same size, the equality test drops it.
    handle_platform_resize(QSizeF(size));
}

void Window::handle_platform_resize(QSizeF size) {
    if (size == size_) return;
    size_ = size;
    notify();
}

void Window::notify() {
    // The flag is set even when no frame can be scheduled, so a hidden window redraws at its next
    // paint or render_image().
    dirty_ = true;
    schedule_frame();
}

void Window::schedule_frame() {
    // Any number of notifies before the next paint end in one update request, because
    // begin_paint() is what clears frame_scheduled_. A hidden window leaves the flag unset, so a
    // notify after it is shown can still ask for a frame.
    if (frame_scheduled_ || !surface_ || !surface_->window()->isVisible()) return;
    frame_scheduled_ = true;
    surface_->request_update();
}

bool Window::shows_entity(std::uint64_t entity_id) const {
    // An entity counts when its view was rendered in the last build, or when a state slot still
    // holds it although nothing rendered it.
    if (rendered_views_.contains(entity_id)) return true;
    return std::any_of(states_.begin(), states_.end(), [entity_id](const auto& s) { return s.second.entity_id == entity_id; });
}

void Window::draw() {
    // Rendering and layout run outside code that could ask for a draw; a nested call would replace
    // the tree being built.
    if (in_draw_) return;
    in_draw_ = true;
    const auto started = Clock::now();
    slot_render_time_ = {};
    // The number goes up once per draw, not per build, so state used in any of this draw's builds
    // survives the sweep below.
    ++frame_number_;
    Clock::duration render_time{};
    std::uint64_t first_pass = 0;
    // Hover styles follow the pointer in the frame where what lies under it
    // changed (content scrolled or moved): when the new layout puts other
    // elements under the pointer than those styled as hovered, the frame is
    // built once more with the new hover state.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint64_t pass = build_frame(render_time);
        if (attempt == 0) first_pass = pass;
        // Two attempts are the limit: a hover style that moves its element away from the pointer
        // would otherwise flip back and forth without end.
        if (!mouse_inside_ || hovered_at(mouse_position_) == hovered_) break;
        update_hover(mouse_position_);
    }
    // What the keyboard just focused scrolls into view in the frame it is drawn in.
    if (reveal_focus()) build_frame(render_time);
    // Sweeping waits until the last build is done, since a rebuild may use state and layout nodes
    // again. The layout cache gets the number of the first pass, so that all passes of this draw
    // count as one frame.
    sweep_element_state();
    layout_cache_->sweep(first_pass);
    scroll_bars_->update();
    // An OpenGL surface is painted whole: what changed only matters to
    // targets that keep their pixels.
    if (painted_target_ && painted_target_ == device_of(native_window())) damage_->invalidate();
    else damage_->record(paint_layers(), QRectF(QPointF(0, 0), size_));
    // Both flags are cleared before the updates below, so a notify from one of them leaves the
    // window dirty for the next frame instead of being wiped out here.
    dirty_ = false;
    in_draw_ = false;
    update_layers();
    keep_focus_drawn();
    update_focus_ring();
    // A rebuild for the revealed focus may have moved other elements under the pointer since the
    // hover was last compared.
    if (mouse_inside_) update_hover(mouse_position_);
    update_drag_target();
    render_time += slot_render_time_;
    timings_.render_ms = milliseconds(render_time);
    // Rendering done inside the layout pass is taken out of the layout time. With 10 ms in total,
    // 3 ms for the root view and 2 ms in slots, render_ms is 5 and layout_ms is 5.
    timings_.layout_ms = milliseconds(Clock::now() - started - render_time);
    if (animation_requested_) schedule_frame();
    accessibility_frame_drawn(*this);
}

std::uint64_t Window::build_frame(Clock::duration& render_time) {
    const auto started = Clock::now();
    rendered_views_.clear();
    // The request lasts for one build, so a running animation has to ask again in each frame it
    // wants followed by another.
    animation_requested_ = false;
    AnyElement content;
    if (root_) {
        rendered_views_.insert(root_->entity_id());
        content = root_->render(*this);
    }
    render_time += Clock::now() - started;
    // The view's root spans the window's width; it fills the height with h_full().
    auto root = std::make_unique<Div>();
    // In a column the width is the cross axis, which is how the view comes to span the window
    // while its height stays its own.
    root->style().direction = FlexDirection::Column;
    root->style().width = px(size_.width());
    root->style().height = px(size_.height());
    root->add_child(std::move(content));

    // The previous frame's elements go away now; nothing may point at them.
    hitboxes_.clear();
    deferred_.clear();
    by_id_.clear();
    by_focus_.clear();
    by_global_id_.clear();
    frame_layers_.clear();
    tooltip_root_.reset();
    drag_preview_root_.reset();
    frame_root_ = std::move(root);

    LayoutPass pass(*this, size_);
    const QRectF window_rect(QPointF(0, 0), size_);
    // The order matters from here: overlays look up their source elements in the laid out tree,
    // collect_frame() needs the geometry of both, and the tooltip check needs the overlay list
    // that collect_frame() fills.
    pass.layout_root(*frame_root_, nullptr, "", QPointF(0, 0), size_.width(), size_.height(), window_rect);
    layout_overlay_layers(pass);
    collect_frame();
    forget_implicit_focus();
    drop_tooltip_under_overlays();
    return pass.number();
}

void Window::layout_overlay_layers(LayoutPass& pass) {
    const QRectF window_rect(QPointF(0, 0), size_);
    // The tooltip says what the element under the pointer says now: a click
    // that changes the element's state changes its tooltip at once.
    if (!tooltip_source_.empty()) {
        // If the source is gone from the new tree, the builder found earlier stays in use.
        if (const Element* source = find_by_global_id(frame_root_.get(), tooltip_source_)) {
            const auto* inter = source->interactivity_if_any();
            tooltip_builder_ = inter ? inter->tooltip : nullptr;
        }
    }
    if (tooltip_builder_ && !tooltip_dismissed_) {
        const auto elapsed = App::get().clock().now() - tooltip_since_;
        if (elapsed >= kTooltipDelay) {
            AnyView view = tooltip_builder_(*this);
            if (view) {
                rendered_views_.insert(view->entity_id());
                tooltip_root_ = view->render(*this);
            }
            pass.render_slots(tooltip_root_);
            if (tooltip_root_) {
                // Below and right of the pointer, pushed back inside the window.
                const auto place = [this](QSizeF size) {
                    QPointF at = tooltip_anchor_;
                    // Too far right, the tooltip slides left; too low, it flips above the anchor.
                    // In a 1080 by 640 window, a 200 by 40 tooltip anchored at (1000, 620) goes to
                    // (880, 580). The lower bound of 0 keeps the top left corner visible when the
                    // tooltip is larger than the room it has.
                    if (at.x() + size.width() > size_.width()) at.setX(std::max(0.0, size_.width() - size.width()));
                    if (at.y() + size.height() > size_.height()) at.setY(std::max(0.0, tooltip_anchor_.y() - size.height()));
                    return at;
                };
                pass.layout_root_at_own_size(*tooltip_root_, nullptr, "tooltip", std::nullopt, place, window_rect);
            }
        } else if (!App::get().clock().is_manual() && !tooltip_timer_armed_) {
            tooltip_timer_armed_ = true;
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(kTooltipDelay - elapsed);
            // The cast to whole milliseconds rounds down, so one is added to keep the timer from
            // firing early: 299.6 ms left becomes 300. The platform window is the context object,
            // so Qt drops the callback when that window is destroyed. The callback just asks for a
            // frame, which measures the wait afresh and arms a new timer if the pointer's rest
            // began later.
            QTimer::singleShot(static_cast<int>(wait.count()) + 1, surface_->window(), [this] {
                tooltip_timer_armed_ = false;
                notify();
            });
        }
    }
    if (drag_ && drag_->started && drag_->payload.has_value()) {
        // The ids of this frame are collected after the overlays: look in the new tree.
        if (auto* source = find_by_id(frame_root_.get(), drag_->source_id); source && source->interactivity_if_any() &&
                                                           source->interactivity_if_any()->drag_preview) {
            // build_frame() has reset the preview, so a drag whose source is no longer in the tree
            // shows none.
            drag_preview_root_ = source->interactivity_if_any()->drag_preview(*this);
            pass.render_slots(drag_preview_root_);
        }
        if (drag_preview_root_)
            pass.layout_root(*drag_preview_root_, nullptr, "drag", mouse_position_, std::nullopt, std::nullopt, window_rect);
    }
}

void Window::collect_frame() {
    collect_element(*frame_root_);
    // Deferred overlays, lowest priority first, then in the order met;
    // overlays inside overlays join the list as they are found.
    for (std::size_t done = 0; done < deferred_.size();) {
        // Only the part not yet collected is sorted, so finished overlays keep their places. With
        // priorities 2 and 1 waiting, 1 is collected first; if it holds an overlay of priority 0,
        // that one comes next, giving 1, 0, 2. This is also the order paint_layers() paints them
        // in.
        std::stable_sort(deferred_.begin() + static_cast<std::ptrdiff_t>(done), deferred_.end(),
                         [](const Deferred& a, const Deferred& b) { return a.priority < b.priority; });
        // The pointer is copied out first, because collecting the element may add to deferred_ and
        // move its storage.
        Element* next = deferred_[done++].element;
        collect_element(*next);
    }
    // The tooltip is left out of collecting on purpose of its role: it gets no hitboxes and so
    // does not take the pointer from what lies under it.
    if (drag_preview_root_) collect_element(*drag_preview_root_);
}

namespace {

// Where an overlay draws: its wrapper may be a point with the panel placed
// off it, so the bounds of everything inside count.
QRectF extent_of(const Element& element) {
    QRectF extent = element.bounds();
    for (const auto& child : element.child_elements()) extent |= extent_of(*child);
    return extent;
}

}  // namespace

void Window::drop_tooltip_under_overlays() {
    if (!tooltip_root_) return;
    const QRectF tooltip = tooltip_root_->bounds();
    for (const Deferred& overlay : deferred_) {
        if (!extent_of(*overlay.element).intersects(tooltip)) continue;
        // A tooltip that belongs to something inside the overlay stays, even though the two
        // overlap.
        if (find_by_global_id(overlay.element, tooltip_source_)) continue;
        // No hitbox or id map points into the tooltip, so it can be dropped after collecting.
        tooltip_root_.reset();
        return;
    }
}

void Window::collect_element(Element& element) {
    // A hidden element takes its whole subtree with it: nothing inside can be found, focused or
    // hit.
    if (element.style().display == Display::None) return;
    // With duplicate ids, the first element met keeps the entry.
    if (!element.element_id().empty()) by_id_.try_emplace(element.element_id(), &element);
    if (const auto* inter = element.interactivity_if_any()) {
        if (inter->focus) by_focus_[inter->focus->id()] = &element;
        for (const InlinePart& part : inline_parts_of(element)) by_focus_[part.focus.id()] = &element;
        by_global_id_[element.global_id()] = &element;
        if (inter->layer) frame_layers_.push_back(&element);
        // Parents add their hitbox before their children, and overlays come after the main tree,
        // so a later hitbox lies over an earlier one.
        add_hitbox(&element, element.geometry().clip);
    } else if (!element.element_id().empty()) {
        add_hitbox(&element, element.geometry().clip);
    }
    for (auto& child : element.child_elements()) {
        // This comes before the clip test, so an overlay is kept even when its parent's clip
        // leaves nothing of it in view.
        if (auto priority = child->deferred_priority()) {
            defer(child.get(), *priority);
            continue;
        }
        const auto& g = child->geometry();
        // An element with empty bounds is still collected, since its children may be placed
        // outside it.
        if (g.clip.isEmpty() && !g.bounds.isEmpty()) register_ids(*child);  // out of view: findable, not hittable
        else collect_element(*child);
    }
}

// Overlays inside an out-of-view element are registered like other children and do not join
// deferred_, so they are not painted as layers. Entries already made by elements in view are left
// alone.
void Window::register_ids(Element& element) {
    if (!element.element_id().empty()) by_id_.try_emplace(element.element_id(), &element);
    // Scrolled out of view, a focused element keeps the focus and its keys.
    if (const auto* inter = element.interactivity_if_any()) {
        // A stop without a handle of its own is found through its global id, which is why that id
        // is registered for the focused one.
        if (inter->focus) by_focus_.try_emplace(inter->focus->id(), &element);
        else if (focused_ && is_focused_element(element)) by_global_id_.try_emplace(element.global_id(), &element);
        for (const InlinePart& part : inline_parts_of(element)) by_focus_.try_emplace(part.focus.id(), &element);
    }
    for (auto& child : element.child_elements()) register_ids(*child);
}

void Window::sweep_element_state() {
    // State last used in frame 7 is dropped at the end of the draw for frame 8, unless that draw
    // asked for it again.
    std::erase_if(states_, [this](const auto& item) { return item.second.used_frame < frame_number_; });
}

std::vector<Element*> Window::paint_layers() const {
    // Painting hands the position in this list to paint_focus_ring(), so the order here also
    // decides which layer a ring is drawn with.
    std::vector<Element*> layers{frame_root_.get()};
    for (const auto& d : deferred_) layers.push_back(d.element);
    if (tooltip_root_) layers.push_back(tooltip_root_.get());
    if (drag_preview_root_) layers.push_back(drag_preview_root_.get());
    return layers;
}

void Window::paint(QPainter& painter) {
    // A platform surface other than a backing store may hand out a fresh
    // buffer, so it is painted whole.
    const QPaintDevice* device = painter.device();
    const QSize device_size(device->width(), device->height());
    const auto damage = begin_paint(device, device_size, device != device_of(native_window()));
    paint_frame(painter, device->devicePixelRatioF(), damage);
    end_paint(damage.value_or(QRegion(QRect(QPoint(0, 0), device_size))));
}

void Window::paint_backing_store(QBackingStore& store, const QRegion& exposed) {
    const QSize size = store.size();
    const auto damage = begin_paint(&store, size, true);
    const QRegion region = damage.value_or(QRegion(QRect(QPoint(0, 0), size)));
    // With nothing damaged the store is not painted at all, but exposed areas are still flushed
    // from the pixels it holds.
    if (!region.isEmpty()) {
        store.beginPaint(region);
        QPaintDevice* device = store.paintDevice();
        {
            // The inner block ends the painter before endPaint(), which must not run while a
            // painter is active on the store's device.
            QPainter painter(device);
            paint_frame(painter, device->devicePixelRatioF(), damage);
        }
        store.endPaint();
    }
    if (const QRegion shown = region + exposed; !shown.isEmpty()) store.flush(shown);
    end_paint(region);
}

std::optional<QRegion> Window::begin_paint(const void* target, QSize target_size, bool target_keeps_pixels) {
    // Cleared before drawing, so that a frame requested during draw() is not mistaken for the one
    // being painted now.
    frame_scheduled_ = false;
    if (dirty_ || !frame_root_) draw();
    // Pending damage describes changes since the last paint into painted_target_, so another
    // target or another size needs everything. The comparison has to come before the two
    // assignments below.
    const bool keeps_pixels = target_keeps_pixels && frame_caches_enabled() && target == painted_target_ &&
                              target_size == painted_target_size_ && !damage_->everything_pending();
    painted_target_ = target;
    painted_target_size_ = target_size;
    if (!keeps_pixels) return std::nullopt;
    // Every stroke is clipped against every piece of the region: many pieces
    // are repainted as the box around them.
    const QRegion& pending = damage_->pending();
    // This is a copy, so the region outlives the reset of the tracker in end_paint().
    const QRegion damage = pending.rectCount() > kMostDamagePieces ? QRegion(pending.boundingRect()) : pending;
    double damaged = 0;
    for (const QRect& r : damage) damaged += static_cast<double>(r.width()) * r.height();
    // Repainting nearly all of the window costs more in pieces than whole.
    if (damaged >= size_.width() * size_.height() * 0.9) return std::nullopt;
    return damage;
}

void Window::end_paint(QRegion repainted) {
    // A paint that changed nothing leaves the last region in place.
    if (!repainted.isEmpty()) last_repainted_ = std::move(repainted);
    damage_->painted();
    if (animation_requested_) {
        // draw() has asked for the next frame, but without the dirty flag begin_paint() would
        // paint the same tree again.
        dirty_ = true;
        schedule_frame();
    }
}

void Window::paint_frame(QPainter& painter, double dpr, const std::optional<QRegion>& damage) {
    const auto started = Clock::now();
    painter.save();
    if (damage) painter.setClipRegion(*damage);
    // Source mode replaces the old pixels with transparency; blending a transparent colour over
    // them would leave them as they were.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    if (damage)
        for (const QRect& r : *damage) painter.fillRect(r, Qt::transparent);
    else
        painter.fillRect(QRectF(QPointF(0, 0), size_), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    PaintContext context(painter, *this, dpr, damage);
    const auto layers = paint_layers();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        // Layers outside the damage are skipped, while the ring is offered every layer, as it is
        // drawn apart from the layer's own extent.
        if (context.needs(layers[i]->paint_extent())) layers[i]->paint(context);
        paint_focus_ring(context, i);
    }
    painter.restore();
    timings_.paint_ms = milliseconds(Clock::now() - started);
}

QImage Window::render_image(double dpr) {
    // This path bypasses begin_paint() and end_paint(), so the damage still owed to the screen
    // stays pending.
    if (dirty_ || !frame_root_) draw();
    // Rounding up keeps partial pixels at the edge: 101 units at a ratio of 1.25 give 127 pixels.
    QImage image(static_cast<int>(std::ceil(size_.width() * dpr)), static_cast<int>(std::ceil(size_.height() * dpr)),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint_frame(painter, dpr);
    return image;
}

double Window::frame_opacity() const { return 1.0; }

// Focus

void Window::focus(const FocusHandle& handle) {
    // Focusing the same handle again fires no listeners and does not scroll it into view.
    if (focused_ && *focused_ == handle) return;
    const auto before = focused_;
    // The new focus is stored before the listeners run, so they already see it when they ask the
    // window.
    focused_ = handle;
    focus_history_.push_back(handle);
    if (focus_history_.size() > kFocusHistory) focus_history_.pop_front();
    tab_start_.clear();
    // A focus change made while a key is being dispatched counts as coming from the keyboard and
    // shows the ring.
    if (keys_dispatching_ > 0) focus_visible_ = true;
    // Whatever moved the focus, the user sees where it went.
    if (pressing_) reveal_.reset();
    else reveal_ = handle.id();
    fire_focus_change(before);
    notify();
    if (auto* im = QGuiApplication::inputMethod()) im->update(Qt::ImEnabled | Qt::ImCursorRectangle);
    refresh_input_method_hints();
}

void Window::blur() {
    if (!focused_) return;
    const auto before = focused_;
    focused_.reset();
    fire_focus_change(before);
    notify();
    // Without this the input method would keep composing for an input that lost focus.
    if (auto* im = QGuiApplication::inputMethod()) im->update(Qt::ImEnabled);
    refresh_input_method_hints();
}

void Window::fire_focus_change(const std::optional<FocusHandle>& before) {
    if (Element* e = before ? element_of_focus(before->id()) : nullptr; e && e->interactivity_if_any()->on_blur) {
        // The listener is copied because it may cause a new frame, which destroys the element and
        // the function stored in it while it runs.
        const auto on_blur = e->interactivity_if_any()->on_blur;
        on_blur(*this);
    }
    if (Element* e = focused_ ? element_of_focus(focused_->id()) : nullptr; e && e->interactivity_if_any()->on_focus) {
        const auto on_focus = e->interactivity_if_any()->on_focus;
        on_focus(*this);
    }
}

bool Window::focus_contains(const FocusHandle& outer) const {
    if (!focused_) return false;
    const Element* focused = element_of_focus(focused_->id());
    const Element* container = element_of_focus(outer.id());
    // When either one is not in the last frame there is no tree to walk, so a handle contains the
    // focus only if it is the focused one.
    if (!focused || !container) return *focused_ == outer;
    for (const Element* e = focused; e; e = e->parent())
        if (e == container) return true;
    return false;
}

// Queries

Element* Window::find_element(const std::string& id) const {
    // Elements scrolled out of view are found too, but hidden ones are not.
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

std::optional<QRectF> Window::bounds_of(const std::string& id) const {
    if (auto* e = find_element(id)) return e->bounds();
    return std::nullopt;
}

// Platform window controls

void Window::set_title(const QString& title) {
    options_.title = title;
    if (auto* w = native_window()) w->setTitle(title);
}

QString Window::title() const { return options_.title; }

void Window::minimize() {
    if (auto* w = native_window()) w->showMinimized();
}

void Window::toggle_maximize() {
    if (auto* w = native_window()) is_maximized() ? w->showNormal() : w->showMaximized();
}

bool Window::is_maximized() const {
    auto* w = native_window();
    return w && (w->windowStates() & Qt::WindowMaximized);
}

void Window::close() {
    // should_close is not asked here; calling close() is already the decision. Releasing the
    // window comes last, and nothing after it touches this object.
    if (on_close) on_close();
    if (auto* w = native_window()) w->hide();
    App::get().release_window(this);
}

void Window::activate() {
    if (auto* w = native_window()) {
        w->show();
        w->raise();
        w->requestActivate();
    }
}

void Window::start_system_move() {
    if (auto* w = native_window()) w->startSystemMove();
}

void Window::start_system_resize(Qt::Edges edges) {
    if (auto* w = native_window()) w->startSystemResize(edges);
}

QSize Window::display_size() const {
    QScreen* screen = native_window() ? native_window()->screen() : QGuiApplication::primaryScreen();
    // The available area leaves out space the desktop reserves, such as a task bar; without a
    // screen the size is invalid.
    return screen ? screen->availableGeometry().size() : QSize();
}

void Window::set_input_handler(const FocusHandle& handle, std::shared_ptr<InputHandler> handler) {
    // There is one slot for the whole window: a handler set for another handle replaces this one.
    input_handler_focus_ = handle.id();
    input_handler_ = std::move(handler);
    refresh_input_method_hints();
}

InputHandler* Window::input_handler() const {
    // A handler left from an input that lost the focus is kept but not returned, so text cannot
    // reach it.
    if (!focused_ || !input_handler_ || input_handler_focus_ != focused_->id()) return nullptr;
    return input_handler_.get();
}

std::vector<std::string> Window::context_stack() const {
    std::vector<std::string> out;
    for (Element* e : focus_path())
        if (const auto* inter = e->interactivity_if_any(); inter && !inter->key_context.empty()) out.push_back(inter->key_context);
    return out;
}

// FocusHandle

namespace {
std::uint64_t next_focus_id() {
    // Counting starts at 1, so no handle gets the id 0.
    static std::uint64_t next = 1;
    return next++;
}
}  // namespace

// Every handle built this way gets a new number, so one made anew for each frame would not match
// the focus; keep the handle and copy it.
FocusHandle::FocusHandle() : id_(std::make_shared<const std::uint64_t>(next_focus_id())) {}
bool FocusHandle::is_focused(const Window& window) const { return window.focused() && *window.focused() == *this; }
bool FocusHandle::contains_focused(const Window& window) const { return window.focus_contains(*this); }
void FocusHandle::focus(Window& window) const { window.focus(*this); }

}  // namespace qui
