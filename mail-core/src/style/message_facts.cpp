/*
 * Reduces one sent message to the facts the style analysis counts. The body first loses its quoted
 * reply and signature and becomes an OwnText; sent_message_facts then drops learned signature
 * lines from the end, and message_style_facts peels off greeting, closing and sign-off, leaving
 * the body lines. OwnText and MessageStyleFacts point at the MailMessage without owning it, so the
 * messages must outlive both.
 */
#include "style/message_facts.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "style/known_phrases.h"
#include "style/register_patterns.h"
#include "text/plain_text.h"
#include "text/quoted_reply.h"

namespace quillery {
namespace {

// Counted in characters, not bytes; a longer first line is not tried as a greeting and stays in
// the body.
constexpr std::size_t kMaxGreetingChars = 70;
constexpr std::size_t kClosingSearchLines = 4;
constexpr std::size_t kMaxSignOffWords = 4;

std::optional<OwnText> own_text(const MailMessage& message, std::optional<std::string_view> signature) {
    std::string text = strip_quoted_reply(message_body_text(message), signature);
    if (text.empty()) {
        return std::nullopt;
    }
    return OwnText{&message, std::move(text)};
}

// Walks by decoded character, since a numeric character outside ASCII takes several bytes.
bool has_numeric_character(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        auto ch = utf8_char_at(text, i);
        if (unicode::is_numeric(ch.value)) {
            return true;
        }
        i += ch.size;
    }
    return false;
}

// For the line "Ciao Marco," and the phrase "ciao", the opening is the line's own "Ciao", the rest
// becomes " {nome}" and the final comma is put back: "Ciao {nome},". When trim_greeting_rest
// leaves nothing after the opening, no placeholder is added.
std::string greeting_template(std::string_view line, std::string_view phrase) {
    const std::string_view opening = utf8_first_chars(line, utf8_char_count(phrase));
    std::string result(opening);
    if (!trim_greeting_rest(line.substr(opening.size())).empty()) {
        result += " {nome}";
    }
    if (!line.empty() && std::string_view(",!.:").find(line.back()) != std::string_view::npos) {
        result += line.back();
    }
    return result;
}

std::string join_lines(const std::vector<std::string>& lines) {
    std::string joined;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) {
            joined += '\n';
        }
        joined += lines[k];
    }
    return joined;
}

}  // namespace

std::optional<OwnText> own_text_by_account(const MailMessage& message,
                                           const std::map<std::string, std::string>& signatures) {
    // An account without an entry is handled as having no signature. The view into the map only
    // has to last for the call, because the result holds its own text.
    auto found = signatures.find(message.accountId);
    return own_text(message, found == signatures.end() ? std::nullopt
                                                       : std::optional<std::string_view>(found->second));
}

std::optional<OwnText> own_text_with_signature(const MailMessage& message,
                                               const std::optional<std::string>& signature) {
    return own_text(message, signature ? std::optional<std::string_view>(*signature) : std::nullopt);
}

std::optional<MessageStyleFacts> sent_message_facts(const OwnText& own,
                                                    const std::set<std::string>& signature_lines) {
    std::vector<std::string> lines = trimmed_nonempty_lines(own.second);
    // Works upwards from the end and stops at the first line that was not learned. A learned line
    // right below a closing line is kept: a name that ends many messages may itself be learned,
    // and removing it would lose the sign-off.
    while (!lines.empty() && signature_lines.contains(lines.back())) {
        if (lines.size() >= 2 && is_closing_line(lines[lines.size() - 2])) {
            break;
        }
        lines.pop_back();
    }
    if (lines.empty()) {
        return std::nullopt;
    }
    return message_style_facts(std::move(lines), *own.first);
}

// Consumes the lines from both ends. The greeting is removed before the closing is searched, so
// one line cannot serve as both.
MessageStyleFacts message_style_facts(std::vector<std::string> lines, const MailMessage& message) {
    MessageStyleFacts facts;
    facts.message = &message;
    if (!lines.empty() && utf8_char_count(lines.front()) <= kMaxGreetingChars) {
        if (auto phrase = match_known_phrase(lines.front(), greeting_phrases())) {
            // The template must be built before the next statement moves the line away.
            facts.greeting_template = greeting_template(lines.front(), *phrase);
            facts.greeting_line = std::move(lines.front());
            lines.erase(lines.begin());
        }
    }
    if (auto k = find_closing_line(lines, kClosingSearchLines)) {
        facts.closing_line = lines[*k];
        if (*k + 1 < lines.size()) {
            const std::string& next = lines[*k + 1];
            // A line with more than four words or with a digit, such as a phone number, is not
            // taken as a name.
            if (word_count(next) <= kMaxSignOffWords && !has_numeric_character(next)) {
                facts.sign_off_name = next;
            }
        }
        lines.resize(*k);
    }
    facts.body_lines = std::move(lines);
    facts.body_text = join_lines(facts.body_lines);

    // Greeting and closing are counted too, because several register patterns look for them; the
    // sign-off name is left out. Joining with line feeds lets the patterns anchored at a line
    // start match on each line.
    std::vector<std::string> analysed;
    if (facts.greeting_line) analysed.push_back(*facts.greeting_line);
    analysed.insert(analysed.end(), facts.body_lines.begin(), facts.body_lines.end());
    if (facts.closing_line) analysed.push_back(*facts.closing_line);
    const std::string analysed_text = join_lines(analysed);
    facts.words = word_count(analysed_text);
    const RegisterHits hits = count_register_hits(analysed_text);
    facts.formal_hits = hits.formal;
    facts.informal_hits = hits.informal;
    return facts;
}

std::vector<std::string> trimmed_nonempty_lines(std::string_view text) {
    std::vector<std::string> lines;
    for (auto line : split_at_line_feeds(text)) {
        line = unicode::trim(line);
        if (!line.empty()) {
            lines.emplace_back(line);
        }
    }
    return lines;
}

// Closing lines are refused however often they recur, so that they remain available as the closing
// of each message.
bool keep_signature_line(std::string_view line, std::uint64_t count, std::uint64_t threshold) {
    return count >= threshold && !is_closing_line(line) && utf8_char_count(line) >= 3;
}

}  // namespace quillery
