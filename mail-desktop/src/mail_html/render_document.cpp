/*
 * Builds the element tree for a parsed mail. render_mail_html fetches the state the window keeps
 * for the document, puts it into one MailRenderContext, renders the blocks and wraps the result
 * for text selection. Below it, render_block_stack calls render_block, which picks a renderer by
 * block kind, and lists, boxes and tables lead back to block stacks, so nesting is plain
 * recursion. The context is shared by reference through the whole descent, so the order of
 * rendering matters: the selection pass must begin before the first text, and render_paragraph
 * sets the continuation flag before each item of a row.
 */
#include "mail_html/render_mail_html.h"

#include "mail_html/mail_colors.h"
#include "mail_html/render_context.h"
#include "qui/app.h"
#include "qui/div.h"
#include "qui/window.h"
#include "text_selection/selectable_text.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

// Left leaves the switch and shares the final return, so a value outside the enum is drawn
// left-aligned too.
qui::TextAlign text_alignment(TextAlign align) {
    switch (align) {
    case TextAlign::Center: return qui::TextAlign::Center;
    case TextAlign::Right: return qui::TextAlign::Right;
    case TextAlign::Left: break;
    }
    return qui::TextAlign::Left;
}

// Neighbouring margins collapse to the larger one instead of adding up: 16 below and 10 above give
// 16, not 26. A NaN side gives way to the other side. If both are NaN the result is NaN, which
// fails the caller's test for a gap above 0.5, so no spacer is added.
float gap_between(float bottom, float top) {
    if (std::isnan(bottom)) return top;
    if (std::isnan(top)) return bottom;
    return std::max(bottom, top);
}

// The height of 1 is not scaled, so the line stays equally thin at each zoom, and it may not
// shrink, or a tight column could squeeze it away.
qui::AnyElement render_rule(MailRenderContext& context, const Rule& rule) {
    const qui::Hsla color = rule.color ? mail_line_color(context.theme, rule.color) : context.theme.border;
    return qui::into_element(qui::div().h(1).flex_shrink_0().w_full().bg(color));
}

// The blocks sit side by side and wrap when the row is too narrow. They are added directly rather
// than through render_block_stack, so no spacers are made from their margins here.
qui::AnyElement render_table_group(MailRenderContext& context, const TableGroup& group) {
    qui::Div row = qui::div().flex_row().flex_wrap().items_start();
    for (const Block& block : group.blocks) row.add_child(qui::into_element(render_block(context, block)));
    return qui::into_element(std::move(row));
}

// The empty check must come before front(), which needs at least one character. A true result also
// proves that the item is a StyledText, which lets render_paragraph use std::get on it.
bool starts_with_line_feed(const InlineItem& item) {
    const auto* text = std::get_if<StyledText>(&item);
    return text && !text->text->empty() && text->text->front() == '\n';
}

// The text after its first byte, with runs and link ranges moved along.
StyledText without_first_byte(const StyledText& text) {
    StyledText rest;
    // Cutting one byte keeps the UTF-8 valid only because the caller has checked that it is a line
    // feed. No display text is carried over, so render_styled_text converts this new string
    // instead.
    rest.text = share_text(text.text->substr(1));
    // Counts the bytes still to be taken off the front. With runs of 1 and 5 bytes, the first
    // loses its only byte and is dropped, and the second is kept whole; a single run of 4 becomes
    // 3.
    std::uint64_t skip = 1;
    for (const TextRun& run : text.runs) {
        const std::uint64_t cut = std::min(skip, run.len);
        skip -= cut;
        if (run.len > cut) rest.runs.push_back({run.len - cut, run.style});
    }
    // A range that covered only the removed byte is dropped; {0, 5} becomes {0, 4} and {3, 8}
    // becomes {2, 7}. Raising the start to 1 before subtracting keeps an unsigned 0 from wrapping
    // around.
    for (const LinkRange& range : text.link_ranges)
        if (range.end > 1) rest.link_ranges.push_back({std::max<std::uint64_t>(range.start, 1) - 1, range.end - 1, range.link});
    return rest;
}

