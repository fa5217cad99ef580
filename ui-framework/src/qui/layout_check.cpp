/*
 * Looks for layout faults a user would notice in a window: text that overlaps, is cut or is lost,
 * scroll ends out of reach, and scroll bars or focus rings that do not show. check_layout reads
 * the current frame in one walk over its layers, collecting texts and opaque surfaces in paint
 * order, and compares them once the walk is done. check_scroll_bars and check_focus_rings drive
 * the window instead: they move the pointer or the focus, let it redraw, then look. scroll_to_ends
 * brings containers to their far end, so that a later check sees what lies there.
 */
#include "qui/layout_check.h"

#include "qui/focus_order.h"
#include "qui/inline_part.h"
#include "qui/layout.h"
#include "qui/scroll_bar.h"
#include "qui/text.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace qui::testing {

namespace {

// Less than this much overlap, overhang or shortfall (in px) is rounding.
constexpr double kSlack = 1.0;
// A background at least this opaque hides what was painted under it.
constexpr double kOpaque = 0.75;
// Texts fainter than this are not being shown (a fade at its start).
constexpr double kVisible = 0.05;
// A font's ascent and descent keep room above and below its glyphs (for
// accents): a line box this much shorter still keeps lines apart, as tight
// display titles set theirs.
constexpr double kLineBoxAllowance = 0.1;

// One visible row of a text; a text of three rows adds up to three of these, all with the same
// order.
struct PaintedText {
    const Element* element;
    QRectF glyphs;  // the visible part, window coordinates
    std::size_t order;
};

// An area painted opaquely enough to hide texts with a smaller order.
struct Surface {
    QRectF area;
    std::size_t order;
};

// The clip an element's content is painted under, and the part of it that
// does not scroll: text reaching past a scrolling edge can be scrolled to.
struct Clip {
    QRectF painted;
    QRectF fixed;
};

// Names an element by the nearest id at or above it, with the first 48 characters of a text: a
// Text without an id inside "toolbar" reads as toolbar «Save».
std::string where(const Element& element) {
    const Element* named = &element;
    while (named && named->element_id().empty()) named = named->parent();
    std::string out = named ? named->element_id() : std::string("(no id)");
    if (const auto* text = dynamic_cast<const Text*>(&element)) out += " «" + text->content().left(48).toStdString() + "»";
    return out;
}

bool clips(Overflow overflow) { return overflow != Overflow::Visible; }

// Clipping happens inside the border: a box from 0 to 100 with 1 px borders clips to 1..99, and a
// painted clip of 20..200 becomes 20..99. The painted part shrinks for any overflow but Visible,
// the fixed part for Hidden alone, and each axis is handled by itself.
Clip clip_for_children(const Element& element, const Clip& clip) {
    const Style& s = element.style();
    const QRectF inner = element.bounds().adjusted(s.border_widths.left, s.border_widths.top, -s.border_widths.right,
                                                   -s.border_widths.bottom);
    Clip out = clip;
    const auto narrow = [&inner](QRectF& rect, bool horizontal) {
        if (horizontal) {
            rect.setLeft(std::max(rect.left(), inner.left()));
            rect.setRight(std::min(rect.right(), inner.right()));
        } else {
            rect.setTop(std::max(rect.top(), inner.top()));
            rect.setBottom(std::min(rect.bottom(), inner.bottom()));
        }
    };
    if (clips(s.overflow_x)) narrow(out.painted, true);
    if (clips(s.overflow_y)) narrow(out.painted, false);
    if (s.overflow_x == Overflow::Hidden) narrow(out.fixed, true);
    if (s.overflow_y == Overflow::Hidden) narrow(out.fixed, false);
    // What lies inside a scroll container can be scrolled into view past
    // whatever cuts it further out.
    constexpr double kFar = 1e9;
    // Undoes the cuts made further out on this axis; a Hidden element deeper inside narrows the
    // range again from there.
    if (s.overflow_x == Overflow::Scroll) out.fixed.setLeft(-kFar), out.fixed.setRight(kFar);
    if (s.overflow_y == Overflow::Scroll) out.fixed.setTop(-kFar), out.fixed.setBottom(kFar);
    return out;
}

// Where the content of a scroll container reaches: its descendants, down
// to those that clip what they hold and to nested overlays left out.
void extend_by_content(const Element& element, QRectF& extent) {
    for (const auto& child : element.child_elements()) {
        if (child->deferred_priority() || child->style().display == Display::None) continue;
        const QRectF bounds = child->bounds();
        // A child without a size adds nothing itself, but its own children are still visited, as
        // they may have one. Clipping on either axis ends the descent.
        if (bounds.width() > 0 && bounds.height() > 0) extent |= bounds;
        const Style& s = child->style();
        if (!clips(s.overflow_x) && !clips(s.overflow_y)) extend_by_content(*child, extent);
    }
}

class FrameWalk {
public:
    explicit FrameWalk(QSizeF window_size) : window_(QPointF(0, 0), window_size) {}

