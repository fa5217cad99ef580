/*
 * Cuts typed text into terms in two ways, at commas and semicolons or into runs of letters and
 * digits, and writes terms as quoted FTS5 strings. List splitting works on bytes, which is enough
 * for ASCII separators, while word splitting decodes whole characters. A third path derives a
 * prefix phrase from a contains-term, giving up the part whose word start is unknown.
 */
#include "filter/search_terms.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <algorithm>
#include <cctype>

namespace quillery {

std::vector<std::string> list_terms(std::string_view field) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    // The loop runs one step past the end so that the last piece is closed without a trailing
    // separator. "a; ,b" gives "a" and "b".
    for (std::size_t i = 0; i <= field.size(); ++i) {
        if (i == field.size() || field[i] == ',' || field[i] == ';') {
            std::string_view piece = unicode::trim(field.substr(start, i - start));
            if (!piece.empty()) terms.emplace_back(piece);
            start = i + 1;
        }
    }
    return terms;
}

std::vector<std::string> word_terms(std::string_view field) {
    std::vector<std::string> terms;
    std::string current;
    for (std::size_t at = 0; at < field.size();) {
        const Utf8Char c = utf8_char_at(field, at);
        // A malformed byte is read as U+FFFD, which is neither letter nor digit, so it ends the
        // current word like punctuation does.
        if (unicode::is_alphanumeric(c.value)) {
            current.append(field.substr(at, c.size));
        } else if (!current.empty()) {
            terms.push_back(std::move(current));
            // A moved-from string has an unspecified value; clearing it makes it a known empty
            // start for the next word.
            current.clear();
        }
        at += c.size;
    }
    if (!current.empty()) terms.push_back(std::move(current));
    return terms;
}

namespace {

bool is_ascii_separator(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up belong to non-ASCII characters and never separate. The unsigned cast is
    // needed because isalnum is undefined for most negative values.
    return byte < 0x80 && !std::isalnum(byte);
}

}  // namespace

std::optional<std::string> word_start_phrase(std::string_view term) {
    const std::size_t separator = static_cast<std::size_t>(
        std::find_if(term.begin(), term.end(), is_ascii_separator) - term.begin());
    std::string phrase;
    // Text before the first separator is dropped, as it may be the tail of a longer word:
    // "ann-marie lee" gives "marie lee"*, and "ann" gives none. The final "*" allows for the last
    // word being cut short. Quotes are separators themselves, so none can end up inside the
    // phrase.
    std::string_view rest = term.substr(std::min(separator, term.size()));
    for (std::size_t at = 0; at < rest.size();) {
        if (is_ascii_separator(rest[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < rest.size() && !is_ascii_separator(rest[end])) ++end;
        if (!phrase.empty()) phrase += ' ';
        phrase.append(rest.substr(at, end - at));
        at = end;
    }
    if (phrase.empty()) return std::nullopt;
    return '"' + phrase + "\"*";
}

std::string fts_expression(const std::vector<std::string>& terms, std::string_view suffix, std::string_view joiner) {
    std::string expression;
    for (const std::string& term : terms) {
        if (!expression.empty()) expression += joiner;
        expression += '"';
        for (char c : term) {
            // FTS5 writes a quote inside a string as two, so a"b becomes "a""b". An empty term
            // list returns an empty expression, which callers rule out beforehand.
            if (c == '"') expression += '"';
            expression += c;
        }
        expression += '"';
        expression += suffix;
    }
    return expression;
}

}  // namespace quillery
