// Release versions as the update feed writes them: read leniently ("v1.2",
// "1.4" and " 2 " are fine), then held to Semantic Versioning 2.0.0, and
// ordered fully, build metadata included, so two feed entries never tie
// unless they name the same version.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

struct UpdateVersion {
    std::uint64_t major = 0;
    std::uint64_t minor = 0;
    std::uint64_t patch = 0;
    std::vector<std::string> pre_release;
    std::vector<std::string> build;
};

// Trims, drops leading "v"/"V", pads a short core with ".0" parts, then
// parses strictly; nothing when the result is not a valid version.
std::optional<UpdateVersion> parse_update_version(std::string_view text);

// Precedence by the semver rules, then build metadata as the last tie-break
// (none below any; numeric identifiers by value, more leading zeros above).
std::strong_ordering compare_update_versions(const UpdateVersion& a, const UpdateVersion& b);

inline bool operator==(const UpdateVersion& a, const UpdateVersion& b) {
    return compare_update_versions(a, b) == std::strong_ordering::equal;
}
inline std::strong_ordering operator<=>(const UpdateVersion& a, const UpdateVersion& b) {
    return compare_update_versions(a, b);
}

}  // namespace quillery
