/*
 * Turns the embedded release list into entries and supplies the text rules the what's-new sheet
 * draws with. read_changelog() walks the JSON array and hands each object to read_entry(), which
 * passes the notes map on to read_items(). Both go through read_object(), and all of them share
 * one TextSource that moves forward as values are consumed, so the order of reads is the order of
 * the text. The first error stops the walk and is converted to the program's error type only at
 * the end of read_changelog(). The language, date and bullet functions work on finished entries or
 * plain text and keep no state.
 */
#include "updates/changelog.h"

#include "assets/embedded_assets.h"
#include "core/unicode.h"
#include "i18n/dates.h"
#include "models/json_reader.h"

#include <fmt/format.h>

#include <algorithm>

namespace quillery {

namespace {

using json_form::Read;
using json_form::read_fail;
using json_form::TextSource;

// Reads one object, handing each key to `member` after its colon.
template <class Member>
Read<void> read_object(TextSource& source, std::string_view expected, Member member) {
    auto next = source.peek_after_space();
    if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
    if (*next != '{') return read_fail(source.invalid_type_ahead(expected));
    source.eat();
    if (auto entered = source.enter(); !entered) return entered;
    // The members are read inside a lambda so that each early return in it still passes through
    // leave() below, which keeps enter() and leave() paired on failure too.
    Read<void> members = [&]() -> Read<void> {
        bool first = true;
        for (;;) {
            auto key = source.next_key(first);
            if (!key) return read_fail(key.error());
            if (!*key) return {};
            if (auto colon = source.parse_colon(); !colon) return colon;
            // The callback must consume exactly one value, because the next turn asks the source
            // for another key or the end of the object.
            if (auto read = member(**key); !read) return read;
        }
    }();
    source.leave();
    if (!members) return members;
    return source.end_object();
}

Read<void> read_items(TextSource& source, ChangelogEntry& entry) {
    return read_object(source, "a map", [&](const std::string& language) -> Read<void> {
        // The repeated code is refused before its notes are read, so a code occurs at most once in
        // items and a lookup by language has a single answer.
        for (const auto& [code, notes] : entry.items)
            if (code == language) return read_fail(json_form::duplicate_field(language));
        std::vector<std::string> notes;
        if (auto read = json_form::read_text(source, notes); !read) return read;
        entry.items.emplace_back(language, std::move(notes));
        return {};
    });
}

Read<void> read_entry(TextSource& source, ChangelogEntry& entry) {
    // Flags record which keys were seen, not whether the fields are filled, so an empty version or
    // date string still counts as present.
    bool has_version = false, has_date = false, has_items = false;
    auto once = [](bool& seen, std::string_view key) -> Read<void> {
        if (seen) return read_fail(json_form::duplicate_field(key));
        seen = true;
        return {};
    };
    auto read = read_object(source, "struct Entry", [&](const std::string& key) -> Read<void> {
        if (key == "version") {
            if (auto first = once(has_version, key); !first) return first;
            return json_form::read_text(source, entry.version);
        }
        if (key == "date") {
            if (auto first = once(has_date, key); !first) return first;
            return json_form::read_text(source, entry.date);
        }
        if (key == "items") {
            if (auto first = once(has_items, key); !first) return first;
            return read_items(source, entry);
        }
        // An unknown key's value must still be consumed, or the reader would stand on it when it
        // looks for the next key.
        return source.skip_value();
    });
    if (!read) return read;
    // Absence can be judged only once the whole object has been read, since its keys may come in
    // any order. With several missing, the version is reported first.
    if (!has_version) return read_fail(json_form::missing_field("version"));
    if (!has_date) return read_fail(json_form::missing_field("date"));
    if (!has_items) return read_fail(json_form::missing_field("items"));
    return {};
}

// Collects three runs of one to four digits separated by two dashes. Leading zeros are optional:
// "2024-3-5" and "2024-03-05" both give the parts 2024, 3 and 5.
std::optional<date::year_month_day> read_date(std::string_view text) {
    unsigned parts[3] = {0, 0, 0};
    std::size_t part = 0, digits = 0;
    for (char c : text) {
        // A dash counts only after at least one digit and at most twice, so a leading dash, a
        // double dash or a third one falls through to the refusal below.
        if (c == '-' && digits > 0 && part < 2) {
            ++part;
            digits = 0;
        } else if (c >= '0' && c <= '9' && digits < 4) {
            parts[part] = parts[part] * 10 + static_cast<unsigned>(c - '0');
            ++digits;
        } else {
            return std::nullopt;
        }
    }
    // Text that stops early is refused here: "2024-03" ends with part at 1, and "2024-03-" ends
    // with no digits in the last part.
    if (part != 2 || digits == 0) return std::nullopt;
    const date::year_month_day day{date::year(static_cast<int>(parts[0])), date::month(parts[1]), date::day(parts[2])};
    // The digits may be well formed and still name no day: 2024-02-30 gets this far and is
    // refused.
    if (!day.ok()) return std::nullopt;
    return day;
}

}  // namespace

Result<std::vector<ChangelogEntry>> read_changelog(std::string_view text) {
    TextSource source(text);
    std::vector<ChangelogEntry> entries;
    Read<void> read = [&]() -> Read<void> {
        auto next = source.peek_after_space();
        if (!next) return read_fail(source.error_at_next("EOF while parsing a value"));
        if (*next != '[') return read_fail(source.invalid_type_ahead("a sequence"));
        source.eat();
        if (auto entered = source.enter(); !entered) return entered;
        Read<void> elements = [&]() -> Read<void> {
            bool first = true;
            for (;;) {
                auto more = source.next_element(first);
                if (!more) return read_fail(more.error());
                if (!*more) return {};
                // A fresh entry for each element keeps notes and fields of one release from
                // carrying over into the next.
                ChangelogEntry entry;
                if (auto entry_read = read_entry(source, entry); !entry_read) return entry_read;
                entries.push_back(std::move(entry));
            }
        }();
        source.leave();
        if (!elements) return elements;
        if (auto closed = source.end_array(); !closed) return closed;
        return source.finish();
    }();
    if (!read) return fail(read.error().to_error());
    return entries;
}

std::vector<ChangelogEntry> embedded_changelog() {
    const auto asset = embedded_asset("changelog.json");
    if (!asset) return {};
    // A reading error is dropped here, so callers can't tell a faulty asset from an absent one.
    auto entries = read_changelog(*asset);
    return entries ? std::move(*entries) : std::vector<ChangelogEntry>{};
}

std::vector<std::string> changelog_items(const ChangelogEntry& entry, std::string_view language) {
    // The preference order is the outer loop, so the document's own order of languages has no
    // influence on the choice.
    for (std::string_view wanted : {language, std::string_view("en"), std::string_view("it")})
        for (const auto& [code, notes] : entry.items)
            if (code == wanted) return notes;
    return {};
}

bool is_installed_release(std::string_view entry_version, std::string_view program_version) {
    return program_version.starts_with(entry_version);
}

std::string changelog_date_label(std::string_view text, std::string_view language) {
    const auto day = read_date(text);
    if (!day) return std::string(text);
    return long_date_label(language, *day) + " " + std::to_string(static_cast<int>(day->year()));
}

std::vector<std::string> update_note_lines(std::string_view notes) {
    std::vector<std::string> lines;
    while (!notes.empty()) {
        const std::size_t end = notes.find('\n');
        // Without a further line feed, end is npos: substr() then takes all that remains, and
        // notes becomes empty, which ends the loop.
        std::string_view line = notes.substr(0, end);
        notes = end == std::string_view::npos ? std::string_view() : notes.substr(end + 1);
        line = unicode::trim(line);
        // Markers are removed for as long as they follow each other directly: "-- Fix" becomes "
        // Fix". A space stops the loop, so "- * Fix" keeps its star.
        for (;;) {
            if (line.starts_with("-") || line.starts_with("*")) {
                line.remove_prefix(1);
            } else if (line.starts_with("\u2022")) {
                line.remove_prefix(std::string_view("\u2022").size());
            } else {
                break;
            }
        }
        // The second trim removes the space between marker and text. A line of markers alone is
        // empty by now and is dropped.
        line = unicode::trim(line);
        if (!line.empty()) lines.emplace_back(line);
    }
    return lines;
}

}  // namespace quillery
