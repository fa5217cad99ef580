/*
 * Resolves the zone in three steps, TZ, system, UTC, and keeps the last answer together with the
 * TZ text it was found for. One mutex guards both cached values.
 */
#include "core/local_zone.h"

#include <cstdlib>
#include <exception>
#include <mutex>
#include <string>

namespace quillery {

const date::time_zone* local_zone() {
    static std::mutex lock;
    static std::string cached_name;
    static const date::time_zone* cached = nullptr;
    const char* tz = std::getenv("TZ");
    std::string name = tz ? std::string(tz) : std::string();
    // A leading colon is allowed in TZ, so ":Europe/Rome" is looked up as "Europe/Rome".
    if (name.starts_with(':')) name.erase(0, 1);
    std::lock_guard guard(lock);
    if (cached && name == cached_name) return cached;
    const date::time_zone* zone = nullptr;
    if (!name.empty()) {
        try {
            zone = date::locate_zone(name);
        } catch (const std::exception&) {
            // An unknown name makes locate_zone throw; the system's zone is tried next.
            zone = nullptr;
        }
    }
    if (!zone) {
        try {
            zone = date::current_zone();
        } catch (const std::exception&) {
            zone = date::locate_zone("Etc/UTC");
        }
    }
    // The requested name is stored even when a fallback was used, so an unknown TZ is not looked
    // up again on each call.
    cached_name = name;
    cached = zone;
    return zone;
}

}  // namespace quillery
