/*
 * Builds a list block from the children of a list element. build_list first hands lists whose
 * first li flows inline to build_block_box; otherwise it fills a separate builder per child, moves
 * the finished blocks into items and pushes the list with its margins. A running counter numbers
 * the items, and ordered_marker turns each number into text. Nesting travels through TextStyle:
 * the items get a list_depth one higher, from which an inner list picks its bullet.
 */
#include "mail_html/mail_lists.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace quillery {

namespace {

// A signed 64-bit decimal with an optional sign; out of range is unreadable.
std::optional<std::int64_t> list_number(const std::string* attribute) {
    if (!attribute) return std::nullopt;
    std::string_view text = css::trim(*attribute);
    // std::from_chars takes a minus sign but no plus sign, so "+5" is readable only without it.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "3" counts, "3a" is treated like a missing attribute.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Stays at the largest value, because adding one there would be signed overflow, which is
// undefined.
std::int64_t saturating_next(std::int64_t number) {
    return number == std::numeric_limits<std::int64_t>::max() ? number : number + 1;
}

// Counts in base 26 without a zero digit, hence the decrement before each division: 26 gives "z",
// 27 "aa" and 28 "ab". Letters cannot show numbers below 1, so those become "a".
std::string alphabetic(std::int64_t number, char first) {
    std::uint64_t n = static_cast<std::uint64_t>(std::max<std::int64_t>(number, 1));
    std::string out;
    while (n > 0) {
        --n;
        out.insert(out.begin(), static_cast<char>(first + static_cast<char>(n % 26)));
        n /= 26;
    }
    return out;
}

// Takes the largest fitting value again and again; the subtractive pairs in the table make 1994
// come out as "mcmxciv". Numbers outside 1 to 3999 are clamped, which also bounds the length of
// the marker.
std::string roman(std::int64_t number, bool capitals) {
    constexpr std::pair<int, std::string_view> kPairs[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                           {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                           {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                           {1, "i"}};
    auto n = std::clamp<std::int64_t>(number, 1, 3999);
    std::string out;
    for (const auto& [value, letters] : kPairs) {
        while (n >= value) {
            out += letters;
            n -= value;
        }
    }
    // Lowercase ASCII letters lie 32 above their capitals, and the table holds nothing else.
    if (capitals) std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(c - 32); });
    return out;
}

const char* bullet_for(std::uint8_t depth) {
    if (depth == 0) return "\u2022";
    if (depth == 1) return "\u25E6";
    return "\u25AA";
}

bool is_inline_display(const ElementStyle& style) {
    return style.display == DisplayKind::Inline || style.display == DisplayKind::InlineBlock;
}

// Whether the list's first li flows inline, which makes the list a plain box.
bool first_item_is_inline(BuildContext& context, NodeId element, float font_size) {
    for (const NodeId child : context.tree[element].children) {
        const HtmlNode& node = context.tree[child];
        if (!node.is_element() || node.tag != "li") continue;
        // Returns at the first li, so later items have no say. A list without any li is not
        // inline.
        return is_inline_display(compute_element_style(context.sheet_declarations, context.tree, child, "li", font_size));
    }
    return false;
}

struct ListFormat {
    bool ordered = false;
    std::string type = "1";
    const char* bullet = "";
    bool hide_markers = false;
};

// An item without a marker still uses up its number, since build_list advances the counter either
// way.
std::optional<std::string> marker_for(const ListFormat& format, bool item_hides, std::int64_t number) {
    if (format.hide_markers || item_hides) return std::nullopt;
    if (!format.ordered) return std::string(format.bullet);
    return ordered_marker(format.type, number);
}

// The outer margins of an item's content would add to the space between items. front and back need
// at least one block, and an li may be empty.
void trim_item_margins(std::vector<Block>& blocks) {
    if (blocks.empty()) return;
    blocks.front().margin_top = 0;
    blocks.back().margin_bottom = 0;
}

}  // namespace

// The type is compared with its case, as "a" and "A" differ. An unknown type falls back to
// decimals, which are not clamped: 0 gives "0." there but "a." for type "a".
std::string ordered_marker(std::string_view type, std::int64_t number) {
    if (type == "A") return alphabetic(number, 'A') + ".";
    if (type == "a") return alphabetic(number, 'a') + ".";
    if (type == "I") return roman(number, true) + ".";
    if (type == "i") return roman(number, false) + ".";
    return std::to_string(number) + ".";
}

void build_list(BuildContext& context, NodeId element, std::string_view tag, const ElementStyle& style,
                ParentPlacement parent, const TextStyle& own, BlockBuilder& builder, std::uint32_t depth) {
    if (first_item_is_inline(context, element, own.font_size)) {
        build_block_box(context, element, "div", style, parent, own, builder, depth);
        return;
    }
    // Ends the paragraph in progress, so text before the list stays above it.
    flush_paragraph(builder);
    ListFormat format;
    format.ordered = tag == "ol";
    if (const std::string* type = context.tree.attribute(element, "type")) format.type = *type;
    format.bullet = bullet_for(own.list_depth);
    format.hide_markers = style.list_style_none;
    std::int64_t counter = list_number(context.tree.attribute(element, "start")).value_or(1);
    TextStyle item_style = own;
    // Held at 255 because a wrap to 0 would give a very deep list the outermost bullet again.
    item_style.list_depth = static_cast<std::uint8_t>(std::min<int>(own.list_depth + 1, 255));

    ListBlock list;
    for (const NodeId child : context.tree[element].children) {
        const HtmlNode& node = context.tree[child];
        if (!node.is_element() || is_skipped_tag(node.tag)) continue;
        if (node.tag != "li") {
            BlockBuilder loose = BlockBuilder::for_style(own);
            walk_element(context, child, item_style, loose, depth + 1);
            std::vector<Block> blocks = finish_builder(std::move(loose));
            // Content outside an li joins the item before it. When it comes first, it gets an item
            // of its own without a marker, and the counter does not move.
            if (list.items.empty()) list.items.push_back({});
            auto& target = list.items.back().blocks;
            target.insert(target.end(), std::make_move_iterator(blocks.begin()), std::make_move_iterator(blocks.end()));
            continue;
        }
        const ElementStyle li_style =
            compute_element_style(context.sheet_declarations, context.tree, child, "li", own.font_size);
        // Skipped before the counter advances, so a hidden item leaves no gap in the numbering.
        if (li_style.is_invisible()) continue;
        const TextStyle li_text = resolve_text_style(context, child, "li", li_style, item_style);
        BlockBuilder content = BlockBuilder::for_style(li_text);
        walk_children(context, child, li_text, content, depth + 1);
        std::vector<Block> blocks = finish_builder(std::move(content));
        trim_item_margins(blocks);
        // A readable value attribute also renumbers what follows: after an item with value 10 the
        // next one is 11.
        const std::int64_t number = list_number(context.tree.attribute(child, "value")).value_or(counter);
        list.items.push_back({std::move(blocks), marker_for(format, li_style.list_style_none, number)});
        counter = saturating_next(number);
    }
    if (list.items.empty()) return;
    list.has_markers = std::any_of(list.items.begin(), list.items.end(), [](const ListItem& item) { return item.marker; });
    list.marker_color = own.color;
    list.marker_font_size = std::clamp(own.font_size, 10.0f, 32.0f);
    // Uses the clamped size, so the marker's line height fits the size it is drawn in.
    list.marker_line_height = line_height_px(own.line_height, list.marker_font_size);
    const float fallback = default_block_margin(tag, own.font_size, parent.list_depth > 0);
    flush_paragraph(builder);
    push_block(builder, std::move(list), declared_margin_or(style.margin[0], fallback),
               declared_margin_or(style.margin[2], fallback));
}

}  // namespace quillery
