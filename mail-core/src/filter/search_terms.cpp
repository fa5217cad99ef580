#include "filter/search_terms.h"

#include "core/unicode.h"
#include "core/utf8.h"

namespace quillery {

std::vector<std::string> list_terms(std::string_view field) {
    std::vector<std::string> terms;
    std::size_t start = 0;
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
        if (unicode::is_alphanumeric(c.value)) {
            current.append(field.substr(at, c.size));
        } else if (!current.empty()) {
            terms.push_back(std::move(current));
            current.clear();
        }
        at += c.size;
    }
    if (!current.empty()) terms.push_back(std::move(current));
    return terms;
}

std::string fts_expression(const std::vector<std::string>& terms, std::string_view suffix, std::string_view joiner) {
    std::string expression;
    for (const std::string& term : terms) {
        if (!expression.empty()) expression += joiner;
        expression += '"';
        for (char c : term) {
            if (c == '"') expression += '"';
            expression += c;
        }
        expression += '"';
        expression += suffix;
    }
    return expression;
}

}  // namespace quillery
