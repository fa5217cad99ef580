// The text element of a rendered mail paragraph. Frames rebuild their
// elements, but a mail's texts repeat from frame to frame with the same
// runs: each is laid out once per width and run styling, in a cache kept for
// the document, instead of at every frame. Its lines are measured, not
// shaped, and a line is shaped only where it is drawn, so a paragraph of any
// length costs little more than a screenful. It hands its lines to the
// selection like every selectable block.
#pragma once

#include "mail_html/mail_document.h"
#include "qui/text.h"
#include "text_selection/selection_state.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace quillery {

class MailShapeCache {
public:
    struct Key {
        const void* text = nullptr;  // the document's shared text of the block
        std::uint64_t styling = 0;   // runs and resolved style
        std::int64_t width = -1;     // 1/64 px; -1 for no wrap width
        bool operator==(const Key&) const = default;
    };

    // Keeps the document alive while its texts are keyed by address, and
    // starts afresh for another document.
    void serve(const SharedMailDocument& document);
    const qui::ShapedText* find(const Key& key) const;
    void insert(const Key& key, const qui::ShapedText& shaped);

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    static constexpr std::size_t kCapacity = 16384;
    SharedMailDocument document_;
    std::unordered_map<Key, qui::ShapedText, KeyHash> map_;
};

// `identity` is the block's shared text, stable across frames; `analysis`
// the text's pieces when the document was made for display.
qui::AnyElement mail_text_element(qui::Text text, std::vector<qui::TextRun> runs, const void* identity,
                                  std::shared_ptr<const qui::TextAnalysis> analysis, BlockLayoutHandle layout,
                                  std::shared_ptr<MailShapeCache> cache);

}  // namespace quillery
