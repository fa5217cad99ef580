/*
 * Turns language codes into prompt wording and provides the small text edits that the prompts and
 * the answer parsers share. Name and label lookups go through one table search with an English
 * fallback, so an unknown code gives English for both. The trimming functions return views into
 * the caller's text, which must outlive them, while truncation and replacement build new strings.
 */
#include "prompt/prompt_text.h"

#include <array>

#include "core/utf8.h"
#include "text/plain_text.h"

namespace quillery {

namespace {

struct LanguageRow {
    std::string_view code;
    std::string_view name;
    std::string_view todo;
};

constexpr std::array<LanguageRow, 10> kLanguages{{
    {"it", "Italian", "Da fare:"},
    {"de", "German", "Zu erledigen:"},
    {"es", "Spanish", "Por hacer:"},
    {"fr", "French", "\xC3\x80 faire :"},
    {"ja", "Japanese", "\xE3\x82\x84\xE3\x82\x8B\xE3\x81\x93\xE3\x81\xA8\xEF\xBC\x9A"},
    {"nl", "Dutch", "Te doen:"},
    {"pt", "Portuguese (Brazil)", "A fazer:"},
    {"pt-BR", "Portuguese (Brazil)", "A fazer:"},
    {"zh", "Chinese (Simplified)", "\xE5\xBE\x85\xE5\x8A\x9E\xEF\xBC\x9A"},
    {"zh-Hans", "Chinese (Simplified)", "\xE5\xBE\x85\xE5\x8A\x9E\xEF\xBC\x9A"},
}};

// Codes must match exactly, case included: "pt-BR" has its own row, while "pt-br" or "de-AT" falls
// through to English.
const LanguageRow& language_row(std::string_view code) {
    static constexpr LanguageRow kEnglish{"en", "English", "To do:"};
    for (const LanguageRow& row : kLanguages) {
        if (row.code == code) return row;
    }
    return kEnglish;
}

}  // namespace

// The ellipsis comes on top of the n kept characters: "abcdef" with n = 3 gives "abc…".
std::string truncate_chars(std::string_view text, std::size_t n) {
    const std::string_view kept = utf8_first_chars(text, n);
    if (kept.size() == text.size()) return std::string(text);
    return std::string(kept) + "\xE2\x80\xA6";
}

std::string_view language_name(std::string_view code) { return language_row(code).name; }

std::string_view todo_label(std::string_view code) { return language_row(code).todo; }

// A label shared by two codes, such as "A fazer:", is listed once. The list is written apart from
// kLanguages, so a new row there needs its label here too, or format_summary_points will not
// recognise it.
const std::vector<std::string_view>& todo_labels() {
    static const std::vector<std::string_view> labels{
        "Da fare:", "To do:", "Zu erledigen:", "Por hacer:", language_row("fr").todo, language_row("ja").todo,
        "Te doen:", "A fazer:", language_row("zh").todo};
    return labels;
}

// Compares single bytes, so `set` must be plain ASCII.
std::string_view trim_chars(std::string_view text, std::string_view set) {
    const std::size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(set) - first + 1);
}

// Stops at the first other byte, a space included: "- - x" becomes " - x".
std::string_view strip_bullets(std::string_view text) {
    while (true) {
        if (text.starts_with('*') || text.starts_with('-')) {
            text.remove_prefix(1);
        } else if (text.starts_with("\xE2\x80\xA2")) {
            text.remove_prefix(3);
        } else {
            return text;
        }
    }
}

std::vector<std::string_view> answer_lines(std::string_view text) {
    std::vector<std::string_view> lines = split_at_line_feeds(text);
    for (std::string_view& line : lines) {
        if (line.ends_with('\r')) line.remove_suffix(1);
    }
    return lines;
}

// The search goes on after each match and never rereads replaced text: removing "**" from "***"
// leaves "*". `from` must not be empty, or the position would not advance.
std::string replace_all_text(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t at = 0;
    while (true) {
        const std::size_t found = text.find(from, at);
        if (found == std::string_view::npos) break;
        out.append(text, at, found - at);
        out.append(to);
        at = found + from.size();
    }
    out.append(text.substr(at));
    return out;
}

}  // namespace quillery