    // Each layer starts with the whole window as its clip, while order_ runs on from one layer to
    // the next, so a later layer counts as painted above the earlier ones.
    void walk_layer(Element& layer) { visit(layer, {window_, window_}, 1.0); }
    void report_overlaps();
    // Moves the list out, so it is taken once, after the walk and report_overlaps.
    std::vector<LayoutFault> take_faults() { return std::move(faults_); }

private:
    void visit(Element& element, const Clip& clip, double opacity);
    void look_at_text(Text& text, const Clip& clip);
    void look_at_scrolling(const Element& element);
    bool covered_after(std::size_t order, const QRectF& area) const;
    void fault(LayoutFault::Kind kind, const Element& element, QRectF area, std::string detail = {}) {
        faults_.push_back({kind, where(element) + detail, area});
    }

    QRectF window_;
    std::size_t order_ = 0;
    std::vector<PaintedText> texts_;
    std::vector<Surface> surfaces_;
    std::vector<LayoutFault> faults_;
};

void FrameWalk::visit(Element& element, const Clip& clip, double opacity) {
    const Style& s = element.style();
    if (s.display == Display::None) return;
    const ElementGeometry& g = element.geometry();
    // Skips the whole subtree. An element whose own bounds are empty is still walked, since its
    // children can reach outside it.
    if (g.clip.isEmpty() && !g.bounds.isEmpty()) return;  // scrolled out of view: not painted
    opacity *= std::max(0.0, s.opacity);
    ++order_;
    // The opacity passed down counts too: a background of alpha 0.8 under a total opacity of 0.9
    // comes to 0.72 and hides nothing.
    if (s.background && s.background->a * opacity >= kOpaque)
        surfaces_.push_back({element.bounds().intersected(clip.painted), order_});
    if (auto* text = dynamic_cast<Text*>(&element); text && opacity >= kVisible) look_at_text(*text, clip);
    look_at_scrolling(element);
    const Clip inner = clip_for_children(element, clip);
    for (auto& child : element.child_elements())
        if (!child->deferred_priority()) visit(*child, inner, opacity);
}

// Checks one text row by row and records its visible rows for report_overlaps. Blank, fully
// transparent and unshaped texts have nothing to judge.
void FrameWalk::look_at_text(Text& text, const Clip& clip) {
    if (text.content().trimmed().isEmpty()) return;
    const ResolvedTextStyle& style = text.text_style();
    if (style.color.a <= 0) return;
    text.painted_area();  // shapes the text as it is painted in its box
    const ShapedText* shaped = text.shaped();
    if (!shaped) return;
    const QRectF box = text.bounds();
    const double align = style.align == TextAlign::Center ? 0.5 : style.align == TextAlign::Right ? 1.0 : 0.0;
    const bool ellipsised = style.overflow == TextOverflow::Ellipsis;
    // Truncated text leaves characters out by design, so the comparison is made just for text that
    // claims to be whole.
    if (!shaped->truncated() && !draws_all_of(text.content(), shaped->drawn_text()))
        fault(LayoutFault::Kind::LostText, text, box,
              " (draws «" + shaped->drawn_text().left(48).toStdString() + "»)");
    // Keeps a text of many rows to one fault of each kind.
    bool short_reported = false, clip_reported = false;
    for (int row = 0; row < shaped->row_count(); ++row) {
        const QRectF line = shaped->row_glyph_box(row);
        if (line.width() <= 0) continue;
        // Row boxes come without the alignment, so it is added here: a 60 px row centred in a 100
        // px box moves right by 20. A row wider than its box gets no shift.
        const double dx = std::max(0.0, box.width() - line.width()) * align;
        const QRectF glyphs = line.translated(box.topLeft() + QPointF(dx, 0));
        // With a 20 px glyph box, a line box of 19 px passes and one of 17 px is reported. This
        // comes before the visibility test, so rows out of sight are judged too.
        if (!short_reported && shaped->line_height() < line.height() * (1 - kLineBoxAllowance)) {
            short_reported = true;
            fault(LayoutFault::Kind::ShortLineBox, text, glyphs,
                  " (line box " + std::to_string(shaped->line_height()) + " px, font " + std::to_string(line.height()) +
                      " px)");
        }
        const QRectF visible = glyphs.intersected(clip.painted);
        if (visible.isEmpty()) continue;
        const QRectF reach = clip.fixed.adjusted(-kSlack, -kSlack, kSlack, kSlack);
        // The row must touch the fixed part and also stick out of it by more than the slack: where
        // that part ends at 100, glyphs ending at 100.8 pass and at 103 are reported. Text with an
        // ellipsis style is exempt.
        if (!ellipsised && !clip_reported && glyphs.intersects(clip.fixed) && !reach.contains(glyphs)) {
            clip_reported = true;
            fault(LayoutFault::Kind::ClippedText, text, glyphs);
        }
        texts_.push_back({&text, visible, order_});
    }
}

// Compares where the content ends with the furthest point scrolling can show. Needs the bounds and
// the scroll state to come from the same frame.
void FrameWalk::look_at_scrolling(const Element& element) {
    const auto* inter = element.interactivity_if_any();
    if (!inter || !inter->scroll) return;
    const Style& s = element.style();
    const ScrollState& state = *inter->scroll;
    QRectF extent = element.bounds();
    extend_by_content(element, extent);
    const QRectF bounds = element.bounds();
    // Child bounds are taken as already shifted by the current offset, so just the remaining
    // travel is added. With the container's bottom at 300, an offset of 200 and a maximum of 500,
    // content down to 600 can be reached; content ending at 640 is reported as 40 px too low.
    const double bottom = bounds.bottom() + state.max_offset.y() - state.offset.y();
    const double right = bounds.right() + state.max_offset.x() - state.offset.x();
    if (s.overflow_y == Overflow::Scroll && extent.bottom() > bottom + kSlack)
        fault(LayoutFault::Kind::UnreachableScrollEnd, element, extent,
              " (content ends " + std::to_string(extent.bottom() - bottom) + " px below the furthest scroll)");
    if (s.overflow_x == Overflow::Scroll && extent.right() > right + kSlack)
        fault(LayoutFault::Kind::UnreachableScrollEnd, element, extent,
              " (content ends " + std::to_string(extent.right() - right) + " px right of the furthest scroll)");
}

// A single surface must contain the area; two that cover half each do not count. The strict
// comparison keeps a text's own background, which shares its order, from hiding it.
bool FrameWalk::covered_after(std::size_t order, const QRectF& area) const {
    return std::any_of(surfaces_.begin(), surfaces_.end(),
                       [&](const Surface& s) { return s.order > order && s.area.contains(area); });
}

// texts_ is filled in paint order, so of a pair the one with the smaller index lies underneath.
// Needs all layers walked first, because a later layer may bring the overlapping text or the
// surface that hides it.
void FrameWalk::report_overlaps() {
    for (std::size_t i = 0; i < texts_.size(); ++i) {
        for (std::size_t j = i + 1; j < texts_.size(); ++j) {
            const PaintedText& under = texts_[i];
            const PaintedText& over = texts_[j];
            if (under.element == over.element) continue;
            const QRectF both = under.glyphs.intersected(over.glyphs);
            // Both sides must exceed the slack: an overlap of 30 by 0.8 px is ignored.
            if (both.width() <= kSlack || both.height() <= kSlack) continue;
            // Surfaces after the lower text count, including the upper text's own background: a
            // label on an opaque panel above another text is no fault.
            if (covered_after(under.order, both)) continue;
            faults_.push_back({LayoutFault::Kind::OverlappingText, where(*over.element) + " over " + where(*under.element),
                               both});
        }
    }
}

const char* kind_name(LayoutFault::Kind kind) {
    switch (kind) {
    case LayoutFault::Kind::OverlappingText: return "overlapping text";
    case LayoutFault::Kind::ShortLineBox: return "line box shorter than its font";
    case LayoutFault::Kind::ClippedText: return "text cut without an ellipsis";
    case LayoutFault::Kind::UnreachableScrollEnd: return "scroll container does not reach its end";
    case LayoutFault::Kind::LostText: return "text its lines do not draw";
    case LayoutFault::Kind::MissingScrollBar: return "scroll bar missing";
    case LayoutFault::Kind::MissingFocusRing: return "focus ring missing";
    }
    return "";
}

}  // namespace

