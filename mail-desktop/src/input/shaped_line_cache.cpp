/*
 * Stores shaped lines under a digest and ages them by a count of shapings. A caller brackets one
 * shaping with begin and end; in between, find and keep stamp entries with the current count.
 */
#include "input/shaped_line_cache.h"

#include "qui/fingerprint.h"

#include <QHashFunctions>

namespace quillery {

std::uint64_t ShapedLineCache::key(std::string_view text, const qui::ResolvedTextStyle& base,
                                   const std::vector<qui::TextRun>& runs, std::optional<double> wrap_width) {
    qui::Fingerprint out;
    out.add(text.size()).add(qHashBits(text.data(), text.size())).add(base).add(wrap_width).add(runs.size());
    for (const qui::TextRun& run : runs) out.add(run.length).add(run.style);
    return out.value();
}

void ShapedLineCache::begin() { ++shaping_; }

const qui::ShapedText* ShapedLineCache::find(std::uint64_t key, std::string_view text) {
    const auto it = entries_.find(key);
    if (it == entries_.end() || it->second.text != text) return nullptr;
    it->second.used = shaping_;
    return &it->second.shaped;
}

void ShapedLineCache::keep(std::uint64_t key, std::string_view text, qui::ShapedText shaped) {
    entries_.insert_or_assign(key, Entry{std::string(text), std::move(shaped), shaping_});
}

void ShapedLineCache::end() {
    // An entry last used in shaping 4 outlives the end of shaping 5, as 4 + 1 < 5 is false, and
    // goes at the end of shaping 6.
    std::erase_if(entries_, [this](const auto& entry) { return entry.second.used + 1 < shaping_; });
}

}  // namespace quillery
