/*
 * Answers icon lookups from memory or disk and feeds a bounded queue of domains to the fetch hook.
 * icon_for_domain queues, pump_fetches starts what fits, and finish_icon_fetch stores the result
 * and pumps again. A started fetch must therefore report back, or its slot stays taken. Narrowing
 * the permitted domains filters the queue and sets the cancel flags of running fetches.
 */
#include "sender_icons/favicons.h"

#include <chrono>
#include <cstdlib>
#include <functional>
#include <system_error>

#include "core/json.h"
#include "private_file/capped_read.h"
#include "private_file/private_file.h"
#include "sender_icons/icon_domain.h"

namespace quillery::sender_icons {
namespace {

constexpr std::string_view kMissesFile = "misses.json";

// The file's bytes; none when missing, not a regular file, unreadable or
// larger than the limit (reading stops one byte past it).
std::optional<std::string> read_capped_file(const std::filesystem::path& path, std::size_t limit) {
    auto bytes = read_regular_file(path, limit + 1);
    if (!bytes || bytes->size() > limit) return std::nullopt;
    return std::move(*bytes);
}

bool offline_by_environment() {
    const char* value = std::getenv("QUILLERY_OFFLINE");
    return value && std::string_view(value) == "1";
}

std::unordered_map<std::string, std::int64_t> parse_misses(const std::string& text) {
    std::unordered_map<std::string, std::int64_t> misses;
    // Exceptions are turned off: broken text gives a discarded value, which is not an object and
    // so counts as no misses.
    const Json parsed = Json::parse(text, nullptr, false);
    if (!parsed.is_object()) return {};
    for (const auto& [domain, value] : parsed.items()) {
        // One wrong value drops the whole list; the cost is only that those domains are tried
        // again.
        if (!value.is_number_integer()) return {};
        // A larger number would turn negative in the signed conversion below.
        if (value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(INT64_MAX)) return {};
        misses[domain] = value.get<std::int64_t>();
    }
    return misses;
}

}  // namespace

SiteIcon site_icon_from_png(QByteArray png) {
    // The id is a hash of the bytes, so the same picture keeps its id when it is loaded again. It
    // is taken before png is moved from.
    const auto id = std::hash<std::string_view>{}(std::string_view(png.constData(), std::size_t(png.size())));
    return std::make_shared<const DisplayImage>(DisplayImage{ImageKind::Png, std::move(png), id});
}

Favicons::Favicons(const std::filesystem::path& data_folder, bool demo_mode, bool fetch_any_domain, Hooks hooks)
    : folder_(data_folder / "Favicons"),
      offline_(demo_mode || offline_by_environment()),
      enabled_(fetch_any_domain),
      hooks_(std::move(hooks)) {
    (void)ensure_private_parent(folder_ / kMissesFile);
    const std::int64_t now = hooks_.now();
    if (auto text = read_capped_file(folder_ / kMissesFile, kMaxMissesFileBytes)) {
        for (auto& [domain, time] : parse_misses(*text)) {
            // Times in the future are dropped too, or a clock set back would stretch the wait. A
            // miss exactly 604,800 seconds old has expired.
            if (is_valid_icon_domain(domain) && time <= now && now - time < kMissLifetimeSeconds)
                misses_.emplace(domain, time);
        }
    }
}

bool Favicons::is_recent_miss(std::int64_t time) const {
    const std::int64_t now = hooks_.now();
    return time <= now && now - time < kMissLifetimeSeconds;
}

// With fetching of any domain off and only "example.com" known, "a.b.example.com" gives
// "example.com". The longest known parent wins, as the parents come longest first.
std::optional<std::string> Favicons::allowed_icon_domain(const std::string& domain) const {
    if (enabled_ || known_domains_.contains(domain)) return domain;
    for (std::string& parent : parent_icon_domains(domain)) {
        if (known_domains_.contains(parent)) return std::move(parent);
    }
    return std::nullopt;
}

SiteIcon Favicons::icon_for_domain(std::string_view text) {
    const auto domain = normalize_icon_domain(text);
    if (!domain) return nullptr;
    // A stored null ends the lookup here as well, so redraws neither read the disk nor queue the
    // domain again.
    if (const auto found = loaded_.find(*domain); found != loaded_.end()) return found->second;
    if (auto bytes = read_capped_file(icon_file_path(folder_, *domain), kMaxIconFileBytes)) {
        SiteIcon icon = site_icon_from_png(QByteArray(bytes->data(), qsizetype(bytes->size())));
        loaded_[*domain] = icon;
        return icon;
    }
    const auto allowed = allowed_icon_domain(*domain);
    // Nothing is stored for a refused domain, so it can still be fetched once the settings or the
    // known domains change.
    if (!allowed) return nullptr;
    // Recurses one level at most: the parent is a known domain and so is allowed as itself.
    if (*allowed != *domain) return icon_for_domain(*allowed);
    if (const auto miss = misses_.find(*domain); offline_ || (miss != misses_.end() && is_recent_miss(miss->second))) {
        loaded_[*domain] = nullptr;
        return nullptr;
    }
    // A domain turned away by a full queue is not remembered; a later lookup can queue it.
    if (queue_.size() >= kMaxQueuedDomains || in_flight_.contains(*domain)) return nullptr;
    if (std::find(queue_.begin(), queue_.end(), *domain) != queue_.end()) return nullptr;
    queue_.push_back(*domain);
    pump_fetches();
    return nullptr;
}

void Favicons::pump_fetches() {
    for (;;) {
        if (offline_) {
            queue_.clear();
            return;
        }
        if (in_flight_.size() >= kMaxFetchesInFlight || queue_.empty()) return;
        std::string domain = std::move(queue_.front());
        queue_.pop_front();
        // Permission may have changed while the domain waited. Both no answer and a parent differ
        // from the domain and skip it.
        if (allowed_icon_domain(domain) != domain) continue;
        CancelFlag cancel = new_cancel_flag();
        // Registered before the hook runs, so the slot is counted and the flag can be reached by a
        // later cancel.
        in_flight_[domain] = cancel;
        // The hosts are worked out here so that the fetch needs no access to known_domains_ from
        // its own thread.
        IconFetchRequest request{domain, icon_fetch_hosts(domain, known_domains_), icon_file_path(folder_, domain),
                                 cancel};
        hooks_.start_fetch(std::move(request));
    }
}

void Favicons::keep_known_domains_only() {
    std::erase_if(queue_, [this](const std::string& domain) { return !known_domains_.contains(domain); });
    for (auto& [domain, cancel] : in_flight_) {
        // Only the flag is set. The entry stays and holds its slot until the fetch reports back.
        if (!known_domains_.contains(domain)) cancel->store(true, std::memory_order_release);
    }
}

void Favicons::set_known_domains(const std::unordered_set<std::string>& domains) {
    // The new set replaces the old one; names that do not normalise are left out.
    known_domains_.clear();
    for (const std::string& text : domains) {
        if (auto domain = normalize_icon_domain(text)) known_domains_.insert(std::move(*domain));
    }
    if (!enabled_) keep_known_domains_only();
}

void Favicons::set_enabled(bool fetch_any_domain) {
    enabled_ = fetch_any_domain;
    if (!enabled_) keep_known_domains_only();
}

void Favicons::clear() {
    loaded_.clear();
    misses_.clear();
    queue_.clear();
    // The entries are kept, since finish_icon_fetch still has to free each slot and delete a file
    // written after the folder was emptied.
    for (auto& [domain, cancel] : in_flight_) cancel->store(true, std::memory_order_release);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    (void)ensure_private_parent(folder_ / kMissesFile);
    hooks_.redraw();
}

void Favicons::finish_icon_fetch(const std::string& domain, const std::filesystem::path& icon_file,
                                 const CancelFlag& cancel, std::optional<QByteArray> png) {
    in_flight_.erase(domain);
    // The file may have been written before the cancel, so it is removed. The memory entry is
    // erased rather than set to null, which lets the domain be looked up afresh.
    if (is_set(cancel)) {
        std::error_code ignored;
        std::filesystem::remove(icon_file, ignored);
        loaded_.erase(domain);
        hooks_.redraw();
    } else if (!png) {
        // No redraw is needed here, as a domain being fetched was already drawn without an icon.
        misses_[domain] = hooks_.now();
        loaded_[domain] = nullptr;
        save_misses();
    } else {
        misses_.erase(domain);
        loaded_[domain] = site_icon_from_png(std::move(*png));
        hooks_.redraw();
    }
    // The finished fetch has freed a slot, so the next queued domain can start.
    pump_fetches();
}

void Favicons::save_misses() const {
    Json object = Json::object();
    for (const auto& [domain, time] : misses_) object[domain] = time;
    (void)write_private_file(folder_ / kMissesFile, object.dump());
}

}  // namespace quillery::sender_icons
