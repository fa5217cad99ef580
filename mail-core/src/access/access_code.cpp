/*
 * Searches the subject and then each body line for something that looks like a one-time code and
 * returns the best-scored one. Two patterns propose byte ranges, the characters around a range can
 * rule it out, and what is left gets points for code words nearby and loses points for words of
 * commerce. A score below 4 yields nothing, and on equal scores the earlier find stays.
 * Surrounding text is normalized before the keyword search, so the word lists must be written in
 * lower case and without accents.
 */
#include "access/access_code.h"

#include "access/keyword_match.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "text/patterns.h"

#include <array>
#include <vector>

namespace quillery {
namespace {

// Entries of up to four ASCII characters, such as "otp" or "pin", match as words; longer ones
// match inside other words too.
constexpr std::array<std::string_view, 29> kCodeKeywords{
    "code", "codice", "codigo", "otp", "passcode", "one-time", "one time", "verification",
    "verifica", "verificacion", "verificacao", "pin", "2fa", "two-factor", "two factor", "token",
    "bestatigungscode", "sicherheitscode", "anmeldecode", "einmalcode", "inlogcode",
    "beveiligingscode", "認証", "確認コード", "コード", "验证码", "校验码", "确认码", "驗證碼"};

constexpr std::array<std::string_view, 36> kCodeExclusions{
    "sconto", "discount", "promo", "coupon", "voucher", "gift", "regalo", "fiscale", "postal",
    "postale", "zip", "cap", "tracking", "spedizione", "shipment", "ordine", "order", "fattura",
    "invoice", "cliente", "customer", "iban", "partita iva", "vat", "pratica", "ticket",
    "riferimento", "reference", "prezzo", "price", "totale", "total", "telefono", "phone", "tel.",
    "fax"};

// One of these directly beside a match makes it part of an address or identifier, as in
// "id=123456" or "#123456".
constexpr std::u32string_view kIdentifierChars = U"_/@=&?#+";
// These count only with a digit on their far side, so "code:123456" and a full stop after the code
// do no harm.
constexpr std::u32string_view kNumberJoiners = U",./:";
constexpr std::u32string_view kCurrencySigns = U"\u20AC$\u00A3\u00A5%";
constexpr std::array<std::string_view, 4> kCurrencyWords{"eur", "usd", "chf", "gbp"};

struct CodePatterns {
    // The grouped form comes first because RE2 prefers the earlier alternative: "1234 5678" is
    // taken whole instead of as "1234". A run of ten digits matches with its first eight and is
    // later rejected for the digit that follows.
    RE2 numeric{"\\p{Nd}{3,4}[ \\-\\x{2010}\\x{2013}]\\p{Nd}{3,4}|\\p{Nd}{4,8}"};
    RE2 alnum{"[A-Z0-9]{3,5}-[A-Z0-9]{3,5}|[A-Z0-9]{6,8}"};
};

const CodePatterns& code_patterns() {
    // Compiled once, on first use, and shared by all later calls.
    static const CodePatterns patterns;
    return patterns;
}

// A byte range in its line, with the end exclusive.
struct Candidate {
    std::size_t start;
    std::size_t end;
    bool alnum;
};

struct Scored {
    AccessCode code;
    int score;
};

bool contains(std::u32string_view set, char32_t c) { return set.find(c) != std::u32string_view::npos; }

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Runs the numeric pattern first, so that a letter-and-digit match overlapping a numeric one is
// dropped. Offsets are pointer differences and therefore hold only for this line.
std::vector<Candidate> candidates_of(std::string_view line) {
    std::vector<Candidate> found;
    const re2::StringPiece input(line.data(), line.size());
    auto collect = [&](const RE2& pattern, bool alnum) {
        re2::StringPiece match;
        std::size_t pos = 0;
        while (pos < line.size() && pattern.Match(input, pos, line.size(), RE2::UNANCHORED, &match, 1)) {
            auto start = static_cast<std::size_t>(match.data() - line.data());
            auto end = start + match.size();
            pos = end > start ? end : start + 1;
            if (!alnum) {
                found.push_back({start, end, false});
                continue;
            }
            bool letter = false;
            bool digit = false;
            for (char c : std::string_view(match.data(), match.size())) {
                letter = letter || (c >= 'A' && c <= 'Z');
                digit = digit || (c >= '0' && c <= '9');
            }
            bool overlaps = false;
            for (const auto& other : found) {
                overlaps = overlaps || (start < other.end && other.start < end);
            }
            // Both kinds are required, or a capitalized word such as "PLEASE" would pass as a
            // code.
            if (letter && digit && !overlaps) {
                found.push_back({start, end, true});
            }
        }
    };
    collect(code_patterns().numeric, false);
    collect(code_patterns().alnum, true);
    return found;
}

// Strips the separator from a numeric match, so "123-456" becomes "123456". The pattern accepts
// decimal digits of every script but only ASCII ones are kept, so a run in another script ends up
// too short and gives none.
std::optional<std::string> code_text(std::string_view matched, bool alnum) {
    if (alnum) {
        return std::string(matched);
    }
    std::string digits;
    for (char c : matched) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    if (digits.size() < 4 || digits.size() > 8) {
        return std::nullopt;
    }
    return digits;
}

bool is_joined_to_other_text(char32_t c) {
    return unicode::is_alphanumeric(c) || contains(kIdentifierChars, c);
}

// Up to two characters on one side of the match, nearest first.
std::vector<char32_t> neighbours(std::string_view line, std::size_t start, std::size_t end, bool before) {
    std::vector<char32_t> chars;
    std::size_t at = before ? start : end;
    // At the edge of the line the result has one entry or none, so callers check its size before
    // they index it.
    while (chars.size() < 2 && (before ? at > 0 : at < line.size())) {
        auto ch = before ? utf8_char_before(line, at) : utf8_char_at(line, at);
        chars.push_back(ch.value);
        at = before ? at - ch.size : at + ch.size;
    }
    return chars;
}

// In "1.234567" the match "234567" has the point and then the digit 1 before it, which marks it as
// the rest of a longer number.
bool continues_a_number(const std::vector<char32_t>& side) {
    return side.size() == 2 && contains(kNumberJoiners, side[0]) && is_ascii_digit(side[1]);
}

// Blanks are skipped on both sides, so "€ 1234" and "1234 %" are both caught.
bool next_to_currency_sign(std::string_view line, std::size_t start, std::size_t end) {
    std::string_view before = unicode::trim_end(line.substr(0, start));
    std::string_view after = unicode::trim_start(line.substr(end));
    return (!before.empty() && contains(kCurrencySigns, utf8_char_before(before, before.size()).value)) ||
           (!after.empty() && contains(kCurrencySigns, utf8_char_at(after, 0).value));
}

bool followed_by_currency_word(std::string_view line, std::size_t end) {
    const std::string after = normalize_for_match(unicode::trim_start(line.substr(end)));
    // Comparing just three characters lets "1234 euro" count as "eur" as well.
    const std::string_view first = utf8_first_chars(after, 3);
    for (auto word : kCurrencyWords) {
        if (first == word) {
            return true;
        }
    }
    return false;
}

// Spots one character repeated throughout, such as "0000" or "111111".
bool is_filler(std::string_view code) {
    if (utf8_char_count(code) < 4) {
        return false;
    }
    const char32_t first = utf8_char_at(code, 0).value;
    for (std::size_t i = 0; i < code.size();) {
        auto ch = utf8_char_at(code, i);
        if (ch.value != first) {
            return false;
        }
        i += ch.size;
    }
    return true;
}

bool rejected(std::string_view line, const Candidate& c, std::string_view code) {
    auto before = neighbours(line, c.start, c.end, true);
    auto after = neighbours(line, c.start, c.end, false);
    if ((!before.empty() && is_joined_to_other_text(before[0])) ||
        (!after.empty() && is_joined_to_other_text(after[0]))) {
        return true;
    }
    return continues_a_number(before) || continues_a_number(after) ||
           next_to_currency_sign(line, c.start, c.end) || followed_by_currency_word(line, c.end) ||
           is_filler(code);
}

bool is_ascii_punctuation(char c) {
    return (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
           (c >= '{' && c <= '~');
}

// Repeats both steps until nothing changes, because blanks can hide behind punctuation: "(
// *123456* )" loses its brackets in the first round and the blanks and asterisks in the second.
// The hyphen inside a code stays, as only the ends are stripped.
bool stands_alone(std::string_view line, std::string_view matched) {
    std::string_view rest = unicode::trim(line);
    while (true) {
        std::string_view before = rest;
        rest = unicode::trim(rest);
        while (!rest.empty() && is_ascii_punctuation(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && is_ascii_punctuation(rest.back())) rest.remove_suffix(1);
        if (rest == before) {
            break;
        }
    }
    return rest == matched;
}

bool is_year(std::string_view code) {
    if (code.size() != 4) {
        return false;
    }
    int value = 0;
    for (char c : code) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return value >= 1900 && value <= 2099;
}

// Built once per line and shared by its candidates; the line is a view into the caller's input.
struct LineContext {
    std::string_view line;
    bool is_subject;
    bool subject_has_keyword;
    std::string previous_text;  // normalized
};

// Adds up independent clues. "Your code is 123456" gets 4 for the word before it. A line holding
// just "123456" right below the subject "Your verification code" gets 3 for the text above and 2
// for standing alone, together 5.
int score_candidate(const LineContext& ctx, const Candidate& c, std::string_view matched,
                    std::string_view code) {
    const std::string before = normalize_for_match(utf8_last_chars(ctx.line.substr(0, c.start), 90));
    const std::string after = normalize_for_match(utf8_first_chars(ctx.line.substr(c.end), 50));
    int nearness = 0;
    if (contains_keyword(before, kCodeKeywords) || contains_keyword(after, kCodeKeywords)) {
        nearness = 4;
    } else if (contains_keyword(ctx.previous_text, kCodeKeywords)) {
        nearness = 3;
    }
    int score = nearness;
    // The subject's point goes to a candidate in the subject itself or to one with no code word
    // near. Elsewhere it would count the same hint twice, since the subject is also the line above
    // the first body line.
    if (ctx.subject_has_keyword && (ctx.is_subject || nearness == 0)) {
        score += 1;
    }
    const bool alone = stands_alone(ctx.line, matched);
    if (alone) {
        score += 2;
    }
    bool excluded = contains_keyword(before, kCodeExclusions) || contains_keyword(after, kCodeExclusions);
    // Around a lone code its own line holds just blanks and punctuation, so the end of the
    // preceding text is searched as well. The blanks between the parts keep their words from
    // running together.
    if (!excluded && alone) {
        std::string combined(utf8_last_chars(ctx.previous_text, 60));
        combined += ' ';
        combined += before;
        combined += ' ';
        combined += after;
        excluded = contains_keyword(combined, kCodeExclusions);
    }
    if (excluded) {
        // Outweighs the strongest nearby hint: 4 for a code word and 1 for the subject end at 0.
        score -= 5;
    }
    if (c.alnum) {
        score -= 1;
    }
    if (is_year(code)) {
        // "Your code 2024" falls from 4 to 1 and is not reported.
        score -= 3;
    }
    return score;
}

// The first two non-blank lines before line `index`, nearest first, joined
// with a blank and normalized.
std::string previous_text(const std::vector<std::string_view>& lines, std::size_t index) {
    std::string joined;
    int taken = 0;
    for (std::size_t i = index; i > 0 && taken < 2; --i) {
        std::string_view line = lines[i - 1];
        if (unicode::is_blank(line)) {
            continue;
        }
        if (taken > 0) {
            joined += ' ';
        }
        joined += line;
        ++taken;
    }
    return normalize_for_match(joined);
}

}  // namespace

std::optional<AccessCode> find_access_code(const AccessInput& input) {
    const bool subject_has_keyword = contains_keyword(normalize_for_match(input.subject), kCodeKeywords);
    // The subject must stay first, as index 0 marks it for scoring. The entries are views into the
    // input, not copies.
    std::vector<std::string_view> lines{input.subject};
    for (auto line : access_body_lines(input.body)) {
        lines.push_back(line);
    }
    std::optional<Scored> best;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const auto candidates = candidates_of(lines[index]);
        if (candidates.empty()) {
            continue;
        }
        LineContext ctx{lines[index], index == 0, subject_has_keyword, previous_text(lines, index)};
        for (const auto& candidate : candidates) {
            std::string_view matched = ctx.line.substr(candidate.start, candidate.end - candidate.start);
            auto code = code_text(matched, candidate.alnum);
            if (!code || rejected(ctx.line, candidate, *code)) {
                continue;
            }
            int score = score_candidate(ctx, candidate, matched, *code);
            // The strict comparison keeps the earlier of two equal candidates, so the subject wins
            // over the body.
            if (!best || score > best->score) {
                best = Scored{{*code, std::string(matched)}, score};
            }
        }
    }
    // Without a code word on the line or just above, a candidate gets at most 1 + 2 = 3 points and
    // cannot pass.
    if (!best || best->score < 4) {
        return std::nullopt;
    }
    return best->code;
}

}  // namespace quillery
