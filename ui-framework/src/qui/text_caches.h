// The caches behind measured text (text_lines.h): kept for the texts drawn
// lately, emptied with the application whose fonts they hold.
#pragma once

#include <QCoreApplication>

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>

namespace qui::text_caches {

// A cache that holds fonts: emptied when the application goes away, never
// destroyed (static destructors run after Qt's).
template <class T>
class AppCache {
public:
    static T& instance() {
        static T* cache = new T;
        // Post routines run once per application: a later one needs its own.
        if (!std::exchange(armed(), true)) qAddPostRoutine(&AppCache::empty);
        return *cache;
    }

private:
    static bool& armed() {
        static bool value = false;
        return value;
    }
    static void empty() {
        instance() = T{};
        armed() = false;
    }
};

// Recently used texts' analyses and measures, bounded by the units they hold.
template <class Key, class Value, class Hash = std::hash<Key>>
class RecentCache {
public:
    std::shared_ptr<const Value> find(const Key& key) {
        const auto found = map_.find(key);
        return found == map_.end() ? nullptr : found->second;
    }
    void insert(const Key& key, std::shared_ptr<const Value> value, std::size_t units) {
        while (!order_.empty() && (units_ + units > kUnits || order_.size() >= kEntries)) {
            const auto& [old_key, old_units] = order_.front();
            map_.erase(old_key);
            units_ -= old_units;
            order_.pop_front();
        }
        if (map_.insert_or_assign(key, std::move(value)).second) {
            order_.emplace_back(key, units);
            units_ += units;
        }
    }

private:
    static constexpr std::size_t kUnits = 16u << 20;
    static constexpr std::size_t kEntries = 256;
    std::unordered_map<Key, std::shared_ptr<const Value>, Hash> map_;
    std::deque<std::pair<Key, std::size_t>> order_;
    std::size_t units_ = 0;
};

}  // namespace qui::text_caches
