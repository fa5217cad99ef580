/*
 * Keeps a TOML text beside its parsed tree and answers where things stand in it, as byte offsets,
 * so that a file can be edited without being written out anew. Construction indexes the line
 * starts, the headers and the source regions of keys and values, and the position queries work
 * from these and the tree's own source positions. Edits are collected as splices against the
 * original offsets and applied in one pass. Values and keys to be inserted are quoted by the two
 * functions at the end.
 */
#include "ai_clients/toml_text.h"

#include "ai_clients/client_file.h"
#include "core/utf8.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace quillery {

Result<TomlText> TomlText::parse(std::string text) {
    // Checked first because offset() later steps through the text by UTF-8 sequences.
    if (!is_valid_utf8(text)) return fail(kConfigUnreadable);
    try {
        toml::table root = toml::parse(text);
        return TomlText(std::move(text), std::move(root));
    } catch (const toml::parse_error&) {
        return fail(kConfigUnreadable);
    }
}

TomlText::TomlText(std::string text, toml::table root) : text_(std::move(text)), root_(std::move(root)) {
    line_starts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '\n') line_starts_.push_back(i + 1);
    const std::size_t first_break = text_.find('\n');
    // The first line break decides for the whole document; a text without one gets "\n".
    newline_ = first_break != std::string::npos && first_break > 0 && text_[first_break - 1] == '\r' ? "\r\n" : "\n";
    std::vector<std::string> path;
    // Walks the member, not the moved-from argument, because the index stores pointers to tables
    // in this tree.
    index(root_, path);
}

void TomlText::index(const toml::node& node, std::vector<std::string>& path) {
    if (const toml::table* table = node.as_table()) {
        if (!path.empty() && !table->is_inline()) {
            // An outer table named only in passing can begin at the same bracket as the inner one.
            // Parents are visited first, so the innermost table is the one that stays recorded.
            const std::size_t at = begin_of(*table);
            if (at < text_.size() && text_[at] == '[')
                headers_[at] = Header{table, path, at + 1 < text_.size() && text_[at + 1] == '['};
        }
        for (auto&& [key, value] : *table) {
            regions_.emplace(offset(key.source().begin), offset(key.source().end));
            // An array of tables spans all of its sections; each section counts on its own.
            if (!value.is_array() || written_inline(key, value)) regions_.emplace(begin_of(value), end_of(value));
            path.emplace_back(key.str());
            index(value, path);
            path.pop_back();
        }
    } else if (const toml::array* array = node.as_array()) {
        // Elements share the array's path, so each `[[a]]` section is recorded under `a`.
        for (const toml::node& element : *array) index(element, path);
    }
}

// Lines and columns count from 1; an unknown line maps to the end of the text. In `é = 1`, column
// 3 is offset 3: two bytes for the letter and one for the space.
std::size_t TomlText::offset(const toml::source_position& position) const {
    if (position.line == 0 || position.line > line_starts_.size()) return text_.size();
    std::size_t at = line_starts_[position.line - 1];
    // Columns count characters, not bytes.
    for (toml::source_index column = 1; column < position.column && at < text_.size(); ++column)
        at += utf8_sequence_at(text_, at).size;
    return at;
}

// For `a.b.c = 1` the table b is Dotted, since only `a.` stands before it. In `a = { b.c = 1 }`
// the text before b holds `=` and `{`, so b is Implicit.
TomlTableForm TomlText::form(const toml::table& table) const {
    if (table.is_inline()) return TomlTableForm::Inline;
    const std::size_t at = begin_of(table);
    const auto header = headers_.find(at);
    if (header != headers_.end() && header->second.table == &table) return TomlTableForm::Header;
    // A table made by dotted keys begins where its key is written on a
    // key/value line, after nothing but the path before it; one named only by
    // sub-table headers begins in a header, and one made by dotted keys inside
    // an inline table after the table's opening brace.
    const std::size_t first = std::min(text_.find_first_not_of(" \t", line_start(at)), at);
    return text_[first] != '[' && path_only(first, at) ? TomlTableForm::Dotted : TomlTableForm::Implicit;
}

