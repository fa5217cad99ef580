/*
 * Lays out and draws the text of one mail block, asking a shared cache for lines before it shapes
 * them. Measuring, the pass after layout and painting all go through one lookup, keyed by the
 * text's address, a hash of its styling and a rounded width. The last two also store the lines and
 * the box in the block's layout handle. The cache serves one document at a time and must be given
 * it through serve() before lookups, since its keys are addresses of that document's texts.
 */
#include "mail_html/mail_text.h"

#include "qui/layout.h"
#include "qui/paint_context.h"

#include <QPainter>

#include <bit>
#include <cmath>

namespace quillery {

namespace {

class StyleHasher {
public:
    // Xor, then multiply: the order counts, so both hash functions below must add their fields in
    // a fixed sequence.
    void add(std::uint64_t value) { hash_ = (hash_ ^ value) * 0x100000001b3ULL; }
    void add(double value) { add(std::bit_cast<std::uint64_t>(value)); }
    void add(float value) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(value))); }
    void add(bool value) { add(static_cast<std::uint64_t>(value ? 1 : 2)); }
    void add(const qui::Hsla& c) {
        add(c.h);
        add(c.s);
        add(c.l);
        add(c.a);
    }
    void add(const QString& text) { add(static_cast<std::uint64_t>(qHash(text))); }
    template <class T>
    void add(const std::optional<T>& value) {
        // Whether there is a value goes in first, so an empty optional differs from one that holds
        // 0.
        add(value.has_value());
        if (value) add(*value);
    }
    void add(int value) { add(static_cast<std::uint64_t>(static_cast<std::int64_t>(value))); }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// What lines depend on: the fonts, sizes and wrapping, not the colours.
void add_metrics(StyleHasher& h, const std::vector<qui::TextRun>& runs, const qui::ResolvedTextStyle& base) {
    h.add(base.font_family);
    h.add(base.font_size);
    h.add(base.font_weight);
    h.add(base.italic);
    h.add(base.line_height);
    h.add(static_cast<int>(base.white_space));
    h.add(static_cast<int>(base.overflow));
    h.add(base.line_clamp);
    for (const qui::TextRun& run : runs) {
        // The length goes in so that a moved boundary between two runs changes the hash.
        h.add(run.length);
        h.add(run.style.font_family);
        h.add(run.style.font_size);
        h.add(run.style.font_weight);
        h.add(run.style.italic);
    }
}

// Everything the shape depends on, colours included.
std::uint64_t styling_of(const std::vector<qui::TextRun>& runs, const qui::ResolvedTextStyle& base) {
    StyleHasher h;
    add_metrics(h, runs, base);
    // The alignment is not hashed: paint_content hands it over when the lines are drawn.
    h.add(base.color);
    h.add(base.underline);
    h.add(base.strikethrough);
    h.add(base.background);
    for (const qui::TextRun& run : runs) {
        h.add(run.style.color);
        h.add(run.style.underline);
        h.add(run.style.strikethrough);
        h.add(run.style.background);
    }
    return h.value();
}

// The identity is only a key: it is hashed and compared, not read through.
class MailText final : public qui::Text {
public:
    MailText(qui::Text text, std::vector<qui::TextRun> runs, const void* identity,
             std::shared_ptr<const qui::TextAnalysis> analysis, BlockLayoutHandle layout,
             std::shared_ptr<MailShapeCache> cache)
        : qui::Text(std::move(text)), runs_(std::move(runs)), identity_(identity), analysis_(std::move(analysis)),
          layout_(std::move(layout)), cache_(std::move(cache)) {}

    std::optional<QSizeF> measure(std::optional<double> width, std::optional<double>) override {
        // Text that does not wrap reports its natural size and ignores the width offered;
        // shaped_for_box deals with a box that turns out narrower.
        if (text_style().white_space == qui::WhiteSpace::NoWrap) return shaped(std::nullopt).size();
        return shaped(width).size();
    }

    // What the measure depends on: the text's identity, the fonts of its
    // runs and its wrapping; unchanged, the layout of the last frame holds.
    std::optional<std::uint64_t> layout_fingerprint() const override {
        StyleHasher h;
        h.add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(identity_)));
        // Colours are left out, so a change of colour keeps the layout, while the key in shaped()
        // includes them and still gets a new shape.
        add_metrics(h, runs_, text_style());
        return h.value();
    }

    void after_layout(qui::LayoutPass& pass) override {
        qui::Text::after_layout(pass);
        record(shaped_for_box());
    }

    const qui::ShapedText* shaped() const override { return layout_->shaped ? &*layout_->shaped : nullptr; }

    void paint_content(qui::PaintContext& context) override {
        const qui::ResolvedTextStyle& style = text_style();
        const qui::ShapedText& lines = shaped_for_box();
        QPainter& painter = context.painter();
        painter.setPen(style.color.to_qcolor());
        painter.setFont(qui::font_for(style));
        lines.paint(painter, bounds().topLeft(), bounds().width(), style.align, geometry().clip);
        record(lines);
    }

