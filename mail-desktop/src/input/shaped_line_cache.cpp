#include "input/shaped_line_cache.h"

#include <fmt/format.h>

#include <iterator>

namespace quillery {

namespace {

template <class T>
void append_optional(std::string& out, const std::optional<T>& value) {
    if (value) fmt::format_to(std::back_inserter(out), "{}", *value);
    out += '|';
}

void append_colour(std::string& out, const qui::Hsla& colour) {
    fmt::format_to(std::back_inserter(out), "{},{},{},{}|", colour.h, colour.s, colour.l, colour.a);
}

void append_style(std::string& out, const qui::TextStyle& style) {
    if (style.color) append_colour(out, *style.color);
    out += '|';
    if (style.font_family) out += style.font_family->toStdString();
    out += '|';
    append_optional(out, style.font_size);
    append_optional(out, style.font_weight);
    append_optional(out, style.italic);
    append_optional(out, style.underline);
    append_optional(out, style.strikethrough);
    if (style.background) append_colour(out, *style.background);
    out += '|';
    append_optional(out, style.line_height);
}

}  // namespace

std::string ShapedLineCache::key(std::string_view text, const qui::ResolvedTextStyle& base,
                                 const std::vector<qui::TextRun>& runs, std::optional<double> wrap_width) {
    std::string out;
    out.reserve(text.size() + 64 + runs.size() * 24);
    append_optional(out, wrap_width);
    append_colour(out, base.color);
    out += base.font_family.toStdString();
    fmt::format_to(std::back_inserter(out), "|{}|{}|{}{}{}|{}|", base.font_size, base.font_weight, base.italic,
                   base.underline, base.strikethrough, base.line_height);
    if (base.background) append_colour(out, *base.background);
    for (const qui::TextRun& run : runs) {
        fmt::format_to(std::back_inserter(out), "[{}:", run.length);
        append_style(out, run.style);
    }
    out += ']';
    out += text;
    return out;
}

void ShapedLineCache::begin() { ++shaping_; }

const qui::ShapedText* ShapedLineCache::find(const std::string& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    it->second.used = shaping_;
    return &it->second.shaped;
}

void ShapedLineCache::keep(std::string key, qui::ShapedText shaped) {
    entries_.insert_or_assign(std::move(key), Entry{std::move(shaped), shaping_});
}

void ShapedLineCache::end() {
    std::erase_if(entries_, [this](const auto& entry) { return entry.second.used + 1 < shaping_; });
}

}  // namespace quillery