// Quoted keys are skipped whole, so a dot or brace inside them does not count. A backslash escapes
// only within double quotes.
bool TomlText::path_only(std::size_t begin, std::size_t end) const {
    for (std::size_t at = begin; at < end; ++at) {
        const char c = text_[at];
        if (c == '"' || c == '\'') {
            for (++at; at < end && text_[at] != c; ++at)
                if (c == '"' && text_[at] == '\\') ++at;
            continue;
        }
        const bool bare = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-';
        if (!bare && c != ' ' && c != '\t' && c != '.') return false;
    }
    return true;
}

// True for `key = value`. A table under a header begins at the bracket before its key, and a
// dotted one at the key itself, so both give false.
bool TomlText::written_inline(const toml::key& key, const toml::node& value) const {
    return begin_of(value) > offset(key.source().begin);
}

std::size_t TomlText::line_start(std::size_t at) const {
    const auto line = std::upper_bound(line_starts_.begin(), line_starts_.end(), at);
    // The first line start is 0, so there is always an element before the bound. An offset that is
    // itself a line start gives that line.
    return *(line - 1);
}

std::size_t TomlText::next_line(std::size_t at) const {
    const auto line = std::upper_bound(line_starts_.begin(), line_starts_.end(), at);
    return line == line_starts_.end() ? text_.size() : *line;
}

bool TomlText::blank_line_at(std::size_t line_begin) const {
    for (std::size_t i = line_begin; i < text_.size() && text_[i] != '\n'; ++i)
        if (text_[i] != ' ' && text_[i] != '\t' && text_[i] != '\r') return false;
    // The position after a final line break is not a line, so the end of the text does not count
    // as blank.
    return line_begin < text_.size();
}

// Takes the furthest end among the regions between this header and the next. In `[a]`, `x = 1`, a
// blank line and `[b]`, the value ends at 9 and the result is 10, the start of the blank line.
std::size_t TomlText::content_end(const toml::table& header_table) const {
    const std::size_t begin = begin_of(header_table);
    const auto next = headers_.upper_bound(begin);
    const std::size_t limit = next == headers_.end() ? text_.size() : next->first;
    std::size_t last = end_of(header_table);
    for (auto region = regions_.lower_bound(begin); region != regions_.end() && region->first < limit; ++region)
        last = std::max(last, region->second);
    return next_line(last == 0 ? 0 : last - 1);
}

std::pair<std::size_t, std::size_t> TomlText::section(const toml::table& header_table) const {
    return {line_start(begin_of(header_table)), content_end(header_table)};
}

std::pair<std::size_t, std::size_t> TomlText::key_value_lines(const toml::key& key, const toml::node& value) const {
    std::size_t last = end_of(value);
    const std::size_t begin = offset(key.source().begin);
    for (auto region = regions_.lower_bound(begin); region != regions_.end() && region->first < last; ++region)
        last = std::max(last, region->second);
    // `last` is one past the final character, so the step back keeps a range that ends right at a
    // line start from taking the following line too.
    return {line_start(begin), next_line(last == 0 ? 0 : last - 1)};
}

std::string_view TomlText::member_text(const toml::key& key, const toml::node& value) const {
    const std::size_t begin = offset(key.source().begin);
    return std::string_view(text_).substr(begin, end_of(value) - begin);
}

// Collects the lines that make up a dotted table, going down into dotted sub-tables. `depth`
// counts the tables between the given one and the key; sub-tables under headers are left out.
std::vector<TomlText::DottedLine> TomlText::dotted_lines(const toml::table& dotted_table) const {
    std::vector<DottedLine> lines;
    const std::function<void(const toml::table&, std::size_t)> walk = [&](const toml::table& table, std::size_t depth) {
        for (auto&& [key, value] : table) {
            const toml::table* sub = value.as_table();
            if (sub && form(*sub) == TomlTableForm::Dotted) walk(*sub, depth + 1);
            else if (written_inline(key, value)) lines.push_back({&key, &value, depth});
        }
    };
    walk(dotted_table, 0);
    return lines;
}

