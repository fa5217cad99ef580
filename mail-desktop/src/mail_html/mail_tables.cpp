/*
 * Turns a table element into rows, cells and column widths. build_table_block reads the
 * attributes, gathers the row elements and lets build_row and build_cell fill them, with a
 * TableBuild passed along for the shared attributes and the header flag. What depends on all the
 * content comes afterwards: column widths, then whether this is a data table, then which rows may
 * stack, then the box around it. Each of those steps reads what earlier ones left behind, so their
 * order matters.
 */
#include "mail_html/mail_tables.h"

#include "mail_html/block_boxes.h"
#include "mail_html/content_measures.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quillery {

namespace {

// cellspacing stays empty when the attribute is missing or unreadable, so that the CSS spacing can
// take its place. cellpadding has a default instead and gives way to a padding declared on the
// cell.
struct TableAttributes {
    float cellpadding = 1;
    std::optional<float> cellspacing;
    bool border = false;
};

TableAttributes read_attributes(const HtmlTree& tree, NodeId element) {
    TableAttributes out;
    // Negative attribute values become 0 and huge ones stop at 100000, so cellpadding "-5" means
    // no padding and border "-1" means no border.
    const auto limited = [](float v) { return std::clamp(v, 0.0f, 100000.0f); };
    if (const auto padding = table_attribute_number(tree.attribute(element, "cellpadding"))) out.cellpadding = limited(*padding);
    if (const auto spacing = table_attribute_number(tree.attribute(element, "cellspacing"))) out.cellspacing = limited(*spacing);
    if (const auto border = table_attribute_number(tree.attribute(element, "border"))) out.border = limited(*border) > 0;
    return out;
}

// The table's rows in document order, sections flattened in place.
std::vector<NodeId> table_rows(BuildContext& context, NodeId element, float font_size) {
    std::vector<NodeId> rows;
    for (const NodeId child : context.tree[element].children) {
        const HtmlNode& node = context.tree[child];
        if (!node.is_element()) continue;
        if (node.tag == "tr") {
            rows.push_back(child);
        } else if (node.tag == "thead" || node.tag == "tbody" || node.tag == "tfoot") {
            // A hidden section takes its rows with it. Whether a single row is hidden is decided
            // later, in build_row.
            if (compute_element_style(context.sheet_declarations, context.tree, child, node.tag, font_size).is_invisible())
                continue;
            // Only direct children are looked at, so the rows of a table nested in a cell are not
            // mixed in.
            for (const NodeId row : node.children)
                if (context.tree[row].is_element() && context.tree[row].tag == "tr") rows.push_back(row);
        }
    }
    return rows;
}

// The table's border attribute gives a box four thin lines without a colour of their own, but one
// declared side is enough to switch that off for all four.
void default_borders(std::array<css::BorderSide, 4>& sides, bool table_border) {
    if (!table_border) return;
    if (std::any_of(sides.begin(), sides.end(), [](const css::BorderSide& side) { return side.width > 0; })) return;
    sides.fill(css::BorderSide{std::nullopt, 1.0f});
}

// Lives for one table. build_row sets saw_header_cell while the rows are built, so the flag is
// complete only after the last row.
struct TableBuild {
    BuildContext& context;
    TableAttributes attributes;
    std::uint32_t depth;
    bool saw_header_cell = false;
};

TableCell build_cell(TableBuild& build, NodeId element, const ElementStyle& style, const TextStyle& row_text,
                     const ElementStyle& row_style) {
    BuildContext& context = build.context;
    TextStyle own = resolve_text_style(context, element, context.tree[element].tag, style, row_text);
    // A block alignment declared on the row reaches the cells that declare none themselves.
    if (!style.block_align && row_style.block_align) own.block_align = row_text.block_align;
    BlockBuilder content = BlockBuilder::for_style(own);
    walk_children(context, element, own, content, build.depth + 1);

    TableCell cell;
    cell.blocks = finish_builder(std::move(content));
    cell.style.borders = resolve_borders(style);
    default_borders(cell.style.borders, build.attributes.border);
    for (std::size_t i = 0; i < 4; ++i) cell.style.padding[i] = style.padding[i].value_or(build.attributes.cellpadding);
    // Moves the outer margins of the content into the cell's padding: padding 1 and a first margin
    // of 14 become padding 15 and margin 0. The height stays the same and the space is counted
    // once. A single block is both first and last and gives up both margins.
    if (!cell.blocks.empty()) {
        cell.style.padding[0] += cell.blocks.front().margin_top;
        cell.blocks.front().margin_top = 0;
        cell.style.padding[2] += cell.blocks.back().margin_bottom;
        cell.blocks.back().margin_bottom = 0;
    }
    const float sides = cell.style.padding[1] + cell.style.padding[3];
    // These are estimates from the content plus left and right padding, not the CSS min-width and
    // max-width. The cap keeps one extreme cell from producing an unbounded width.
    cell.min_width = std::min(content_width(ContentWidthMode::Min, cell.blocks) + sides, kMaxCellWidthEstimate);
    cell.max_width = std::min(content_width(ContentWidthMode::Max, cell.blocks) + sides, kMaxCellWidthEstimate);
    cell.vertical_align = style.vertical_align.value_or(row_style.vertical_align.value_or(VerticalAlign::Middle));
    if (style.background.is_color()) cell.style.background = style.background.color;
    cell.style.width = style.width;
    if (style.border_radius) cell.style.border_radius = *style.border_radius;
    cell.style.min_height = style.min_height.value_or(0.0f);
    return cell;
}

std::optional<TableRow> build_row(TableBuild& build, NodeId element, const TextStyle& table_text) {
    BuildContext& context = build.context;
    const ElementStyle style =
        compute_element_style(context.sheet_declarations, context.tree, element, "tr", table_text.font_size);
    if (style.is_invisible()) return std::nullopt;
    const TextStyle row_text = resolve_text_style(context, element, "tr", style, table_text);
    TableRow row;
    std::uint64_t column = 0;
    for (const NodeId child : context.tree[element].children) {
        const HtmlNode& node = context.tree[child];
        if (!node.is_element() || (node.tag != "td" && node.tag != "th")) continue;
        if (node.tag == "th") build.saw_header_cell = true;
        const std::uint64_t span = column_span(context.tree.attribute(child, "colspan"));
        const ElementStyle cell_style =
            compute_element_style(context.sheet_declarations, context.tree, child, node.tag, row_text.font_size);
        if (!cell_style.is_invisible()) {
            TableCell cell = build_cell(build, child, cell_style, row_text, style);
            cell.column = column;
            cell.span = span;
            row.cells.push_back(std::move(cell));
        }
        // Hidden cells advance the column too, so the cells after them stay under their own
        // headings: after a hidden cell with colspan 2, the next one starts at column 2.
        column += span;
    }
    // A row without cells is kept when it declares a height, since such rows serve as vertical
    // spacers.
    if (row.cells.empty() && !style.min_height) return std::nullopt;
    if (style.background.is_color()) row.background = style.background.color;
    row.min_height = style.min_height.value_or(0.0f);
    return row;
}

// Gives each column either the width a cell declares or a weight taken from its content. Cells are
// stored from left to right, so the last cell of a row marks how far that row reaches.
std::vector<ColumnWidth> column_widths(const std::vector<TableRow>& rows) {
    std::uint64_t count = 0;
    for (const TableRow& row : rows)
        if (!row.cells.empty()) count = std::max(count, row.cells.back().column + row.cells.back().span);
    std::vector<float> weights(count, 1.0f);
    std::vector<std::optional<ColumnWidth>> declared(count);
    for (const TableRow& row : rows) {
        for (const TableCell& cell : row.cells) {
            // A spanning cell shares its weight evenly: content 40 with 7 px of padding on both
            // sides and span 2 gives (40 + 2) / 2 = 21 for each column. The heaviest cell then
            // sets the column's weight.
            const float w = (char_weight_of_blocks(cell.blocks) + (cell.style.padding[1] + cell.style.padding[3]) / 7.0f) /
                            static_cast<float>(cell.span);
            for (std::uint64_t c = cell.column; c < std::min(cell.column + cell.span, count); ++c)
                weights[c] = std::max(weights[c], w);
            // The first declared width in document order wins. A spanning cell is passed over, as
            // its width does not say how to divide it between the columns.
            if (cell.span == 1 && cell.column < count && !declared[cell.column] && cell.style.width) {
                const CssLength& width = *cell.style.width;
                declared[cell.column] =
                    ColumnWidth{width.is_px() ? ColumnWidth::Kind::Px : ColumnWidth::Kind::Percent, width.value};
            }
        }
    }
    std::vector<ColumnWidth> out(count);
    // Weights are held between 1 and 60, so an empty column keeps some room and a long text of
    // weight 500 cannot squeeze its neighbours more than one of 60.
    for (std::uint64_t c = 0; c < count; ++c)
        out[c] = declared[c].value_or(ColumnWidth{ColumnWidth::Kind::Weight, std::clamp(weights[c], 1.0f, 60.0f)});
    return out;
}

// Needs is_data_table to be final. Data tables keep their cells side by side, because stacking
// would tear values from their headings; a row of fewer than two cells has nothing to stack.
void mark_stacking_rows(TableBlock& table) {
    if (table.is_data_table) return;
    for (TableRow& row : table.rows) {
        if (row.cells.size() < 2) continue;
        row.stack_cells = std::any_of(row.cells.begin(), row.cells.end(), [](const TableCell& cell) {
            return std::any_of(cell.blocks.begin(), cell.blocks.end(), [](const Block& b) { return has_wide_content(b); });
        });
    }
}

BoxStyle table_box(const ElementStyle& style, bool border,
                   bool is_data_table, std::optional<TextAlign> parent_block_align) {
    BoxStyle box;
    box.borders = resolve_borders(style);
    default_borders(box.borders, border);
    if (style.background.is_color()) box.background = style.background.color;
    for (std::size_t i = 0; i < 4; ++i) box.padding[i] = style.padding[i].value_or(0.0f);
    if (style.border_radius) box.border_radius = *style.border_radius;
    box.width = style.width;
    box.max_width = style.max_width;
    box.min_height = style.min_height.value_or(0.0f);
    // Only a table that declares no width and is not a data table is sized automatically.
    box.auto_width = !style.width && !is_data_table;
    // The table's own alignment comes first, then auto margins: both sides auto centres it, as in
    // "margin: 0 auto", and auto on the left alone pushes it right. Otherwise the parent's
    // alignment applies.
    if (style.block_align) box.align = style.block_align;
    else if (style.margin[3].is_auto()) box.align = style.margin[1].is_auto() ? TextAlign::Center : TextAlign::Right;
    else box.align = parent_block_align;
    return box;
}

}  // namespace

