// The render document of one HTML mail: a small, immutable tree of blocks
// (paragraphs, boxes, lists, tables, rules) whose paragraphs hold styled
// text, images and inline boxes. Nothing in it can run or fetch anything:
// links are accepted targets, images are decoded pictures or references that
// only the remote-image loader may resolve.
#pragma once

#include "images/image_decoding.h"
#include "images/pixel_budget.h"
#include "mail_html/css_values.h"

#include <QImage>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qui {
class TextAnalysis;
}

namespace quillery {

using SharedText = std::shared_ptr<const std::string>;
using css::CssColor;
using css::CssLength;
using css::TextAlign;

enum class VerticalAlign : std::uint8_t { Top, Middle, Bottom };

struct RunStyle {
    std::optional<CssColor> color;
    std::optional<CssColor> background;
    std::optional<std::uint32_t> link;
    std::uint16_t font_weight = 400;
    bool italic = false, underline = false, line_through = false, monospace = false;
    std::uint8_t quote = 0;
};
bool same_run_style(const RunStyle& a, const RunStyle& b);

struct TextRun {
    std::uint64_t len = 0;
    RunStyle style;
};

struct LinkRange {
    std::uint64_t start = 0, end = 0;
    std::uint32_t link = 0;
};

struct StyledText {
    std::vector<TextRun> runs;
    std::vector<LinkRange> link_ranges;
    SharedText text;
    // The text cut into pieces for the UI framework's lines, made with the
    // document in the body job so that the UI thread does not; none in a
    // document parsed for other uses.
    std::shared_ptr<const qui::TextAnalysis> display;
};

// A picture decoded while the document was built, with the pixels ready
// for drawing.
struct DecodedPicture {
    std::shared_ptr<const DisplayImage> image;
    QImage frame;
};

// A remote image: only the loader of the reading pane fetches it, and only
// when the remote-content rule allows; it charges the document's budget.
struct RemoteImageSource {
    std::string url;
    std::shared_ptr<PixelBudget> pixel_budget;
};

struct UnavailableImage {};

using ImageSource = std::variant<std::shared_ptr<const DecodedPicture>, RemoteImageSource, UnavailableImage>;

struct ImageItem {
    std::optional<float> height;
    std::optional<std::uint32_t> link;
    std::optional<CssLength> width;
    SharedText alt;
    ImageSource source;
};

struct BoxStyle {
    std::optional<CssColor> background;
    std::array<css::BorderSide, 4> borders;  // top, right, bottom, left
    std::optional<CssLength> width, max_width;
    std::array<float, 4> padding{};        // top, right, bottom, left
    std::array<float, 4> border_radius{};  // top-left, top-right, bottom-right, bottom-left
    float min_height = 0;
    bool auto_width = false;
    bool quote_bar = false;
    std::optional<TextAlign> align;
};

struct Block;

struct InlineBox {
    std::vector<Block> blocks;
    std::optional<std::uint32_t> link;
    BoxStyle style;
};

using InlineItem = std::variant<StyledText, ImageItem, InlineBox>;

struct Paragraph {
    std::vector<InlineItem> items;
    float font_size = 14;
    float line_height = 21;
    bool no_wrap = false;
    TextAlign text_align = TextAlign::Left;
};

struct BoxBlock {
    std::vector<Block> blocks;
    std::optional<std::uint32_t> link;
    BoxStyle style;
};

struct ListItem {
    std::vector<Block> blocks;
    std::optional<std::string> marker;
};

struct ListBlock {
    std::vector<ListItem> items;
    std::optional<CssColor> marker_color;
    float marker_font_size = 14;
    float marker_line_height = 21;
    bool has_markers = false;
};

struct ColumnWidth {
    enum class Kind : std::uint8_t { Px, Percent, Weight };
    Kind kind = Kind::Weight;
    float value = 1;
};

struct TableCell {
    std::vector<Block> blocks;
    std::optional<std::uint32_t> link;
    BoxStyle style;
    std::uint64_t column = 0;
    std::uint64_t span = 1;
    float min_width = 0, max_width = 0;
    VerticalAlign vertical_align = VerticalAlign::Middle;
};

struct TableRow {
    std::vector<TableCell> cells;
    std::optional<CssColor> background;
    float min_height = 0;
    bool stack_cells = false;
};

struct TableBlock {
    std::vector<TableRow> rows;
    std::vector<ColumnWidth> columns;
    BoxStyle style;
    float cell_spacing = 0;
    bool is_data_table = false;
    bool floats = false;
};

struct TableGroup {
    std::vector<Block> blocks;
};

struct Rule {
    std::optional<CssColor> color;
};

using BlockKind =
    std::variant<Paragraph, std::unique_ptr<BoxBlock>, ListBlock, std::unique_ptr<TableBlock>, TableGroup, Rule>;

struct Block {
    BlockKind kind;
    float margin_top = 0, margin_bottom = 0;
};

struct MailDocument {
    std::vector<Block> blocks;
    std::vector<SharedText> links;
    // Every distinct remote source, for the loader of the reading pane.
    std::vector<RemoteImageSource> remote_images;
    std::uint64_t id = 0;
    std::optional<CssColor> background;
    bool has_remote_images = false;
};

using SharedMailDocument = std::shared_ptr<const MailDocument>;

inline SharedText share_text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }

}  // namespace quillery
