// The sender-icon cache: one process-wide object, touched on the UI thread
// only. A lookup never waits: it answers from memory, else from the domain's
// PNG file in the cache folder, else none, and then (when the domain may be
// fetched) queues the domain for the fetcher. Failed fetches are remembered
// for 7 days in misses.json.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <QByteArray>

#include "images/image_decoding.h"
#include "sender_icons/icon_fetcher.h"

namespace quillery::sender_icons {

// Null stands for no icon.
using SiteIcon = std::shared_ptr<const DisplayImage>;

inline constexpr std::size_t kMaxQueuedDomains = 256;
inline constexpr std::size_t kMaxFetchesInFlight = 4;
inline constexpr std::int64_t kMissLifetimeSeconds = 604'800;
inline constexpr std::size_t kMaxIconFileBytes = 2'097'152;
inline constexpr std::size_t kMaxMissesFileBytes = 1'048'576;

class Favicons {
public:
    // What the cache does outside itself: starting one fetch (the fetch
    // reports back through finish_icon_fetch), redrawing the windows, and
    // reading the time in Unix seconds.
    struct Hooks {
        std::function<void(IconFetchRequest)> start_fetch;
        std::function<void()> redraw;
        std::function<std::int64_t()> now;
    };

    // The folder "Favicons" inside the data folder; offline in demo mode or
    // when QUILLERY_OFFLINE is "1".
    Favicons(const std::filesystem::path& data_folder, bool demo_mode, bool fetch_any_domain, Hooks hooks);

    SiteIcon icon_for_domain(std::string_view text);
    void set_known_domains(const std::unordered_set<std::string>& domains);
    void set_enabled(bool fetch_any_domain);
    void clear();
    void finish_icon_fetch(const std::string& domain, const std::filesystem::path& icon_file,
                           const CancelFlag& cancel, std::optional<QByteArray> png);

    // The domain to fetch in place of d (itself or a known parent), or none.
    std::optional<std::string> allowed_icon_domain(const std::string& domain) const;

    const std::filesystem::path& folder() const { return folder_; }
    const std::deque<std::string>& queue() const { return queue_; }
    std::size_t in_flight_count() const { return in_flight_.size(); }
    bool is_offline() const { return offline_; }

private:
    bool is_recent_miss(std::int64_t time) const;
    void pump_fetches();
    void save_misses() const;
    void keep_known_domains_only();

    std::filesystem::path folder_;
    std::deque<std::string> queue_;
    std::unordered_set<std::string> known_domains_;
    std::unordered_map<std::string, SiteIcon> loaded_;  // a null icon: none is shown
    std::unordered_map<std::string, std::int64_t> misses_;
    std::unordered_map<std::string, CancelFlag> in_flight_;
    bool offline_ = false;
    bool enabled_ = false;
    Hooks hooks_;
};

// The icon from PNG bytes, marked PNG (not decoded here).
SiteIcon site_icon_from_png(QByteArray png);

// The UI framework's global: installed once by the program start; the free
// functions do nothing (and find no icon) while it is not installed.
void init_favicons(const std::filesystem::path& data_folder, bool demo_mode, bool fetch_any_domain);
SiteIcon favicon_for_domain(std::string_view domain);
void set_account_icon_domains(const std::unordered_set<std::string>& domains);
void set_favicons_enabled(bool fetch_any_domain);
void clear_favicon_cache();

}  // namespace quillery::sender_icons
