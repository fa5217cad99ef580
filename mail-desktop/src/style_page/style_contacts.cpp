/*
 * Filters the profile's contacts by a trimmed, folded query and stops at the row limit. The result
 * points into `profile.contacts`, so it is valid only while that vector is alive and unchanged.
 */
#include "style_page/style_contacts.h"

#include "shell/snapshot_data.h"
#include "core/unicode.h"

namespace quillery {

std::vector<const ContactStyle*> shown_contacts(const WritingStyleProfile& profile, std::string_view query) {
    const std::string folded = search_fold(unicode::trim(query));
    const auto contains = [&](const std::string& text) { return search_fold(text).find(folded) != std::string::npos; };
    std::vector<const ContactStyle*> shown;
    for (const ContactStyle& contact : profile.contacts) {
        // Checked before matching, so the limit counts matches, not contacts examined.
        if (shown.size() == kStyleContactRows) break;
        if (folded.empty() || contains(contact.address) || (contact.name && contains(*contact.name)))
            shown.push_back(&contact);
    }
    return shown;
}

}  // namespace quillery