// Accepts "12" and "12px" alike. Infinities and NaN are refused, and the clamp keeps the result
// finite and moderate when it is narrowed to float.
std::optional<float> table_attribute_number(const std::string* attribute) {
    if (!attribute) return std::nullopt;
    std::string_view text = css::trim(*attribute);
    while (text.ends_with("px")) text.remove_suffix(2);
    const auto value = css::parse_float(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return static_cast<float>(std::clamp(*value, -1e9, 1e9));
}

// Never returns 0, because column_widths divides by the span. "0", "-2", "2.5" and numbers too
// large for 64 bits all count as 1, while a readable number above kMaxColumnSpan is cut to it.
// That cap also limits how many columns one cell can create.
std::uint64_t column_span(const std::string* attribute) {
    if (!attribute) return 1;
    std::string_view text = css::trim(*attribute);
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return 1;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value == 0) return 1;
    return std::min(value, kMaxColumnSpan);
}

std::unique_ptr<TableBlock> build_table_block(BuildContext& context, NodeId element, const ElementStyle& style,
                                              std::optional<TextAlign> parent_block_align, const TextStyle& own,
                                              std::uint32_t depth) {
    TableBuild build{context, read_attributes(context.tree, element), depth};
    auto table = std::make_unique<TableBlock>();
    // Rows that build_row turns down leave no trace. If none remain, the table is still returned,
    // with no rows and no columns.
    for (const NodeId row_element : table_rows(context, element, own.font_size))
        if (auto row = build_row(build, row_element, own)) table->rows.push_back(std::move(*row));
    table->columns = column_widths(table->rows);
    table->is_data_table = build.saw_header_cell || build.attributes.border;
    mark_stacking_rows(*table);
    table->style = table_box(style, build.attributes.border, table->is_data_table, parent_block_align);
    const bool side_aligned = style.block_align == TextAlign::Left || style.block_align == TextAlign::Right;
    // Text flows around a table only when its side comes with a fixed pixel width and the element
    // has an align attribute; alignment from CSS alone does not make it float.
    table->floats = side_aligned && style.width && style.width->is_px() && context.tree.attribute(element, "align");
    // The attribute wins over the CSS spacing; without either, collapsed borders mean 0 and
    // separate ones 2. The outer limit turns a negative CSS value into 0.
    table->cell_spacing = std::max(build.attributes.cellspacing.value_or(
                                       style.border_spacing.value_or(style.border_collapse ? 0.0f : 2.0f)),
                                   0.0f);
    return table;
}

}  // namespace quillery
