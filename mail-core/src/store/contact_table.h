// The contacts the recipient suggestions come from, read from the store in
// one pass and then searched in memory, so a suggestion per keystroke costs
// no query. A table read once per data revision (off the UI thread) gives,
// for every typed text, the suggestions MailArchive::suggest_contacts gives
// on the same data, in the same order. A table never changes once built, so
// one can serve any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "models/address.h"

namespace quillery {

// The typed text as the suggestions search it: trimmed and lower-cased;
// empty means no suggestion at all. "%" and "_" are dropped afterwards.
std::optional<std::string> contact_search_text(std::string_view typed);

class ContactTable {
public:
    // One name a contact was seen under, with its weights and latest date.
    struct Sighting {
        std::optional<std::string> name;  // when the name is text
        // The name (of any type) with ASCII letters lower-cased, as SQL's
        // lower() gives; none when there is no name.
        std::optional<std::string> lowered;
        std::int64_t weight = 0;
        std::string last;
    };
    struct Contact {
        std::string address;  // lower-cased as SQL's lower() gives
        bool address_is_text = true;
        std::vector<Sighting> sightings;
        // The column error reading this contact's row gives, when it has one.
        std::optional<Error> error;
    };

    ContactTable() = default;
    // The contacts in address order, as the table reader gives them.
    explicit ContactTable(std::vector<Contact> contacts);

    // Best first, at most `limit`; addresses without "@" are left out after
    // the cut, as the stored query does.
    Result<std::vector<MailAddress>> suggest(std::string_view typed, std::uint64_t limit) const;

    std::size_t size() const { return contacts_.size(); }

private:
    std::vector<std::size_t> candidates(std::string_view needle) const;

    std::vector<Contact> contacts_;
    // Every contact's address and lowered names, each followed by a NUL, one
    // contact after the other: one scan of it finds the contacts a text can
    // match. starts_[i] is where contact i begins.
    std::string searched_;
    std::vector<std::size_t> starts_;
};

}  // namespace quillery