// The alignment reaches only images and boxes; text ignores it. In a row the text gets a wrapper
// with a minimum width of 0, so that it can become narrower than its content and break into lines.
qui::AnyElement render_item(MailRenderContext& context, const InlineItem& item, std::optional<TextAlign> align,
                            bool in_row) {
    if (const auto* text = std::get_if<StyledText>(&item)) {
        qui::AnyElement element = render_styled_text(context, *text);
        if (!in_row) return element;
        return qui::into_element(qui::div().min_w(0).child(std::move(element)));
    }
    if (const auto* image = std::get_if<ImageItem>(&item)) return render_image_item(context, *image, align);
    // std::get throws for another alternative, so a new kind of inline item has to be handled
    // before this line.
    const auto& box = std::get<InlineBox>(item);
    return render_box(context, box.blocks, box.link, box.style, align);
}

void set_paragraph_text(qui::Style& style, const MailRenderContext& context, const Paragraph& paragraph) {
    style.text.font_size = context.scaled(paragraph.font_size);
    style.text.line_height = qui::LineHeight::px(context.scaled(paragraph.line_height));
    style.text.align = text_alignment(paragraph.text_align);
    if (paragraph.no_wrap) style.text.white_space = qui::WhiteSpace::NoWrap;
}

}  // namespace

qui::AnyElement render_paragraph(MailRenderContext& context, const Paragraph& paragraph) {
    // A single item needs no flex row, so the paragraph's text style goes straight onto that
    // item's element.
    if (paragraph.items.size() == 1) {
        const InlineItem& item = paragraph.items[0];
        // A lone text is its own paragraph element.
        const std::optional<TextAlign> align =
            std::holds_alternative<StyledText>(item) ? std::nullopt : std::optional(paragraph.text_align);
        qui::AnyElement element = render_item(context, item, align, false);
        set_paragraph_text(element->style(), context, paragraph);
        return element;
    }
    const bool has_box = std::any_of(paragraph.items.begin(), paragraph.items.end(),
                                     [](const InlineItem& item) { return std::holds_alternative<InlineBox>(item); });
    qui::Div row = qui::div().flex_row().flex_wrap();
    // Rows holding an inline box line up at their tops. Rows of text and images line up at the
    // bottom, so that text ends level with the lower edge of a picture.
    row.style().align_items = has_box ? qui::Align::Start : qui::Align::End;
    // This places the items within the row, while the alignment from set_paragraph_text places
    // lines within each text. Left needs no entry.
    if (paragraph.text_align == TextAlign::Center) row.style().justify = qui::Justify::Center;
    if (paragraph.text_align == TextAlign::Right) row.style().justify = qui::Justify::End;
    set_paragraph_text(row.style(), context, paragraph);
    for (std::size_t i = 0; i < paragraph.items.size(); ++i) {
        // Must be set before the item is rendered: render_styled_text passes the negated flag on
        // when it registers the text for selection, which marks later items as going on from the
        // first.
        context.continuation = i > 0;
        const InlineItem& item = paragraph.items[i];
        // The first item is exempt, since nothing stands before it to break away from. The break
        // is a child of full width and no height: it fills a flex line alone and pushes what
        // follows onto the next one.
        if (i > 0 && starts_with_line_feed(item)) {
            // A line break after an image or inline box: the text goes on
            // below them from the start of the row, as it does in a browser,
            // not beside them after an empty first line.
            row.add_child(qui::into_element(qui::div().w_full().h(0)));
            // The text after the break counts as a new start for selection; the loop head sets the
            // flag again for the next item.
            context.continuation = false;
            const auto& text = std::get<StyledText>(item);
            // Keyed one byte into the text's own string, stable for the document.
            const void* identity = reinterpret_cast<const char*>(text.text.get()) + 1;
            // The shortened copy is a new string at each rendering, so its address could not find
            // the link parts remembered from an earlier frame. The separate key can.
            qui::AnyElement element = render_styled_text(context, without_first_byte(text), identity);
            row.add_child(qui::into_element(qui::div().min_w(0).child(std::move(element))));
            continue;
        }
        // No alignment is passed because align_self inside a row would move the item vertically;
        // the row's justify already places it horizontally.
        row.add_child(qui::into_element(render_item(context, item, std::nullopt, true)));
    }
    // The path for a lone item does not touch this flag, so leaving it set would make the next
    // paragraph register as a continuation of this one.
    context.continuation = false;
    return qui::into_element(std::move(row));
}