// Reduces a text to the characters that leave a mark of their own, so that line breaks and dropped
// spaces make no difference: "a b" and "ab" both give "ab". Combining marks go too, so a missing
// one is not noticed. It works on UTF-16 units; surrogates fall in none of the skipped categories
// and are kept.
QString visible_characters(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isSpace()) continue;
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format:
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph: continue;
        default: out += c;
        }
    }
    return out;
}

bool draws_all_of(QStringView text, QStringView drawn) { return visible_characters(text) == visible_characters(drawn); }

std::vector<LayoutFault> check_layout(Window& window) {
    // The walk reads geometry from the last frame, so a window that is dirty or has no tree yet is
    // drawn first.
    if (window.is_dirty() || !window.root_element()) window.draw();
    FrameWalk walk(window.size());
    for (Element* layer : window.paint_layers()) walk.walk_layer(*layer);
    walk.report_overlaps();
    return walk.take_faults();
}

namespace {

// Sets both axes to the maximum known from the last layout and tells whether anything changed.
bool scroll_element_to_end(Element& element) {
    bool moved = false;
    if (auto* inter = element.interactivity_if_any(); inter && inter->scroll && inter->scroll->offset != inter->scroll->max_offset) {
        inter->scroll->offset = inter->scroll->max_offset;
        moved = true;
    }
    // The call stands before the ||, otherwise the first move would short-circuit and leave the
    // remaining siblings unscrolled.
    for (auto& child : element.child_elements()) moved = scroll_element_to_end(*child) || moved;
    return moved;
}

}  // namespace

