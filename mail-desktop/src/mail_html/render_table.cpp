/*
 * Draws mail tables as flex rows in a windowed column. For each cell, span_width sums up the
 * columns it covers, and then size_stacking_cell or size_row_cell turns that into a basis, a
 * growth and a minimum width, depending on whether the row may stack. Each row is laid out by
 * itself, so columns line up only because cells of the same column get the same numbers in each
 * row; column_minimums supplies the shared part. Cell contents go back through render_block_stack,
 * which lets tables nest.
 */
#include "mail_html/box_painting.h"
#include "mail_html/mail_colors.h"
#include "qui/div.h"

#include <algorithm>
#include <cmath>

namespace quillery {

namespace {

// Compared with unscaled widths, so the zoom does not change which rows count as fitting.
constexpr float kAutoRowFits = 640;
// The least width of a stacking cell before scaling, except that narrower pixel columns keep their
// own width.
constexpr float kStackFloor = 180;

enum class SpanMode { Px, Percent, Weight };

// The unit of value depends on mode: pixels, percent or a bare weight. px_sum holds the pixel
// columns of the span in each mode.
struct SpanWidth {
    SpanMode mode = SpanMode::Weight;
    float value = 1;  // B
    float px_sum = 0;
};

// Weight wins over percent, and percent over pixels. Columns of 100 px and 50% give {Percent, 50,
// 100}; 100 px with weight 2 gives {Weight, 2, 100}. Only a span made purely of pixel columns
// stays in Px mode.
SpanWidth span_width(const TableBlock& table, const TableCell& cell) {
    const std::uint64_t count = table.columns.size();
    const std::uint64_t begin = std::min(cell.column, count);
    // Both ends are held within the grid. A cell at column 3 of a table with 3 columns covers
    // nothing, so all_px starts false and the cell ends up with weight 1.
    const std::uint64_t end = std::min(cell.column + cell.span, count);
    float px = 0, percent = 0, weight = 0;
    bool all_px = begin < end;
    for (std::uint64_t c = begin; c < end; ++c) {
        const ColumnWidth& column = table.columns[c];
        switch (column.kind) {
        case ColumnWidth::Kind::Px: px += column.value; break;
        case ColumnWidth::Kind::Percent: percent += column.value; all_px = false; break;
        case ColumnWidth::Kind::Weight: weight += column.value; all_px = false; break;
        }
    }
    if (all_px) return {SpanMode::Px, px, px};
    if (percent > 0 && weight == 0) return {SpanMode::Percent, percent, px};
    return {SpanMode::Weight, std::max(weight, 1.0f), px};
}

// Cells of 300 and 340 just fit, 300 and 341 do not. A NaN width makes the sum NaN, and the
// comparison is then false, so the row does not fit.
bool row_fits(const TableBlock& table, const TableRow& row) {
    if (!table.style.auto_width) return false;
    float sum = 0;
    for (const TableCell& cell : row.cells) sum += cell.max_width;
    return sum <= kAutoRowFits;
}

// In a wrapping row the basis and the minimum decide when a cell drops to the next line, and the
// growth decides how the cells on one line share what is left.
void size_stacking_cell(const MailRenderContext& context, qui::Style& style, const TableCell& cell,
                        const SpanWidth& span, bool fits) {
    // A pixel span of 120 has a floor of 120, one of 300 has 180. The cell's own minimum can still
    // raise the result.
    const float floor = span.mode == SpanMode::Px ? std::min(span.px_sum, kStackFloor) : kStackFloor;
    const float least = std::max(cell.min_width, floor);
    style.min_width = qui::px(context.scaled(least));
    style.max_width = qui::pct(100);
    switch (span.mode) {
    case SpanMode::Px:
        style.flex_basis = qui::px(context.scaled(span.value));
        // Growth follows the declared width, so a 200 px cell takes twice as much of the free
        // space as a 100 px one.
        style.flex_grow = span.value / 100.0;
        break;
    case SpanMode::Percent:
        style.flex_basis = qui::pct(span.value);
        style.flex_grow = span.value / 16.0;
        break;
    case SpanMode::Weight: {
        // An unknown natural width falls back to the least width. It serves as the basis only if
        // the row fits; otherwise the basis is 0, and the minimum width alone decides when the
        // cells wrap.
        const float natural = std::isnan(cell.max_width) ? least : std::max(least, cell.max_width);
        style.flex_basis = qui::px(fits ? context.scaled(natural) : 0.0);
        style.flex_grow = span.value / 7.0;
        break;
    }
    }
}

// The narrowest width of each grid column: the largest minimum of its
// single-column cells in rows that do not stack.
std::vector<float> column_minimums(const TableBlock& table) {
    std::vector<float> out(table.columns.size(), 0.0f);
    for (const TableRow& row : table.rows) {
        // Stacking rows do not have to line up with the columns, so their minimums would only
        // widen the other rows.
        if (row.stack_cells) continue;
        for (const TableCell& cell : row.cells)
            if (cell.span == 1 && cell.column < out.size()) out[cell.column] = std::max(out[cell.column], cell.min_width);
    }
    return out;
}

// A cell of a sized table is at least as wide as the columns it spans, so
// that every row starts from the same widths before the extra space is
// shared and the columns line up from row to row.
float spanned_minimum(const TableBlock& table, const std::vector<float>& minimums, const TableCell& cell) {
    // With minimums of 50 and 70 and a spacing of 4, a cell over both columns needs 50 + 70 + 4 =
    // 124, unless its own minimum is larger. The gap counts because separate cells in another row
    // would have it between them. A cell outside the grid adds nothing and keeps its own minimum.
    float sum = 0;
    const std::uint64_t end = std::min<std::uint64_t>(cell.column + cell.span, minimums.size());
    for (std::uint64_t c = std::min<std::uint64_t>(cell.column, end); c < end; ++c) sum += minimums[c];
    if (end > cell.column + 1) sum += static_cast<float>(end - cell.column - 1) * table.cell_spacing;
    return std::max(cell.min_width, sum);
}

void size_row_cell(const MailRenderContext& context, qui::Style& style, const SpanWidth& span,
                   bool fixed, bool has_weight_columns, float minimum) {
    style.min_width = qui::px(context.scaled(minimum));
    // A table that is not fixed has no width to fill, so no cell grows; percent and weight spans
    // are left to their content.
    if (!fixed) {
        if (span.mode == SpanMode::Px) style.flex_basis = qui::px(context.scaled(span.value));
        return;
    }
    switch (span.mode) {
    case SpanMode::Px:
        style.flex_basis = qui::px(context.scaled(span.value));
        // Weight columns take all the extra space if there are any. Otherwise cells grow in
        // proportion to their width: 100 and 300 in a row of 800 share the spare 400 as 100 and
        // 300, and end at 200 and 600 (scale 1, no spacing).
        style.flex_grow = has_weight_columns ? 0 : span.value;
        break;
    case SpanMode::Percent:
        style.flex_basis = qui::pct(span.value);
        style.flex_grow = has_weight_columns ? 0 : span.value;
        break;
    case SpanMode::Weight:
        // Starting from 0 makes the weights divide the space regardless of content; the minimum
        // width still holds.
        style.flex_basis = qui::px(0);
        style.flex_grow = span.value;
        break;
    }
}

// The cell is a flex column, so justify acts vertically. Middle and unexpected values are centred.
qui::Justify vertical_placement(VerticalAlign align) {
    switch (align) {
    case VerticalAlign::Top: return qui::Justify::Start;
    case VerticalAlign::Bottom: return qui::Justify::End;
    case VerticalAlign::Middle: break;
    }
    return qui::Justify::Center;
}

}  // namespace

qui::AnyElement render_table(MailRenderContext& context, const TableBlock& table) {
    const double spacing = context.scaled(table.cell_spacing);
    const bool fixed = table.style.width.has_value() || table.is_data_table;
    const bool has_weight_columns = std::any_of(table.columns.begin(), table.columns.end(), [](const ColumnWidth& c) {
        return c.kind == ColumnWidth::Kind::Weight;
    });
    // Taken from all the rows, not just those built in this frame, so the column widths do not
    // change as other rows are built.
    const std::vector<float> minimums = fixed ? column_minimums(table) : std::vector<float>{};
    const auto build_row = [&](std::size_t index, qui::Element& grid) -> qui::Element* {
        const TableRow& row = table.rows[index];
        qui::Div line = qui::div().flex_row().gap(spacing);
        // Wrapping is what lets the cells stack: those that no longer fit move to the next line.
        if (row.stack_cells) line.style().wrap = qui::FlexWrap::Wrap;
        if (auto background = mail_background_color(context.theme, row.background)) line.style().background = background;
        if (row.min_height > 0) line.style().min_height = qui::px(context.scaled(row.min_height));
        const bool fits = row.cells.empty() || row_fits(table, row);
        for (const TableCell& cell : row.cells) {
            qui::Div element = qui::div().flex_col().flex_shrink(1);
            qui::Style& style = element.style();
            style.justify = vertical_placement(cell.vertical_align);
            const SpanWidth span = span_width(table, cell);
            if (row.stack_cells) size_stacking_cell(context, style, cell, span, fits);
            else
                size_row_cell(context, style, span, fixed, has_weight_columns,
                              fixed ? spanned_minimum(table, minimums, cell) : cell.min_width);
            paint_box_style(context, style, cell.style);
            element.add_child(render_block_stack(context, cell.blocks));
            line.add_child(qui::into_element(std::move(element)));
        }
        qui::AnyElement added = qui::into_element(std::move(line));
        qui::Element* row_element = added.get();
        grid.add_child(std::move(added));
        return row_element;
    };
    // Stands in for build_row when a row is not built, and visits cells and blocks in the same
    // order.
    const auto skip_row = [&](std::size_t index) {
        for (const TableCell& cell : table.rows[index].cells)
            for (const Block& block : cell.blocks) account_block(context, block);
    };
    const auto holds_link = [&](std::size_t index) { return row_holds_link(context, table.rows[index]); };
    // A table declared in pixels is as wide whatever rows are built.
    const bool fixed_width = table.style.width && table.style.width->is_px();
    qui::AnyElement grid = windowed_column(context, &table.rows, table.rows.size(), spacing, fixed_width,
                                           {build_row, skip_row, holds_link});
    // Puts the same space around the outside of the grid as there is between its cells.
    grid->style().padding = {spacing, spacing, spacing, spacing};
    grid->style().gap_x = spacing;
    // The grid's padding is taken by the cell spacing, so the table's own box style goes on a
    // separate outer element where the two cannot overwrite each other.
    qui::Div outer = qui::div().flex_col();
    outer.add_child(std::move(grid));
    paint_box_style(context, outer.style(), table.style);
    size_box(context, outer.style(), table.style, TextAlign::Left);
    // A floating table keeps its width instead of being squeezed by its neighbours.
    if (table.floats) outer.style().flex_shrink = 0;
    return qui::into_element(std::move(outer));
}

}  // namespace quillery
