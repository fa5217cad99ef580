#include "i18n/carried_errors.h"

#include "i18n/translator.h"

#include <optional>
#include <vector>

namespace quillery {

namespace {

constexpr std::string_view kJoint = ": ";

std::vector<std::string_view> pieces_of(std::string_view text) {
    std::vector<std::string_view> pieces;
    for (std::size_t joint = text.find(kJoint); joint != std::string_view::npos; joint = text.find(kJoint)) {
        pieces.push_back(text.substr(0, joint));
        text.remove_prefix(joint + kJoint.size());
    }
    pieces.push_back(text);
    return pieces;
}

// The pieces first..last (inclusive) as they stood in the carried text.
std::string_view span_of(std::string_view carried, const std::vector<std::string_view>& pieces, std::size_t first,
                         std::size_t last) {
    const std::size_t begin = static_cast<std::size_t>(pieces[first].data() - carried.data());
    const std::size_t end = static_cast<std::size_t>(pieces[last].data() - carried.data()) + pieces[last].size();
    return carried.substr(begin, end - begin);
}

// The last piece of the longest run from `first` that the catalogue knows.
std::optional<std::size_t> known_run(const TranslationCatalog& catalog, std::string_view carried,
                                     const std::vector<std::string_view>& pieces, std::size_t first) {
    for (std::size_t last = pieces.size(); last-- > first;)
        if (catalog.entries.contains(std::string(span_of(carried, pieces, first, last)))) return last;
    return std::nullopt;
}

}  // namespace

std::string tr_error(std::string_view carried) {
    const TranslationCatalog* catalog = installed_catalog();
    if (!catalog) return std::string(carried);
    const std::vector<std::string_view> pieces = pieces_of(carried);
    std::string shown;
    bool known = false;
    for (std::size_t first = 0; first < pieces.size();) {
        if (first > 0) shown += kJoint;
        if (const std::optional<std::size_t> last = known_run(*catalog, carried, pieces, first)) {
            shown += tr(span_of(carried, pieces, first, *last));
            known = true;
            first = *last + 1;
        } else {
            shown += pieces[first++];
        }
    }
    return known ? shown : tr(carried);
}

std::string tr_error(const Error& error) { return tr_error(error.full()); }

}  // namespace quillery
