/*
 * Recognises greetings and closings by comparing the start of a line with fixed phrase tables.
 * find_closing_line walks up from the last line and asks is_closing_line, which trims the line and
 * passes it to match_known_phrase with the closing table. The tables are static, so the spans and
 * views handed out from them stay valid.
 */
#include "style/known_phrases.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <array>

namespace quillery {
namespace {

constexpr std::size_t kMaxClosingChars = 50;

// Entries must be lower case, as the line is lower-cased before the comparison. The array size
// must equal the number of entries: a surplus one would be empty, and every line starts with an
// empty phrase.
constexpr std::array<std::string_view, 58> kGreetings{
    "buongiorno a tutti", "buonasera a tutti", "ciao a tutti", "buon pomeriggio", "buongiorno", "buonasera",
    "carissimo", "carissima", "gentilissimo", "gentilissima", "gentilissimi", "gentile", "gentili", "egregio",
    "egregia", "egregi", "spett.le", "spettabile", "ciao", "salve", "caro", "cara", "cari", "good morning",
    "good afternoon", "hello", "hi", "hey", "dear", "sehr geehrte damen und herren", "sehr geehrter",
    "sehr geehrte", "guten tag", "guten morgen", "hallo", "liebe", "lieber", "bonjour", "bonsoir",
    "ch\u00E8re", "cher", "madame", "monsieur", "buenos d\u00EDas", "buenas tardes", "estimado", "estimada",
    "hola", "querido", "querida", "bom dia", "boa tarde", "ol\u00E1", "prezado", "prezada", "beste",
    "geachte", "goedemorgen"};

constexpr std::array<std::string_view, 43> kClosings{
    "un cordiale saluto", "cordiali saluti", "distinti saluti", "un caro saluto", "un saluto", "saluti",
    "buona giornata", "buona serata", "buon lavoro", "buon weekend", "a presto", "grazie mille",
    "grazie ancora", "grazie", "ciao", "best regards", "kind regards", "warm regards", "regards",
    "best wishes", "sincerely", "yours sincerely", "many thanks", "cheers", "thanks", "thank you",
    "mit freundlichen gr\u00FC\u00DFen", "freundliche gr\u00FC\u00DFe", "viele gr\u00FC\u00DFe",
    "beste gr\u00FC\u00DFe", "liebe gr\u00FC\u00DFe", "bien cordialement", "cordialement",
    "bien \u00E0 vous", "salutations", "un saludo", "saludos", "atentamente", "un abrazo",
    "atenciosamente", "abra\u00E7os", "met vriendelijke groet", "groeten"};

}  // namespace

std::span<const std::string_view> greeting_phrases() { return kGreetings; }
std::span<const std::string_view> closing_phrases() { return kClosings; }

std::optional<std::string_view> match_known_phrase(std::string_view line, std::span<const std::string_view> phrases) {
    const std::string lower = unicode::to_lower(line);
    std::optional<std::string_view> best;
    std::size_t best_chars = 0;
    for (auto phrase : phrases) {
        if (!std::string_view(lower).starts_with(phrase)) {
            continue;
        }
        // The size test keeps the read inside the line when the phrase fills it. For "Sehr
        // geehrter Herr", "sehr geehrte" is rejected here because an "r" follows, leaving "sehr
        // geehrter".
        if (phrase.size() < lower.size() && unicode::is_alphabetic(utf8_char_at(lower, phrase.size()).value)) {
            continue;
        }
        const std::size_t chars = utf8_char_count(phrase);
        // Keeping the longest match makes the table order irrelevant: "ciao a tutti" beats "ciao"
        // wherever it stands. The result views the table's text, not the local lower-cased copy.
        if (!best || chars >= best_chars) {
            best = phrase;
            best_chars = chars;
        }
    }
    return best;
}

bool is_closing_line(std::string_view line) {
    // The length is taken before trimming, so outer white space counts towards the 50.
    return utf8_char_count(line) <= kMaxClosingChars &&
           match_known_phrase(unicode::trim(line), kClosings).has_value();
}

std::optional<std::size_t> find_closing_line(const std::vector<std::string>& lines, std::size_t limit) {
    // Blank lines use up the limit too. With 10 lines and a limit of 3, indexes 9, 8 and 7 are
    // tried; the second test keeps the index from wrapping on short input.
    for (std::size_t k = 0; k < limit && k < lines.size(); ++k) {
        const std::size_t index = lines.size() - 1 - k;
        if (is_closing_line(lines[index])) {
            return index;
        }
    }
    return std::nullopt;
}

// Returns a view into the caller's text, which must outlive it. " Anna, " becomes "Anna"; marks
// between words stay, and text made only of such characters becomes empty.
std::string_view trim_greeting_rest(std::string_view text) {
    auto is_rest = [](char32_t c) { return unicode::is_white_space(c) || c == U',' || c == U'!' || c == U'.' || c == U':'; };
    while (!text.empty() && is_rest(utf8_char_at(text, 0).value)) {
        text.remove_prefix(utf8_char_at(text, 0).size);
    }
    while (!text.empty() && is_rest(utf8_char_before(text, text.size()).value)) {
        text.remove_suffix(utf8_char_before(text, text.size()).size);
    }
    return text;
}

}  // namespace quillery
