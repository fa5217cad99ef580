#include "filter/search_terms.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace quillery {

namespace {

struct CodePoint {
    UChar32 value;
    std::size_t size;
};

CodePoint code_point_at(std::string_view text, std::size_t at) {
    std::int32_t i = static_cast<std::int32_t>(at);
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const std::uint8_t*>(text.data()), i, static_cast<std::int32_t>(text.size()), c);
    return {c, static_cast<std::size_t>(i) - at};
}

bool is_alphanumeric(UChar32 c) {
    if (c < 0) return false;
    if (u_hasBinaryProperty(c, UCHAR_ALPHABETIC)) return true;
    const auto type = u_charType(c);
    return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_white_space(UChar32 c) { return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE); }

}  // namespace

std::string_view trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto cp = code_point_at(text, begin);
        if (!is_white_space(cp.value)) break;
        begin += cp.size;
    }
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        auto cp = code_point_at(text, at);
        at += cp.size;
        if (!is_white_space(cp.value)) end = at;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string> list_terms(std::string_view field) {
    std::vector<std::string> terms;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= field.size(); ++i) {
        if (i == field.size() || field[i] == ',' || field[i] == ';') {
            std::string_view piece = trim_white_space(field.substr(start, i - start));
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
        auto cp = code_point_at(field, at);
        if (is_alphanumeric(cp.value)) {
            current.append(field.substr(at, cp.size));
        } else if (!current.empty()) {
            terms.push_back(std::move(current));
            current.clear();
        }
        at += cp.size;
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

std::string contains_pattern(std::string_view text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_') pattern += '\\';
        pattern += c;
    }
    pattern += '%';
    return pattern;
}

}  // namespace quillery