qui::AnyElement render_list(MailRenderContext& context, const ListBlock& list) {
    qui::Div column = qui::div().flex_col();
    // One colour serves all markers, asked for without a link and with a quote of 0.
    const qui::Hsla marker_color = mail_text_color(context.theme, list.marker_color, std::nullopt, 0);
    for (const ListItem& item : list.items) {
        qui::Div row = qui::div().flex_row();
        if (list.has_markers) {
            // The marker cell has a fixed width and may not shrink, so the contents of all items
            // start at the same edge. An item without a marker gets empty text but keeps the
            // indent.
            qui::Div marker = qui::div()
                                  .flex_shrink_0()
                                  .w(context.scaled(28))
                                  .pr(context.scaled(8))
                                  .flex_row()
                                  .justify_end()
                                  .text_size(context.scaled(list.marker_font_size))
                                  .line_height(qui::LineHeight::px(context.scaled(list.marker_line_height)))
                                  .text_color(marker_color)
                                  .child(qui::text(QString::fromStdString(item.marker.value_or(""))));
            row.add_child(qui::into_element(std::move(marker)));
        }
        // Takes the width left by the marker. Without the minimum of 0, a long unbroken line could
        // push the content past the row's edge.
        qui::Div content = qui::div().flex_col().flex_1().min_w(0);
        content.add_child(render_block_stack(context, item.blocks));
        row.add_child(qui::into_element(std::move(content)));
        column.add_child(qui::into_element(std::move(row)));
    }
    return qui::into_element(std::move(column));
}

// Boxes and tables are held by unique_ptr and dereferenced unchecked, so they must not be null.
// The last branch expects a Rule: a new block kind that does not convert to one fails to compile
// here, which shows where to add it.
qui::AnyElement render_block(MailRenderContext& context, const Block& block) {
    return std::visit(
        [&](const auto& kind) -> qui::AnyElement {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Paragraph>) return render_paragraph(context, kind);
            else if constexpr (std::is_same_v<Kind, std::unique_ptr<BoxBlock>>)
                return render_box(context, kind->blocks, kind->link, kind->style, TextAlign::Left);
            else if constexpr (std::is_same_v<Kind, ListBlock>) return render_list(context, kind);
            else if constexpr (std::is_same_v<Kind, std::unique_ptr<TableBlock>>) return render_table(context, *kind);
            else if constexpr (std::is_same_v<Kind, TableGroup>) return render_table_group(context, kind);
            else return render_rule(context, kind);
        },
        block.kind);
}

qui::AnyElement render_block_stack(MailRenderContext& context, const std::vector<Block>& blocks) {
    const auto build = [&](std::size_t i, qui::Element& column) -> qui::Element* {
        if (i > 0) {
            // The gap comes from the document's data and not from the previous element, so block i
            // can be built even when the block before it is not. Gaps of 0.5 or less, negative
            // ones included, add no spacer.
            const float gap = gap_between(blocks[i - 1].margin_bottom, blocks[i].margin_top);
            if (gap > 0.5f) column.add_child(qui::into_element(qui::div().h(context.scaled(gap)).flex_shrink_0()));
        }
        qui::AnyElement element = render_block(context, blocks[i]);
        // The pointer is read before the move, because the handle can't be relied on afterwards.
        // It names the block itself, not the spacer above it.
        qui::Element* added = element.get();
        column.add_child(std::move(element));
        return added;
    };
    // The document's own column spans the pane, whatever its blocks.
    const bool fixed_width = &blocks == &context.document->blocks;
    // fixed_width compares the address of the vector, not its contents. It is true only when the
    // caller passes document->blocks itself; a copy of that vector would be treated as a nested
    // stack.
    return windowed_column(context, &blocks, blocks.size(), 0, fixed_width,
                           {build, [&](std::size_t i) { account_block(context, blocks[i]); },
                            [&](std::size_t i) { return block_holds_link(context, blocks[i]); }});
}

