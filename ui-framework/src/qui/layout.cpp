/*
 * Turns a tree of elements into placed boxes, with Yoga doing the flexbox computation. A root
 * first goes through prepare_tree, which settles ids, styles and render slots, then through
 * sync_root, which mirrors the tree into Yoga nodes; once Yoga has computed, place_tree turns its
 * parent-relative results into absolute bounds and clips. The order matters, since each step reads
 * what the one before wrote. Nodes come from the window's LayoutCache and may be kept from the
 * last frame, so whatever a node holds has to be overwritten or known to be unchanged. Scroll
 * offsets live in ScrollState, which place_tree corrects once it knows the content's size.
 */
#include "qui/layout.h"
#include "qui/accessibility.h"

#include "qui/fingerprint.h"
#include "qui/fluent.h"
#include "qui/layout_cache.h"
#include "qui/window.h"

#include <yoga/Yoga.h>

#include <algorithm>
#include <charconv>
#include <span>
#include <cmath>

namespace qui {

namespace {

// Styles hold doubles, while Yoga works in floats.
float f(double v) { return static_cast<float>(v); }

// Calls just one of the three setters, and does so for Auto as well: a kept node would otherwise
// go on with the pixels or percentage of an earlier style.
template <class SetPx, class SetPercent, class SetAuto>
void set_length(YGNodeRef node, const Length& length, SetPx set_px, SetPercent set_percent, SetAuto set_auto) {
    switch (length.kind) {
    case Length::Kind::Px: set_px(node, f(length.value)); break;
    case Length::Kind::Percent: set_percent(node, f(length.value)); break;
    case Length::Kind::Auto: set_auto(node); break;
    }
}

// For the minimum and maximum sizes, where Auto means no limit and is written to Yoga as an
// undefined value.
void set_optional_length(YGNodeRef node, const Length& length, void (*set_px)(YGNodeRef, float),
                         void (*set_percent)(YGNodeRef, float)) {
    if (length.kind == Length::Kind::Px) set_px(node, f(length.value));
    else if (length.kind == Length::Kind::Percent) set_percent(node, f(length.value));
    else set_px(node, YGUndefined);  // a kept node may hold a value from the last frame
}

// With no default case, a compiler can warn about an enumerator that is not mapped. The return
// after the switch covers a value outside the enumeration. The two overloads below are built the
// same way.
YGAlign to_yoga(Align a) {
    switch (a) {
    case Align::Auto: return YGAlignAuto;
    case Align::Start: return YGAlignFlexStart;
    case Align::Center: return YGAlignCenter;
    case Align::End: return YGAlignFlexEnd;
    case Align::Stretch: return YGAlignStretch;
    case Align::Baseline: return YGAlignBaseline;
    case Align::SpaceBetween: return YGAlignSpaceBetween;
    case Align::SpaceAround: return YGAlignSpaceAround;
    }
    return YGAlignAuto;
}

YGJustify to_yoga(Justify j) {
    switch (j) {
    case Justify::Start: return YGJustifyFlexStart;
    case Justify::Center: return YGJustifyCenter;
    case Justify::End: return YGJustifyFlexEnd;
    case Justify::SpaceBetween: return YGJustifySpaceBetween;
    case Justify::SpaceAround: return YGJustifySpaceAround;
    case Justify::SpaceEvenly: return YGJustifySpaceEvenly;
    }
    return YGJustifyFlexStart;
}

YGFlexDirection to_yoga(FlexDirection d) {
    switch (d) {
    case FlexDirection::Row: return YGFlexDirectionRow;
    case FlexDirection::Column: return YGFlexDirectionColumn;
    case FlexDirection::RowReverse: return YGFlexDirectionRowReverse;
    case FlexDirection::ColumnReverse: return YGFlexDirectionColumnReverse;
    }
    return YGFlexDirectionRow;
}

// Serves both margins and insets, chosen by `margin`. An automatic margin takes up free space in
// flexbox, while an automatic inset just means that the edge is not positioned, hence the
// undefined value.
void apply_edges(YGNodeRef node, const Edges<Length>& e, bool margin) {
    const std::pair<YGEdge, const Length*> edges[] = {
        {YGEdgeTop, &e.top}, {YGEdgeRight, &e.right}, {YGEdgeBottom, &e.bottom}, {YGEdgeLeft, &e.left}};
    for (auto [edge, length] : edges) {
        switch (length->kind) {
        case Length::Kind::Px:
            margin ? YGNodeStyleSetMargin(node, edge, f(length->value)) : YGNodeStyleSetPosition(node, edge, f(length->value));
            break;
        case Length::Kind::Percent:
            margin ? YGNodeStyleSetMarginPercent(node, edge, f(length->value))
                   : YGNodeStyleSetPositionPercent(node, edge, f(length->value));
            break;
        case Length::Kind::Auto:
            margin ? YGNodeStyleSetMarginAuto(node, edge) : YGNodeStyleSetPosition(node, edge, YGUndefined);
            break;
        }
    }
}

// Writes each property whether or not it differs from the default, because the node may carry an
// earlier style. A property added here must also go into layout_style_fingerprint, or a change in
// it alone would not cause the node to be styled again.
void apply_style(YGNodeRef node, const Style& s) {
    YGNodeStyleSetDisplay(node, s.display == Display::None ? YGDisplayNone : YGDisplayFlex);
    YGNodeStyleSetPositionType(node, s.position == Position::Absolute ? YGPositionTypeAbsolute : YGPositionTypeRelative);
    YGNodeStyleSetFlexDirection(node, to_yoga(s.direction));
    YGNodeStyleSetFlexWrap(node, s.wrap == FlexWrap::Wrap ? YGWrapWrap : YGWrapNoWrap);
    YGNodeStyleSetAlignItems(node, to_yoga(s.align_items));
    YGNodeStyleSetAlignSelf(node, to_yoga(s.align_self));
    YGNodeStyleSetAlignContent(node, to_yoga(s.align_content));
    YGNodeStyleSetJustifyContent(node, to_yoga(s.justify));
    YGNodeStyleSetFlexGrow(node, f(s.flex_grow));
    YGNodeStyleSetFlexShrink(node, f(s.flex_shrink));
    set_length(node, s.flex_basis, YGNodeStyleSetFlexBasis, YGNodeStyleSetFlexBasisPercent, YGNodeStyleSetFlexBasisAuto);
    set_length(node, s.width, YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent, YGNodeStyleSetWidthAuto);
    set_length(node, s.height, YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent, YGNodeStyleSetHeightAuto);
    set_optional_length(node, s.min_width, YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent);
    set_optional_length(node, s.min_height, YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent);
    set_optional_length(node, s.max_width, YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent);
    set_optional_length(node, s.max_height, YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent);
    apply_edges(node, s.inset, false);
    apply_edges(node, s.margin, true);
    YGNodeStyleSetPadding(node, YGEdgeTop, f(s.padding.top));
    YGNodeStyleSetPadding(node, YGEdgeRight, f(s.padding.right));
    YGNodeStyleSetPadding(node, YGEdgeBottom, f(s.padding.bottom));
    YGNodeStyleSetPadding(node, YGEdgeLeft, f(s.padding.left));
    YGNodeStyleSetBorder(node, YGEdgeTop, f(s.border_widths.top));
    YGNodeStyleSetBorder(node, YGEdgeRight, f(s.border_widths.right));
    YGNodeStyleSetBorder(node, YGEdgeBottom, f(s.border_widths.bottom));
    YGNodeStyleSetBorder(node, YGEdgeLeft, f(s.border_widths.left));
    YGNodeStyleSetGap(node, YGGutterColumn, f(s.gap_x));
    YGNodeStyleSetGap(node, YGGutterRow, f(s.gap_y));
    YGNodeStyleSetAspectRatio(node, s.aspect_ratio ? f(*s.aspect_ratio) : YGUndefined);
    // Yoga has one overflow value for both axes, so the stronger one wins: an element that scrolls
    // vertically and is visible horizontally is set to scroll.
    const bool clips = s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
    const bool scrolls = s.overflow_x == Overflow::Scroll || s.overflow_y == Overflow::Scroll;
    YGNodeStyleSetOverflow(node, scrolls ? YGOverflowScroll : clips ? YGOverflowHidden : YGOverflowVisible);
}

// What apply_style hands to flexbox: a kept node whose style fingerprint is
// unchanged is not styled again. Every element of every frame is digested,
// so the enumerations and the kinds of its lengths go in packed into one
// word, and only the numbers one by one.
std::uint64_t layout_style_fingerprint(const Style& s) {
    const Length* lengths[] = {&s.flex_basis, &s.width,        &s.height,       &s.min_width,   &s.min_height,
                               &s.max_width,  &s.max_height,   &s.inset.top,    &s.inset.right, &s.inset.bottom,
                               &s.inset.left, &s.margin.top,   &s.margin.right, &s.margin.bottom, &s.margin.left};
    // The fields take 22 bits and the 15 length kinds 30 more, 52 of the 64 in all. A new
    // enumerator that no longer fits its bit count would spill into the field packed before it,
    // and further fields must keep the sum within 64.
    std::uint64_t kinds = 0;
    const auto pack = [&kinds](auto value, int bits) { kinds = (kinds << bits) | static_cast<std::uint64_t>(value); };
    pack(s.display, 1);
    pack(s.position, 1);
    pack(s.direction, 2);
    pack(s.wrap, 1);
    pack(s.align_items, 3);
    pack(s.align_self, 3);
    pack(s.align_content, 3);
    pack(s.justify, 3);
    pack(s.overflow_x, 2);
    pack(s.overflow_y, 2);
    // Tells an unset ratio from one of 0, since both add the number 0 further down.
    pack(s.aspect_ratio.has_value(), 1);
    for (const Length* length : lengths) pack(length->kind, 2);
    Fingerprint f;
    f.add(kinds);
    for (const Length* length : lengths) f.add(length->value);
    f.add(s.flex_grow).add(s.flex_shrink).add(s.gap_x).add(s.gap_y).add(s.aspect_ratio.value_or(0));
    for (const Edges<double>* e : {&s.padding, &s.border_widths}) f.add(e->top).add(e->right).add(e->bottom).add(e->left);
    return f.value();
}

// Yoga calls this for a leaf whose size it needs. An undefined mode reaches the element as no
// limit, the other two as a limit, and the answer is then forced to respect the mode. With a width
// of 100, an element that measures 140 wide gets 100 under AtMost; one that measures 60 keeps 60
// under AtMost but gets 100 under Exactly.
YGSize measure_leaf(YGNodeConstRef node, float width, YGMeasureMode wm, float height, YGMeasureMode hm) {
    auto* element = static_cast<Element*>(YGNodeGetContext(node));
    std::optional<double> w, h;
    if (wm != YGMeasureModeUndefined) w = width;
    if (hm != YGMeasureModeUndefined) h = height;
    QSizeF size = element->measure(w, h).value_or(QSizeF());
    if (wm == YGMeasureModeExactly) size.setWidth(width);
    if (hm == YGMeasureModeExactly) size.setHeight(height);
    if (wm == YGMeasureModeAtMost) size.setWidth(std::min<double>(size.width(), width));
    if (hm == YGMeasureModeAtMost) size.setHeight(std::min<double>(size.height(), height));
    return {f(size.width()), f(size.height())};
}

// The element's node, kept from the last frame where it can be: setting an
// unchanged style leaves it clean, so flexbox reuses its last result.
// `nodes` holds the children's nodes of the elements being synced, a
// stretch for each level, taken off again once handed over.
YGNodeRef sync_node(LayoutCache& cache, Element& element, std::vector<YGNodeRef>& nodes) {
    // A leaf finds its own size through measure_leaf. Yoga allows no children on a node with a
    // measure function, so a leaf returns below before any are attached.
    const bool leaf = element.measures_itself();
    const auto [node, restyle] =
        cache.node_for(element.global_id(), leaf ? LayoutCache::Kind::Leaf : LayoutCache::Kind::Container,
                       leaf ? element.layout_fingerprint() : std::nullopt, layout_style_fingerprint(element.style()));
    // Must be set on each sync, even if nothing else changed: a kept node still points to the
    // element it was last synced with, and measure_leaf follows that pointer.
    YGNodeSetContext(node, &element);
    if (restyle) apply_style(node, element.style());
    if (leaf) {
        if (!YGNodeHasMeasureFunc(node)) YGNodeSetMeasureFunc(node, measure_leaf);
        return node;
    }
    // An index and not a pointer, because the recursive calls push to the same vector and may make
    // it reallocate. The span below is taken only when they are done.
    const std::size_t first = nodes.size();
    if (!element.keeps_children_out_of_flow())
        for (auto& child : element.child_elements()) {
            YGNodeRef child_node = sync_node(cache, *child, nodes);
            nodes.push_back(child_node);
        }
    const std::span<YGNodeRef> children(nodes.data() + first, nodes.size() - first);
    // Compares the children by identity and order. Handing over an equal list would mark the node
    // as changed and cost Yoga its cached result.
    bool same = YGNodeGetChildCount(node) == children.size();
    for (std::size_t i = 0; same && i < children.size(); ++i) same = YGNodeGetChild(node, i) == children[i];
    if (!same) {
        // A kept child may still belong to another parent from an earlier frame. It is taken out
        // there first, so that no two nodes list the same child.
        for (YGNodeRef child : children)
            if (YGNodeRef owner = YGNodeGetOwner(child); owner && owner != node) YGNodeRemoveChild(owner, child);
        YGNodeSetChildren(node, children.data(), children.size());
    }
    // Drops this element's stretch, so that the caller's own children lie next to each other again
    // when it pushes the returned node.
    nodes.resize(first);
    return node;
}

// The root of a tree laid out on its own: a node that was a child in an
// earlier frame leaves its old parent.
YGNodeRef sync_root(LayoutCache& cache, Element& root) {
    std::vector<YGNodeRef> nodes;
    nodes.reserve(64);
    YGNodeRef node = sync_node(cache, root, nodes);
    if (YGNodeRef owner = YGNodeGetOwner(node)) YGNodeRemoveChild(owner, node);
    return node;
}

// The parent's global id and the child's own id (or its place), made in
// one allocation: every element of every frame gets one.
std::string child_global_id(const std::string& parent, const Element& child, std::size_t index) {
    char place[24];
    std::string_view own = child.element_id();
    if (own.empty()) {
        place[0] = '#';
        const auto end = std::to_chars(place + 1, place + sizeof place, index).ptr;
        own = std::string_view(place, static_cast<std::size_t>(end - place));
    }
    std::string id;
    id.reserve(parent.size() + 1 + own.size());
    id.append(parent).append(1, '/').append(own);
    return id;
}

bool sets_no_text_style(const TextStyle& t) {
    return !t.color && !t.font_family && !t.font_size && !t.font_weight && !t.italic && !t.underline && !t.strikethrough &&
           !t.background && !t.line_height && !t.white_space && !t.overflow && !t.line_clamp && !t.align;
}

// Returns null for an element that scrolls on neither axis. The state's key is the element's own
// id if it has one, and so does not depend on its place in the tree; otherwise it is the global
// id, which does.
ScrollState* scroll_state_for(Window& window, Element& element) {
    const Style& s = element.style();
    if (s.overflow_x != Overflow::Scroll && s.overflow_y != Overflow::Scroll) return nullptr;
    auto& inter = element.interactivity();
    if (!inter.scroll) {
        const std::string key = element.element_id().empty() ? element.global_id() : element.element_id();
        inter.scroll = window.element_state<ScrollState>("scroll:" + key, [] { return std::make_shared<ScrollState>(); });
    }
    return inter.scroll.get();
}

}  // namespace

// A chain of the enclosing elements that name a hover group, innermost first. The links are locals
// of the prepare_tree calls still running, so a pointer to one must not outlive the walk.
struct LayoutPass::Ancestry {
    const Element* element;
    bool hovered;
    const Ancestry* up;
};

LayoutPass::LayoutPass(Window& window, QSizeF window_size)
    : window_(window), window_size_(window_size), number_(window.layout_cache().begin_pass()) {}

// A positive delta moves the content down or right, and so lowers the offset: at 30, a delta of 50
// gives -20, which is clamped to 0. The limit is the one place_tree last computed.
void ScrollState::scroll_by(QPointF delta) {
    offset.setX(std::clamp(offset.x() - delta.x(), 0.0, std::max(0.0, max_offset.x())));
    offset.setY(std::clamp(offset.y() - delta.y(), 0.0, std::max(0.0, max_offset.y())));
}

// Settles an element before its children, since they inherit its text style and build their ids on
// its id. The state styles write into the same style one after the other, so where two set the
// same property the later wins: hover, drag over, group hover, pressed, focus.
void LayoutPass::prepare_tree(Element& element, Element* parent, std::string global_id, const TextStyle& inherited,
                              const Ancestry* groups) {
    element.parent_ = parent;
    element.global_id_ = std::move(global_id);
    const std::string& own_id = element.global_id_;
    const bool hovered = window_.is_hovered(own_id);
    if (auto* inter = element.interactivity_.get()) {
        StyleSetter setter(element.style_);
        if (hovered && !window_.is_dragging())
            for (auto& fn : inter->hover_style) fn(setter);
        if (!inter->drag_over_style.empty() && window_.is_drag_target(own_id))
            for (auto& fn : inter->drag_over_style) fn(setter);
        for (auto& [group, fn] : inter->group_hover_style) {
            // The nearest ancestor with that group name decides: the search stops there even if it
            // is not hovered, so an outer group of the same name has no effect. The element's own
            // group is not in the chain.
            for (const Ancestry* a = groups; a; a = a->up) {
                const auto* gi = a->element->interactivity_if_any();
                if (gi && gi->group == group) {
                    if (a->hovered) fn(setter);
                    break;
                }
            }
        }
        if (window_.is_pressed(own_id))
            for (auto& fn : inter->active_style) fn(setter);
        if (!inter->focus_style.empty() && window_.is_focused_element(element))
            for (auto& fn : inter->focus_style) fn(setter);
    }
    // The hooks run after the state styles and before the text style is resolved, so a text style
    // they set still reaches this element and its children.
    for (auto& hook : element.before_layout_) hook(element, window_);
    // Most elements set no text style of their own and take their parent's.
    if (parent && sets_no_text_style(element.style_.text) && !parent->inherited_text_.background) {
        element.inherited_text_ = parent->inherited_text_;
        element.text_style_ = parent->text_style_;
    } else {
        element.inherited_text_ = element.style_.text.inherit_from(inherited);
        element.text_style_ = ResolvedTextStyle::resolve(element.inherited_text_);
    }
    element.prepare(*this);

    // Children out of flow are prepared by their element when it lays them out.
    if (element.keeps_children_out_of_flow()) {
        // Only the slots are filled here; these children get no id, parent or text style from this
        // walk.
        for (auto& child : element.children_) render_slots(child);
        std::erase(element.children_, nullptr);
        return;
    }
    const Ancestry here{&element, hovered, groups};
    const bool is_group = element.interactivity_ && !element.interactivity_->group.empty();
    // As in CSS, children of a scroll container keep their content's size
    // along the scrolling axis unless given a minimum, so all of it scrolls.
    const Style& s = element.style_;
    const bool scrolls_along = s.is_flex_column() ? s.overflow_y == Overflow::Scroll : s.overflow_x == Overflow::Scroll;
    // Counts only the children that remain, so a slot that renders nothing does not shift the
    // place-based ids of its later siblings.
    std::size_t index = 0;
    for (auto& child : element.children_) {
        render_slots(child);
        if (!child) continue;
        prepare_tree(*child, &element, child_global_id(own_id, *child, index++), element.inherited_text_,
                     is_group ? &here : groups);
        // Read after the child was prepared, because its state styles and hooks may have set a
        // minimum. The change to flex_shrink still comes before sync_node takes the fingerprint.
        const Length& minimum = s.is_flex_column() ? child->style_.min_height : child->style_.min_width;
        if (scrolls_along && minimum.is_auto()) child->style_.flex_shrink = 0;
    }
    // Left until the loop is over, as erasing would invalidate its iterators. place_tree relies on
    // the list having no gaps, since it pairs children and nodes by index.
    std::erase(element.children_, nullptr);
}

// Loops because a slot may render another slot. What was attached to the slot, its hooks and
// accessibility data, moves on to the element that replaces it; if nothing is rendered, the hooks
// are dropped and the pointer is left null for the caller to skip.
void LayoutPass::render_slots(AnyElement& element) {
    while (element && element->is_render_slot()) {
        auto hooks = std::move(element->before_layout_);
        const auto started = Window::Clock::now();
        AnyElement rendered = element->render_slot(window_);
        window_.add_render_time(Window::Clock::now() - started);
        if (rendered) {
            for (auto& hook : hooks) rendered->before_layout_.push_back(std::move(hook));
            carry_accessibility(*element, *rendered);
        }
        // Releases the slot, so this has to come after carry_accessibility has read from it.
        element = std::move(rendered);
    }
}

// Yoga gives positions relative to the parent, so the parent's origin is added on the way down.
// For children of a scroll container that origin is already shifted by the offset.
void LayoutPass::place_tree(Element& element, void* raw_node, QPointF parent_origin, QRectF clip) {
    auto node = static_cast<YGNodeRef>(raw_node);
    const QRectF bounds(parent_origin.x() + YGNodeLayoutGetLeft(node), parent_origin.y() + YGNodeLayoutGetTop(node),
                        YGNodeLayoutGetWidth(node), YGNodeLayoutGetHeight(node));
    element.geometry_.bounds = bounds;
    element.geometry_.clip = clip.intersected(bounds);

    const Style& s = element.style_;
    QRectF child_clip = clip;
    const bool clips = s.overflow_x != Overflow::Visible || s.overflow_y != Overflow::Visible;
    if (clips) {
        // Children are clipped inside the border, but may paint over the padding. The element's
        // own clip above includes its border.
        const QRectF inner = bounds.adjusted(s.border_widths.left, s.border_widths.top, -s.border_widths.right,
                                             -s.border_widths.bottom);
        child_clip = clip.intersected(inner);
    }
    ScrollState* scroll = scroll_state_for(window_, element);
    QPointF offset = scroll ? scroll->offset : QPointF();

    if (!element.keeps_children_out_of_flow() && YGNodeGetChildCount(node) > 0) {
        const QPointF origin = bounds.topLeft() - offset;
        double content_right = 0, content_bottom = 0;
        std::size_t index = 0;
        for (auto& child : element.children_) {
            auto child_node = YGNodeGetChild(node, index++);
            place_tree(*child, child_node, origin, child_clip);
            if (!scroll) continue;
            // Yoga's positions know nothing of the offset, so the content's extent comes out the
            // same wherever it is scrolled to.
            content_right = std::max(content_right, YGNodeLayoutGetLeft(child_node) + YGNodeLayoutGetWidth(child_node) +
                                                        static_cast<double>(YGNodeLayoutGetMargin(child_node, YGEdgeRight)));
            content_bottom = std::max(content_bottom, YGNodeLayoutGetTop(child_node) + YGNodeLayoutGetHeight(child_node) +
                                                          static_cast<double>(YGNodeLayoutGetMargin(child_node, YGEdgeBottom)));
        }
        if (scroll) {
            content_right += s.padding.right + s.border_widths.right;
            content_bottom += s.padding.bottom + s.border_widths.bottom;
            scroll->viewport = bounds;
            // With content reaching to 900 in a box 300 high, the offset can go up to 600. Content
            // smaller than the box gives 0, so it cannot scroll.
            scroll->max_offset = QPointF(std::max(0.0, content_right - bounds.width()),
                                         std::max(0.0, content_bottom - bounds.height()));
            // The old offset may lie past the new end if the content shrank or the box grew.
            const QPointF clamped(std::clamp(scroll->offset.x(), 0.0, scroll->max_offset.x()),
                                  std::clamp(scroll->offset.y(), 0.0, scroll->max_offset.y()));
            QPointF wanted = scroll->keep_end(clamped);
            if (!scroll->scroll_to_id.empty()) {
                for (auto& child : element.children_) {
                    if (child->element_id() != scroll->scroll_to_id) continue;
                    // The children were placed with `offset`, so adding it back gives positions
                    // that can be compared with offsets. In a box 200 high at offset 0, a child
                    // from 250 to 290 asks for 90, which just brings its bottom into view, or for
                    // 170 when centred.
                    const QRectF cb = child->bounds().translated(offset);  // bounds at zero offset
                    const double top = cb.top() - bounds.top(), bottom = cb.bottom() - bounds.top();
                    if (scroll->scroll_to_centre) wanted.setY((top + bottom - bounds.height()) / 2);
                    else if (top < wanted.y()) wanted.setY(top);
                    else if (bottom > wanted.y() + bounds.height()) wanted.setY(bottom - bounds.height());
                    wanted.setY(std::clamp(wanted.y(), 0.0, scroll->max_offset.y()));
                }
                // Cleared even when no child had that id, so a request is tried in one layout
                // only.
                scroll->scroll_to_id.clear();
            }
            // The offset can be judged only after the children were placed once. Placing them
            // again also runs after_layout a second time for everything below this element, so
            // those handlers must bear being repeated; the element's own runs once, after the
            // final placement.
            if (wanted != offset) {
                // Re-place the children at the corrected offset.
                scroll->offset = wanted;
                const QPointF corrected = bounds.topLeft() - wanted;
                index = 0;
                for (auto& child : element.children_) place_tree(*child, YGNodeGetChild(node, index++), corrected, child_clip);
            }
        }
    }
    element.after_layout(*this);
}

// A missing width or height leaves that side to the content. The parent supplies the text style,
// but no hover groups are passed on, so a group outside this root does not affect elements inside
// it.
void LayoutPass::layout_root(Element& root, Element* parent, const std::string& global_id, QPointF origin,
                             std::optional<double> width, std::optional<double> height, QRectF clip) {
    prepare_tree(root, parent, global_id, parent ? parent->inherited_text_ : TextStyle{}, nullptr);
    YGNodeRef node = sync_root(window_.layout_cache(), root);
    YGNodeCalculateLayout(node, width ? f(*width) : YGUndefined, height ? f(*height) : YGUndefined, YGDirectionLTR);
    // The root's own inset and margin are relative to `origin`.
    place_tree(root, node, origin, clip);
}

void LayoutPass::layout_root_at_own_size(Element& root, Element* parent, const std::string& global_id,
                                         std::optional<double> width, const std::function<QPointF(QSizeF)>& place,
                                         QRectF clip) {
    prepare_tree(root, parent, global_id, parent ? parent->inherited_text_ : TextStyle{}, nullptr);
    YGNodeRef node = sync_root(window_.layout_cache(), root);
    YGNodeCalculateLayout(node, width ? f(*width) : YGUndefined, YGUndefined, YGDirectionLTR);
    const QSizeF size(YGNodeLayoutGetWidth(node), YGNodeLayoutGetHeight(node));
    // The first run finds the size the content wants; the second lays out with that size as the
    // available space. Only then is `place` asked for the origin, so it can take the size into
    // account, to keep a pop-up inside the window, say.
    YGNodeCalculateLayout(node, f(size.width()), f(size.height()), YGDirectionLTR);
    place_tree(root, node, place(size), clip);
}

// Stops before place_tree, so bounds, clips and scroll states stay as they were. The tree is
// prepared all the same: slots are rendered and hooks run, and they run again if the same root is
// laid out afterwards.
QSizeF LayoutPass::measure_root(Element& root, Element* parent, const std::string& global_id, std::optional<double> width) {
    prepare_tree(root, parent, global_id, parent ? parent->inherited_text_ : TextStyle{}, nullptr);
    YGNodeRef node = sync_root(window_.layout_cache(), root);
    YGNodeCalculateLayout(node, width ? f(*width) : YGUndefined, YGUndefined, YGDirectionLTR);
    return {YGNodeLayoutGetWidth(node), YGNodeLayoutGetHeight(node)};
}

}  // namespace qui
