/*
 * Counts formal and informal forms of address in a text with PCRE2 and turns two totals into a
 * register. The patterns are compiled once, on first use, and shared by later calls, while the
 * match data belongs to a single call. Deciding is separate from counting, so a caller can add up
 * the hits of many messages before it asks for a register.
 */
#include "style/register_patterns.h"

// Must come before the include: pcre2.h uses it to map the generic names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <memory>
#include <vector>

namespace quillery {
namespace {

// The patterns need a Unicode word boundary, which RE2 lacks; PCRE2 runs
// them with UTF and UCP, under a match limit, since the text is the user's
// own mail of any size.
constexpr std::array<std::string_view, 11> kFormalPatterns{
    "\\bLei\\b",
    "\\bLe (invio|scrivo|confermo|chiedo|comunico|allego|giro|inoltro|segnalo|ricordo|faccio)",
    "\\bLa (ringrazio|contatto|informo|saluto|aggiorno)",
    "\\bSu[oaie]\\b",
    "\\bVi\\b",
    "\\bVostr[oaie]\\b",
    "(?i)cordiali saluti",
    "(?i)distinti saluti",
    "(?i)resto a disposizione",
    "(?im)^gentil",
    "(?im)^egregi",
};

// Patterns without (?i) match in the written case only: "puoi" counts, "Puoi" does not.
constexpr std::array<std::string_view, 5> kInformalPatterns{
    "\\b(ti|te|tuo|tua|tuoi|tue)\\b",
    "(?i)fammi sapere",
    "(?i)\\bdimmi\\b",
    "\\b(puoi|potresti|hai|sei|vuoi)\\b",
    "(?im)^ciao\\b",
};

// Bounds the matching work of one pcre2_match call. Going over it returns a negative code, which
// ends the count for that pattern and keeps the matches found so far.
constexpr std::uint32_t kMatchLimit = 1'000'000;

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
struct MatchContextDeleter {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};

using CompiledPattern = std::unique_ptr<pcre2_code, CodeDeleter>;

// Returns a null pointer when the pattern does not compile, which count_matches counts as no hits.
// UCP makes \b treat accented letters as word characters, and MATCH_INVALID_UTF lets malformed
// text be searched instead of rejected.
CompiledPattern compile(std::string_view pattern) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    return CompiledPattern(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset,
                                         nullptr));
}

struct RegisterPatterns {
    std::vector<CompiledPattern> formal;
    std::vector<CompiledPattern> informal;
    std::unique_ptr<pcre2_match_context, MatchContextDeleter> context{pcre2_match_context_create(nullptr)};

    RegisterPatterns() {
        for (auto p : kFormalPatterns) formal.push_back(compile(p));
        for (auto p : kInformalPatterns) informal.push_back(compile(p));
        pcre2_set_match_limit(context.get(), kMatchLimit);
    }
};

// A local static is initialised once even when several threads make the first call.
const RegisterPatterns& register_patterns() {
    static const RegisterPatterns patterns;
    return patterns;
}

// Counts matches that do not overlap. In "Lei e Lei" the pattern for "Lei" matches at 0 to 3 and 6
// to 9, so start goes 0, 3, 9; the call at 9 finds nothing and the count is 2.
std::uint64_t count_matches(const pcre2_code* code, pcre2_match_context* context, pcre2_match_data* data,
                            std::string_view text) {
    if (code == nullptr) {
        return 0;
    }
    std::uint64_t count = 0;
    PCRE2_SIZE start = 0;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    while (start <= text.size()) {
        // Passes the whole text with an offset, not a substring, so that \b and ^ still see the
        // character before start.
        const int rc = pcre2_match(code, subject, text.size(), start, 0, data, context);
        if (rc < 0) {
            break;  // no further match, or the match limit was reached
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
        ++count;
        // An empty match moves on by one, otherwise the loop would find it again without end.
        start = ovector[1] > ovector[0] ? ovector[1] : ovector[0] + 1;
    }
    return count;
}

std::uint64_t count_all(const std::vector<CompiledPattern>& patterns, pcre2_match_context* context,
                        pcre2_match_data* data, std::string_view text) {
    std::uint64_t total = 0;
    for (const auto& pattern : patterns) {
        total += count_matches(pattern.get(), context, data, text);
    }
    return total;
}

}  // namespace

RegisterHits count_register_hits(std::string_view text) {
    const RegisterPatterns& patterns = register_patterns();
    // The context is read-only once built; each call keeps its own match data.
    std::unique_ptr<pcre2_match_data, MatchDataDeleter> data(pcre2_match_data_create(4, nullptr));
    // Both passes can share one match data block because the offsets of a match are read before
    // the next match overwrites them.
    return {count_all(patterns.formal, patterns.context.get(), data.get(), text),
            count_all(patterns.informal, patterns.context.get(), data.get(), text)};
}

StyleRegister decide_register(std::uint64_t formal_hits, std::uint64_t informal_hits) {
    const auto f = static_cast<double>(formal_hits);
    const auto i = static_cast<double>(informal_hits);
    if (f + i == 0.0) {
        return StyleRegister::unknown;
    }
    if (f >= 1.5 * i) {
        return StyleRegister::lei;
    }
    if (i >= 1.5 * f) {
        return StyleRegister::tu;
    }
    return StyleRegister::mixed;
}

}  // namespace quillery