void scroll_to_ends(Window& window) {
    // A draw at the new offset can measure more content and push the end further, so this repeats
    // until a round moves nothing. Six rounds bound it for content that keeps growing; after the
    // last one the window is notified but not drawn here.
    for (int round = 0; round < 6; ++round) {
        if (window.is_dirty() || !window.root_element()) window.draw();
        bool moved = false;
        for (Element* layer : window.paint_layers()) moved = scroll_element_to_end(*layer) || moved;
        if (!moved) return;
        window.notify();
    }
}

namespace {

// Less than this much (in px) outside what shows is rounding.
constexpr double kBarSlack = 0.5;

// Multiplies the opacities of the element and all its ancestors, as the frame walk does on its way
// down.
bool under_faded_ancestor(const Element& element) {
    double opacity = 1;
    for (const Element* e = &element; e; e = e->parent()) opacity *= std::max(0.0, e->style().opacity);
    return opacity < kVisible;
}

// Whether a press at the point reaches the element or something it holds.
bool press_reaches(const Window& window, QPointF point, const Element& element) {
    const Hitbox* top = nullptr;
    // The last hitbox that contains the point wins, so later ones count as lying on top.
    for (const Hitbox& hit : window.hitboxes())
        if (hit.clip.contains(point)) top = &hit;
    // Climbing from the hit element lets a press on a descendant count for the container.
    for (const Element* e = top ? top->element : nullptr; e; e = e->parent())
        if (e == &element) return true;
    return false;
}

Element* find_by_global_id(Element& element, const std::string& id) {
    if (element.global_id() == id) return &element;
    for (auto& child : element.child_elements())
        if (Element* found = find_by_global_id(*child, id)) return found;
    return nullptr;
}

// Looks the id up in the layers of the current frame, which lets callers hold ids instead of
// element pointers while the window redraws. With a repeated id the first match is returned.
Element* find_in_frame(const Window& window, const std::string& id) {
    for (Element* layer : window.paint_layers())
        if (Element* found = find_by_global_id(*layer, id)) return found;
    return nullptr;
}

// The containers of the last frame that can scroll and that a press at the centre of what shows reaches.
std::vector<std::string> scrolling_containers(const Window& window) {
    std::vector<std::string> ids;
    for (const Hitbox& hit : window.hitboxes()) {
        const Element& e = *hit.element;
        const auto* inter = e.interactivity_if_any();
        if (!inter || !inter->scroll || under_faded_ancestor(e)) continue;
        // One bar is enough; look_at_bars later goes through both axes.
        const bool scrolls = scroll_bar_geometry(e, *inter->scroll, ScrollAxis::Vertical) ||
                             scroll_bar_geometry(e, *inter->scroll, ScrollAxis::Horizontal);
        if (scrolls && press_reaches(window, e.geometry().clip.center(), e)) ids.push_back(e.global_id());
    }
    return ids;
}

void settle(Window& window) {
    // Four draws at most, so a window that stays dirty, as during a long animation, does not hold
    // the check up. It may then still be dirty on return.
    for (int i = 0; i < 4 && window.is_dirty(); ++i) window.draw();
}

// Whether the container, hovered, draws each of its bars with a thumb inside
// what shows and a press on that thumb reaches.
void look_at_bars(const Window& window, const Element& container, std::vector<LayoutFault>& faults) {
    // The caller must have made sure that the container has interactivity and a scroll state.
    const ScrollState& state = *container.interactivity_if_any()->scroll;
    const QRectF shows = container.geometry().clip.adjusted(-kBarSlack, -kBarSlack, kBarSlack, kBarSlack);
    for (const ScrollAxis axis : {ScrollAxis::Vertical, ScrollAxis::Horizontal}) {
        const auto bar = scroll_bar_geometry(container, state, axis);
        if (!bar) continue;
        const std::string name = where(container) + (axis == ScrollAxis::Vertical ? " (vertical)" : " (horizontal)");
        const auto hit = window.scroll_bars().bar_at(bar->thumb.center());
        // The tests run from drawn, to in sight, to reachable, and the first that fails is the one
        // reported, so a bar yields at most one fault. Anything short of full opacity counts as
        // not drawn, which is why the caller settles the window after moving the pointer.
        if (state.bar.opacity < 1)
            faults.push_back({LayoutFault::Kind::MissingScrollBar, name + " not drawn under the pointer", bar->track});
        else if (!shows.contains(bar->thumb))
            faults.push_back({LayoutFault::Kind::MissingScrollBar, name + " thumb outside what shows", bar->thumb});
        else if (!hit || hit->container != &container || hit->axis != axis)
            faults.push_back({LayoutFault::Kind::MissingScrollBar, name + " thumb under something else", bar->thumb});
    }
}

}  // namespace

