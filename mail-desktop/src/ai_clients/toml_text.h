// A TOML document read with toml++ and edited as text: the parsed tree tells
// where each key, value and table header lies, and an edit replaces only
// those byte ranges, so comments, spacing, quoting and the order of
// everything else come out as they went in.
#pragma once

#include "core/error.h"

#include <toml++/toml.h>

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillery {

// How a table is written in the text.
enum class TomlTableForm {
    Header,    // [a.b] or [[a.b]] followed by its keys
    Inline,    // key = { ... }
    Dotted,    // made by dotted keys: a.b.key = value
    Implicit,  // only named by the headers of its sub-tables
};

class TomlText {
public:
    // Fails when the text is not UTF-8 or not TOML.
    static Result<TomlText> parse(std::string text);

    const toml::table& root() const { return root_; }
    std::string_view text() const { return text_; }
    const std::string& newline() const { return newline_; }

    std::size_t offset(const toml::source_position& position) const;
    std::size_t begin_of(const toml::node& node) const { return offset(node.source().begin); }
    std::size_t end_of(const toml::node& node) const { return offset(node.source().end); }

    TomlTableForm form(const toml::table& table) const;
    // A key's value written after its own key on the same key/value line
    // (not a header table, not a table made of dotted keys).
    bool written_inline(const toml::key& key, const toml::node& value) const;

    // Where the lines that belong to a header table end: after the last line
    // holding its header or one of its keys (comments before the next header stay outside).
    std::size_t content_end(const toml::table& header_table) const;
    // The byte range of a header table with its keys, without the trailing comments.
    std::pair<std::size_t, std::size_t> section(const toml::table& header_table) const;
    // The key/value line(s) of a key written inline in a header table's body.
    std::pair<std::size_t, std::size_t> key_value_lines(const toml::key& key, const toml::node& value) const;
    // The source text of a member of an inline table: from its key to the end of its value.
    std::string_view member_text(const toml::key& key, const toml::node& value) const;

    // The key/value lines of a dotted table, its dotted sub-tables' included:
    // each with its key, its value and how many dotted tables down it lies.
    struct DottedLine {
        const toml::key* key;
        const toml::node* value;
        std::size_t depth;
    };
    std::vector<DottedLine> dotted_lines(const toml::table& dotted_table) const;
    // Where the last of those lines ends.
    std::size_t dotted_end(const toml::table& dotted_table) const;
    // The dotted path written before a member's key on its line ("a.b." in
    // "a.b.key = 1"), as the file writes it, for a new key of the same table.
    std::string dotted_prefix(const toml::key& key) const;
    // The byte ranges of the path's keys in that prefix, quotes included.
    std::vector<std::pair<std::size_t, std::size_t>> prefix_keys(const toml::key& key) const;

    // The header tables at or below `path`, each with its full path.
    struct Header {
        const toml::table* table;
        std::vector<std::string> path;
        bool array_element;  // [[...]]
    };
    std::vector<Header> headers_under(const std::vector<std::string>& path) const;

    std::size_t line_start(std::size_t at) const;
    // The offset after the line break that ends the line holding `at` (the text's end on the last line).
    std::size_t next_line(std::size_t at) const;
    bool blank_line_at(std::size_t line_begin) const;

private:
    TomlText(std::string text, toml::table root);
    // Nothing but dotted key path text (keys, dots, blanks) in the range.
    bool path_only(std::size_t begin, std::size_t end) const;
    void index(const toml::node& node, std::vector<std::string>& path);

    std::string text_;
    toml::table root_;
    std::string newline_;
    std::vector<std::size_t> line_starts_;
    // Every header by its offset (the deepest table wins where implicit ones share it).
    std::map<std::size_t, Header> headers_;
    // The end offsets of all keys and values, by where they begin.
    std::multimap<std::size_t, std::size_t> regions_;
};

// Pending replacements of byte ranges, applied at once. Insertions at the
// same place keep the order in which they were added.
class TextSplices {
public:
    void replace(std::size_t begin, std::size_t end, std::string text);
    void insert(std::size_t at, std::string text) { replace(at, at, std::move(text)); }
    std::string apply(std::string_view text) const;

private:
    struct Splice {
        std::size_t begin, end;
        std::string text;
    };
    std::vector<Splice> splices_;
};

// A TOML basic string holding `value`, and a key written bare when it can be.
std::string toml_quoted(std::string_view value);
std::string toml_key(std::string_view key);

}  // namespace quillery