std::size_t TomlText::dotted_end(const toml::table& dotted_table) const {
    std::size_t end = 0;
    for (const DottedLine& line : dotted_lines(dotted_table))
        end = std::max(end, key_value_lines(*line.key, *line.value).second);
    return end;
}

// Keeps the path as the user wrote it, quotes and spaces included: for `command` in
// `mcp_servers.ostrel.command` it is `mcp_servers.ostrel.`.
std::string TomlText::dotted_prefix(const toml::key& key) const {
    const std::size_t begin = offset(key.source().begin);
    const std::size_t line = line_start(begin);
    const std::size_t first = std::min(text_.find_first_not_of(" \t", line), begin);
    return text_.substr(first, begin - first);
}

// The ranges include the quotes of a quoted key, so replacing one replaces the whole name. The key
// itself is not among them.
std::vector<std::pair<std::size_t, std::size_t>> TomlText::prefix_keys(const toml::key& key) const {
    const std::size_t end = offset(key.source().begin);
    std::vector<std::pair<std::size_t, std::size_t>> keys;
    std::size_t at = line_start(end);
    while (at < end) {
        const char c = text_[at];
        if (c == ' ' || c == '\t' || c == '.') {
            ++at;
            continue;
        }
        const std::size_t begin = at;
        if (c == '"' || c == '\'') {
            for (++at; at < end && text_[at] != c; ++at)
                if (c == '"' && text_[at] == '\\') ++at;
            ++at;
        } else {
            while (at < end && text_[at] != ' ' && text_[at] != '\t' && text_[at] != '.') ++at;
        }
        keys.emplace_back(begin, std::min(at, end));
    }
    return keys;
}

// Matches the table at `path` as well as those below it, in file order.
std::vector<TomlText::Header> TomlText::headers_under(const std::vector<std::string>& path) const {
    std::vector<Header> found;
    for (const auto& [at, header] : headers_)
        if (header.path.size() >= path.size() && std::equal(path.begin(), path.end(), header.path.begin()))
            found.push_back(header);
    return found;
}

void TextSplices::replace(std::size_t begin, std::size_t end, std::string text) {
    splices_.push_back({begin, end, std::move(text)});
}

// In `abcdef`, removing 1 to 4 and replacing 2 to 3 with `X` gives `aef`: the second edit begins
// before `at`, which is 4 by then, and is skipped.
std::string TextSplices::apply(std::string_view text) const {
    std::vector<Splice> ordered = splices_;
    // At one place insertions come first, then the widest replacement, so a
    // smaller edit inside a removed range goes with it whatever the order of adding.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Splice& a, const Splice& b) {
        if (a.begin != b.begin) return a.begin < b.begin;
        const bool a_inserts = a.begin == a.end;
        const bool b_inserts = b.begin == b.end;
        if (a_inserts != b_inserts) return a_inserts;
        return a.end > b.end;
    });
    std::string out;
    std::size_t at = 0;
    for (const Splice& splice : ordered) {
        // A range inside one already replaced (a removed section) goes with it.
        if (splice.begin < at) {
            at = std::max(at, splice.end);
            continue;
        }
        out.append(text.substr(at, splice.begin - at));
        out.append(splice.text);
        at = splice.end;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

std::string toml_quoted(std::string_view value) {
    std::string out = "\"";
    for (const char c : value) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                // The cast keeps bytes of multi-byte characters, negative where char is signed,
                // from being taken for control characters.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(c));
                    out += escaped;
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

// An empty key needs its quotes, and so does one with a dot, which would otherwise read as two
// keys.
std::string toml_key(std::string_view key) {
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    return bare ? std::string(key) : toml_quoted(key);
}

}  // namespace quillery