// Rests the pointer on one container at a time and checks the bars of those it hovers. Moves the
// pointer and redraws, so the window does not stay as it was.
std::vector<LayoutFault> check_scroll_bars(Window& window) {
    if (window.is_dirty() || !window.root_element()) window.draw();
    std::vector<LayoutFault> faults;
    std::vector<std::string> waiting = scrolling_containers(window);
    while (!waiting.empty()) {
        // The last met lies innermost: resting on it rests on the containers around it too.
        const std::string next = waiting.back();
        if (Element* element = find_in_frame(window, next))
            window.dispatch_mouse_move({element->geometry().clip.center(), std::nullopt, {}});
        settle(window);
        // One move can serve several containers: with the pointer on an inner list, the panel
        // around it is hovered too and both leave the list together. The id just tried is removed
        // even if it was not found or not hovered, so each round shortens the list and the loop
        // ends. That id is a copy, since erasing would invalidate a reference into the list.
        std::erase_if(waiting, [&](const std::string& id) {
            if (id != next && !window.is_hovered(id)) return false;
            Element* container = find_in_frame(window, id);
            const auto* inter = container ? container->interactivity_if_any() : nullptr;
            if (inter && inter->scroll) look_at_bars(window, *container, faults);
            return true;
        });
    }
    // Takes the pointer out again, so the last container is not left hovered.
    window.dispatch_mouse_exit();
    return faults;
}

// Steps the focus forward like a user pressing Tab, from wherever it stands, for at most `most`
// stops, and leaves it at the last one.
std::vector<LayoutFault> check_focus_rings(Window& window, std::size_t most) {
    settle(window);
    std::vector<LayoutFault> faults;
    std::set<std::pair<std::string, const InlinePart*>> met;
    for (std::size_t i = 0; i < most; ++i) {
        window.focus_next();
        settle(window);
        const Element* e = window.focused_element();
        const InlinePart* part = window.focused_part();
        // The part belongs to the key because one element can hold several inline stops under the
        // same global id. The first pair met twice means the focus has come round.
        if (!e || !met.insert({e->global_id(), part}).second) break;  // round, or nothing to stop at
        // A text input focused as a whole is not required to draw a ring; a part inside one is.
        if (is_text_input(*e) && !part) continue;
        const auto& ring = window.focus_ring();
        if (!ring) faults.push_back({LayoutFault::Kind::MissingFocusRing, where(*e) + " draws no ring", e->bounds()});
        else if ((ring->bounds & ring->clip).isEmpty())
            faults.push_back({LayoutFault::Kind::MissingFocusRing, where(*e) + " ring out of sight", ring->bounds});
    }
    return faults;
}

// Each fault starts with a line break, so the result can be appended to a message; no faults give
// an empty string.
std::string describe(const std::vector<LayoutFault>& faults) {
    std::ostringstream out;
    for (const LayoutFault& f : faults) {
        const QRectF& a = f.area;
        out << "\n  " << kind_name(f.kind) << ": " << f.where << " at (" << a.x() << ", " << a.y() << ") " << a.width()
            << "x" << a.height();
    }
    return out.str();
}

}  // namespace qui::testing