// The document must not be null. State that has to outlast a frame is looked up in the window
// under keys that end in the document's id, so mails with different ids do not share hover,
// selection or caches.
qui::AnyElement render_mail_html(const SharedMailDocument& document, float scale, bool allow_remote_images,
                                 qui::Window& window) {
    qui::App& app = qui::App::get();
    RemoteImageLoader* loader = nullptr;
    // Without an installed loader the pointer stays null, and find_picture then treats remote
    // pictures as not there yet. Registration happens before any block is built, and so before the
    // first request.
    if (const auto* slot = app.global<RemoteImageLoaderSlot>(); slot && slot->loader) {
        loader = slot->loader.get();
        loader->sweep_and_register(document);
    }
    const std::string id = std::to_string(document->id);
    auto hover = window.element_state<HoveredLink>("html-hover-" + id, [] { return std::make_shared<HoveredLink>(); });
    qui::Entity<SelectionState> selection(window.element_state<SelectionState>(
        "html-selection-" + id, [] { return std::make_shared<SelectionState>(); }));

    auto shapes = window.element_state<MailShapeCache>("html-shapes-" + id, [] { return std::make_shared<MailShapeCache>(); });
    // Both caches are told which document they serve before any block uses them. Link parts, for
    // one, are found by the address of a text's string, which means something only while that
    // document object is alive.
    shapes->serve(document);
    auto memory = window.element_state<RenderMemory>("html-columns-" + id, [] { return std::make_shared<RenderMemory>(); });
    memory->serve(document);

    MailRenderContext context;
    // From here on the caches are reached through the context; the two local pointers are empty
    // after the moves.
    context.shapes = std::move(shapes);
    context.memory = std::move(memory);
    context.theme = current_theme();
    context.dark = context.theme.dark;
    // Each text asks this pass for its start and registers with it, so it must exist before the
    // blocks are rendered further down.
    context.selection = begin_selection_pass(*selection, context.theme.accent.alpha_mul(context.dark ? 0.4f : 0.24f));
    // A copy for this frame, read when runs are styled. The event handlers write to the shared
    // hover_state instead, and the next frame picks up the change here.
    context.hovered_link = hover->link;
    context.document = document;
    context.hover_state = hover;
    // NaN is replaced first because clamp would let it through. A scale of 5 becomes 3, 0.1
    // becomes 0.5 and NaN becomes 1.
    context.scale = std::clamp(std::isnan(scale) ? 1.0f : scale, 0.5f, 3.0f);
    context.allow_remote_images = allow_remote_images;
    context.remote_loader = loader;

    // Sets the defaults for the text below. The weight of 380 is what runs of CSS weight 400 are
    // drawn with, since drawn_weight gives no value for them.
    qui::Div root = qui::div()
                        .id("html-doc-" + id)
                        .w_full()
                        .flex_col()
                        .pt(context.scaled(20))
                        .pr(context.scaled(24))
                        .pb(context.scaled(32))
                        .pl(context.scaled(24))
                        .font_family(QStringLiteral("Google Sans Flex"))
                        .font_weight(380)
                        .text_size(context.scaled(14))
                        .line_height(qui::LineHeight::px(context.scaled(21)))
                        .text_color(context.theme.text)
                        .child(render_block_stack(context, document->blocks));
    if (auto background = mail_background_color(context.theme, document->background)) root.style().background = background;
    // The document keeps its height: a pane shorter than the mail scrolls
    // it rather than squeezing its blocks over each other.
    root.style().flex_shrink = 0;
    // The selection wrapper is a flex item as well, so it must refuse to shrink just as the root
    // does.
    return qui::into_element(
        selectable_text(window, qui::into_element(std::move(root)), context.selection, selection).flex_shrink_0());
}

}  // namespace quillery
