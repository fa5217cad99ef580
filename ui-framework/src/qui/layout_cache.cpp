/*
 * Hands out Yoga nodes by global id and works out what flexbox must compute again. begin_pass
 * advances the pass number, node_for stamps it on the entry it returns, and sweep frees entries
 * with an older stamp, so it belongs after a pass has taken its nodes.
 */
#include "qui/layout_cache.h"

#include <yoga/Yoga.h>

#include <utility>

namespace qui {

namespace {
YGConfigRef shared_config() {
    static YGConfigRef config = [] {
        YGConfigRef c = YGConfigNew();
        // Positions stay fractional; painting handles device pixels.
        YGConfigSetPointScaleFactor(c, 0.0f);
        return c;
    }();
    return config;
}
}  // namespace

LayoutCache::~LayoutCache() { clear(); }

void LayoutCache::clear() {
    for (auto& [id, entry] : entries_) YGNodeFree(entry.node);
    entries_.clear();
}

std::uint64_t LayoutCache::begin_pass() {
    // Without caches every pass starts from fresh nodes.
    if (!frame_caches_enabled()) clear();
    used_in_pass_ = 0;
    return ++pass_;
}

LayoutCache::Node LayoutCache::node_for(const std::string& global_id, Kind kind, std::optional<std::uint64_t> content,
                                        std::uint64_t style) {
    Entry* entry = &entries_[global_id];
    // An entry stamped with this pass is already taken by an earlier element with the same id, so
    // the second gets the key id + \x1f + "1", the third "2". A new entry has pass 0, which
    // begin_pass has left behind.
    for (int copy = 1; entry->pass == pass_; ++copy) entry = &entries_[global_id + '\x1f' + std::to_string(copy)];
    entry->pass = pass_;
    ++used_in_pass_;
    if (entry->node && entry->kind != kind) {
        YGNodeFree(entry->node);
        entry->node = nullptr;
    }
    if (!entry->node) {
        entry->node = YGNodeNewWithConfig(shared_config());
        entry->kind = kind;
        entry->content = content;
        entry->style = style;
        return {entry->node, true};
    }
    // Unknown content counts as changed. Yoga accepts a dirty mark on a leaf just when it has a
    // measure function, hence the test.
    if (kind == Kind::Leaf && (!content || content != entry->content)) {
        if (YGNodeHasMeasureFunc(entry->node)) YGNodeMarkDirty(entry->node);
        entry->content = content;
    }
    const bool restyle = std::exchange(entry->style, style) != style;
    return {entry->node, restyle};
}

void LayoutCache::sweep(std::uint64_t since) {
    if (since == pass_ && used_in_pass_ == entries_.size()) return;  // the last pass used every node
    std::erase_if(entries_, [since](auto& item) {
        if (item.second.pass >= since) return false;
        YGNodeFree(item.second.node);
        return true;
    });
}

}  // namespace qui