private:
    const qui::ShapedText& shaped_for_box() {
        const qui::ResolvedTextStyle& style = text_style();
        // Unwrapped text is drawn from its natural shape if it is clipped anyway or fits. The half
        // pixel absorbs rounding: a natural width of 100.3 counts as fitting a box of 100, but not
        // one of 99.
        const bool natural = style.white_space == qui::WhiteSpace::NoWrap &&
                             (style.overflow == qui::TextOverflow::Clip ||
                              bounds().width() + 0.5 >= shaped(std::nullopt).size().width());
        return shaped(natural ? std::nullopt : std::optional<double>(bounds().width()));
    }

    // The reference returned points into the cache, and a later insert may clear that, so use it
    // before shaping anything else.
    const qui::ShapedText& shaped(std::optional<double> width) {
        const qui::ResolvedTextStyle& style = text_style();
        // Hashed once per element: the runs and the resolved style must be final before the first
        // call.
        if (!styling_) styling_ = styling_of(runs_, style);
        // Widths are rounded to 1/64 px, so 100.25 and 100.251 both give 6416 and share an entry.
        const MailShapeCache::Key key{identity_, *styling_,
                                      width ? static_cast<std::int64_t>(std::llround(*width * 64)) : -1};
        if (const qui::ShapedText* hit = cache_->find(key)) return *hit;
        // Text that needed no wrapping is laid out the same at every width it
        // fits in: layout asks for several widths, one shape serves them all.
        const MailShapeCache::Key unwrapped{identity_, *styling_, -1};
        // A clamp or an ellipsis can change the lines, so such text neither borrows nor stores the
        // shared shape. For other text with a natural width of 180, a request for 200 is served by
        // it and one for 150 is shaped anew.
        const bool plain = style.line_clamp <= 0 && style.overflow != qui::TextOverflow::Ellipsis;
        if (width && plain) {
            const qui::ShapedText* natural = cache_->find(unwrapped);
            if (natural && natural->size().width() <= *width) return *natural;
        }
        qui::ShapedText::Options options;
        if (style.white_space == qui::WhiteSpace::Normal) options.wrap_width = width;
        options.max_lines = style.line_clamp;
        options.ellipsis = style.overflow == qui::TextOverflow::Ellipsis;
        options.clip_width = width;
        options.measured_lines = true;
        qui::ShapedText result = analysis_ ? qui::ShapedText::shape(analysis_, style, runs_, options)
                                           : qui::ShapedText::shape(content(), style, runs_, options);
        // As many rows as the text has line breaks plus one means that nothing wrapped, so the
        // result is also the unwrapped shape. Two lines of source that give two rows qualify;
        // three rows do not.
        if (width && plain && result.row_count() == source_rows() && !cache_->find(unwrapped))
            cache_->insert(unwrapped, result);
        cache_->insert(key, std::move(result));
        // Looked up again because the shape was moved into the map. insert() clears a full map
        // before it stores, so this key is there.
        return *cache_->find(key);
    }

    // Rows of the text without wrapping: one per line break, plus one.
    int source_rows() {
        // The text of an analysed document has its line feeds as line separators.
        if (!source_rows_)
            source_rows_ = static_cast<int>(content().count(QChar('\n')) + content().count(QChar(QChar::LineSeparator))) + 1;
        return *source_rows_;
    }

    // Stores a copy, so the handle keeps its lines when the cache is cleared.
    void record(const qui::ShapedText& lines) {
        layout_->shaped = lines;
        layout_->bounds = bounds();
    }

    std::vector<qui::TextRun> runs_;
    const void* identity_;
    std::shared_ptr<const qui::TextAnalysis> analysis_;
    BlockLayoutHandle layout_;
    std::shared_ptr<MailShapeCache> cache_;
    std::optional<std::uint64_t> styling_;
    std::optional<int> source_rows_;
};

}  // namespace

std::size_t MailShapeCache::KeyHash::operator()(const Key& key) const {
    return std::hash<const void*>()(key.text) ^ (key.styling * 31) ^ std::hash<std::int64_t>()(key.width);
}

void MailShapeCache::serve(const SharedMailDocument& document) {
    // The same document keeps its shapes. For another one the map must go, as a new text could get
    // the address of a freed one and be served its lines.
    if (document_ == document) return;
    document_ = document;
    map_.clear();
}

const qui::ShapedText* MailShapeCache::find(const Key& key) const {
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
}

void MailShapeCache::insert(const Key& key, const qui::ShapedText& shaped) {
    // A full map is emptied whole, which ends every pointer that find() gave out before.
    if (map_.size() >= kCapacity) map_.clear();
    map_.insert_or_assign(key, shaped);
}

qui::AnyElement mail_text_element(qui::Text text, std::vector<qui::TextRun> runs, const void* identity,
                                  std::shared_ptr<const qui::TextAnalysis> analysis, BlockLayoutHandle layout,
                                  std::shared_ptr<MailShapeCache> cache) {
    return std::make_unique<MailText>(std::move(text), std::move(runs), identity, std::move(analysis), std::move(layout),
                                      std::move(cache));
}

}  // namespace quillery
