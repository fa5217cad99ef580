#include "store/contact_table.h"

#include <algorithm>
#include <functional>

#include "core/unicode.h"

namespace quillery {

namespace {

// SQLite refuses a LIKE pattern longer than this; the table refuses the
// same texts with the same words.
constexpr std::size_t like_pattern_limit = 50'000;

struct Match {
    const ContactTable::Contact* contact = nullptr;
    std::int64_t score = 0;
    const std::string* last = nullptr;
    const std::string* name = nullptr;
};

// The sightings the text matches: every one when the address contains it,
// else those whose lower-cased name does.
std::optional<Match> match(const ContactTable::Contact& contact, std::string_view needle) {
    const bool whole = contact.address_is_text && contact.address.find(needle) != std::string::npos;
    Match found{&contact};
    for (const ContactTable::Sighting& s : contact.sightings) {
        if (!whole && !(s.lowered && s.lowered->find(needle) != std::string::npos)) continue;
        found.score += s.weight;
        if (found.last == nullptr || s.last > *found.last) found.last = &s.last;
        if (s.name && (found.name == nullptr || *s.name > *found.name)) found.name = &*s.name;
    }
    if (found.last == nullptr) return std::nullopt;
    return found;
}

// Score first, then the latest date; equal ones in address order, as the
// grouped query leaves them.
bool ranks_before(const Match& a, const Match& b) {
    if (a.score != b.score) return a.score > b.score;
    if (*a.last != *b.last) return *a.last > *b.last;
    return a.contact->address < b.contact->address;
}

}  // namespace

ContactTable::ContactTable(std::vector<Contact> contacts) : contacts_(std::move(contacts)) {
    for (const Contact& contact : contacts_) {
        starts_.push_back(searched_.size());
        searched_.append(contact.address).push_back('\0');
        for (const Sighting& s : contact.sightings) {
            if (s.lowered) searched_.append(*s.lowered).push_back('\0');
        }
    }
}

// The contacts whose address or some name contains the needle, in table
// order: every one for an empty needle, or one holding a NUL, which the
// scan cannot tell from its separators.
std::vector<std::size_t> ContactTable::candidates(std::string_view needle) const {
    std::vector<std::size_t> found;
    if (needle.empty() || needle.find('\0') != std::string_view::npos) {
        for (std::size_t i = 0; i < contacts_.size(); ++i) found.push_back(i);
        return found;
    }
    const std::boyer_moore_horspool_searcher searcher(needle.begin(), needle.end());
    auto from = searched_.begin();
    for (;;) {
        const auto hit = std::search(from, searched_.end(), searcher);
        if (hit == searched_.end()) return found;
        const auto offset = static_cast<std::size_t>(hit - searched_.begin());
        const auto next = std::upper_bound(starts_.begin(), starts_.end(), offset);
        found.push_back(static_cast<std::size_t>(next - starts_.begin()) - 1);
        if (next == starts_.end()) return found;
        from = searched_.begin() + static_cast<std::ptrdiff_t>(*next);
    }
}

std::optional<std::string> contact_search_text(std::string_view typed) {
    std::string text = unicode::to_lower(unicode::trim(typed));
    if (text.empty()) return std::nullopt;
    std::erase_if(text, [](char c) { return c == '%' || c == '_'; });
    return text;
}

Result<std::vector<MailAddress>> ContactTable::suggest(std::string_view typed, std::uint64_t limit) const {
    const auto needle = contact_search_text(typed);
    if (!needle) return std::vector<MailAddress>();
    if (needle->size() + 2 > like_pattern_limit) return fail("LIKE or GLOB pattern too complex");
    std::vector<Match> matches;
    for (std::size_t i : candidates(*needle)) {
        if (auto found = match(contacts_[i], *needle)) matches.push_back(*found);
    }
    const auto kept = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(limit, matches.size()));
    std::partial_sort(matches.begin(), matches.begin() + kept, matches.end(), ranks_before);
    std::vector<MailAddress> addresses;
    for (auto m = matches.begin(); m != matches.begin() + kept; ++m) {
        if (m->contact->error) return fail(*m->contact->error);
        MailAddress address = make_mail_address(m->name ? std::optional<std::string>(*m->name) : std::nullopt,
                                                m->contact->address);
        if (address.address.find('@') != std::string::npos) addresses.push_back(std::move(address));
    }
    return addresses;
}

}  // namespace quillery
