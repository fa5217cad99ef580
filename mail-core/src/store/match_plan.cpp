#include "store/match_plan.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "core/utf8.h"

namespace quillery {

namespace {

// A prefix term with at most this many words in the index is asked for as
// those words: the index answers a prefix by merging the lists of all its
// words whole, however few rows are wanted, and a word's list it seeks.
constexpr std::size_t most_completions = 32;
// A prefix of at most this many characters is checked on the rows instead:
// it begins most of the rows, and often thousands of words. Longer prefixes
// of many words are mostly numbers (843 begins 8430 to 84399), whose lists
// are short and whose rows are few.
constexpr std::size_t longest_checked_prefix = 2;

bool is_ascii_alphanumeric(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// The index's words that begin with `prefix` (already as the tokenizer folds
// it), at most `most` + 1 of them. The word list seeks to the first word at
// or after a text, so each next word is asked for as the first at or after
// the last one with a byte 1 added, the least text above it (a word holds
// no byte 0). Asked for as greater than the last, or below a bound, the list
// would step through every occurrence of the words on its way.
Result<std::vector<std::string>> completions(sql::Connection& connection, const std::string& prefix, std::size_t most) {
    std::vector<std::string> words;
    while (words.size() <= most) {
        std::optional<std::string> next;
        auto read = sql::for_each_row(
            connection, "SELECT term FROM temp.messageFtsWords WHERE term>=? LIMIT 1",
            {sql::text(words.empty() ? prefix : words.back() + '\x01')}, [&](const sql::Statement& row) -> Result<void> {
                next = std::string(row.column_text(0));
                return {};
            });
        if (!read) return fail(read.error());
        if (!next || !next->starts_with(prefix)) break;
        words.push_back(std::move(*next));
    }
    return words;
}

std::string any_of_words(const std::vector<std::string>& words) {
    std::string out = "(";
    for (const std::string& word : words) out += (&word == &words.front() ? "\"" : " OR \"") + word + '"';
    return out + ')';
}

// The offset past the quoted string that starts at `at` ("" stands for a
// quote inside it); npos when it is not closed.
std::size_t past_quoted(std::string_view expression, std::size_t at) {
    for (std::size_t i = at + 1; i < expression.size(); ++i) {
        if (expression[i] != '"') continue;
        if (i + 1 < expression.size() && expression[i + 1] == '"') {
            ++i;
            continue;
        }
        return i + 1;
    }
    return std::string_view::npos;
}

// The offset past the group whose "(" is at `at`; npos when it is not closed.
std::size_t past_group(std::string_view expression, std::size_t at) {
    int depth = 0;
    for (std::size_t i = at; i < expression.size();) {
        if (expression[i] == '"') {
            i = past_quoted(expression, i);
            if (i == std::string_view::npos) return i;
            continue;
        }
        if (expression[i] == '(') ++depth;
        if (expression[i] == ')' && --depth == 0) return i + 1;
        ++i;
    }
    return std::string_view::npos;
}

// The expression with each prefix term of ASCII letters and digits (which
// the tokenizer takes as one word, lower-cased) that completes to few words
// written as those words: ("fattura" OR "fatture") for "fatt"*. It matches
// the same rows.
Result<std::string> with_prefixes_completed(sql::Connection& connection, std::string_view expression) {
    std::string out;
    for (std::size_t at = 0; at < expression.size();) {
        if (expression[at] != '"') {
            out += expression[at++];
            continue;
        }
        const std::size_t end = std::min(past_quoted(expression, at), expression.size());
        const std::string_view word = expression.substr(at + 1, end - at - 2);
        const bool prefix = end < expression.size() && expression[end] == '*';
        if (!prefix || !is_ascii_alphanumeric(word)) {
            out += expression.substr(at, end - at);
            at = end;
            continue;
        }
        std::string folded(word);
        for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto words = completions(connection, folded, most_completions);
        if (!words) return fail(words.error());
        out += words->empty() || words->size() > most_completions ? expression.substr(at, end + 1 - at)
                                                                   : any_of_words(*words);
        at = end + 1;
    }
    return out;
}

// The operands of one level of the expression when it is an AND chain of
// quoted strings (with their "*") and parenthesised groups; none when it
// holds anything else (OR, NOT, NEAR, column filters, bare words), whose
// terms are not each needed by every row.
std::optional<std::vector<std::string_view>> and_operands(std::string_view level) {
    std::vector<std::string_view> operands;
    std::size_t at = 0;
    const auto skip_spaces = [&] {
        while (at < level.size() && level[at] == ' ') ++at;
    };
    for (;;) {
        skip_spaces();
        const std::size_t start = at;
        if (at < level.size() && level[at] == '"') {
            at = past_quoted(level, at);
            if (at != std::string_view::npos && at < level.size() && level[at] == '*') ++at;
        } else if (at < level.size() && level[at] == '(') {
            at = past_group(level, at);
        } else {
            return std::nullopt;
        }
        if (at == std::string_view::npos) return std::nullopt;
        operands.push_back(level.substr(start, at - start));
        skip_spaces();
        if (at == level.size()) return operands;
        if (!level.substr(at).starts_with("AND ")) return std::nullopt;
        at += 3;
    }
}

// The terms every row must match, through nested AND groups, in order; the
// groups that are not AND chains are kept whole among them.
void collect_needed(const std::vector<std::string_view>& operands, std::vector<std::string_view>& needed) {
    for (std::string_view operand : operands) {
        auto inner = operand.front() == '(' ? and_operands(operand.substr(1, operand.size() - 2)) : std::nullopt;
        if (inner) {
            collect_needed(*inner, needed);
        } else {
            needed.push_back(operand);
        }
    }
}

std::string unquoted(std::string_view quoted) {
    std::string out;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        out += quoted[i];
        if (quoted[i] == '"') ++i;
    }
    return out;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& part : parts) out += (out.empty() ? "" : " AND ") + part;
    return out;
}

// The one word the index makes of a prefix term's string; none for any other
// operand, and for a string of several words (a phrase) or of none.
Result<std::optional<std::string>> prefix_word(const IndexTokens& tokens, std::string_view operand) {
    if (operand.front() != '"' || operand.back() != '*') return std::nullopt;
    auto words = tokens.query_words(unquoted(operand.substr(0, operand.size() - 1)));
    if (!words) return fail(words.error());
    if (words->size() != 1) return std::nullopt;
    return std::move(words->front());
}

bool is_short(const std::string& word) { return utf8_char_count(word) <= longest_checked_prefix; }

// How one needed operand is asked: as it is, as its words, or (a short
// prefix, given back as the index's word) checked on the rows.
struct PlannedOperand {
    std::string asked;
    std::optional<std::string> checked;
};

// A short prefix is checked on the rows whatever the words it begins; the
// index is only asked whether it begins one.
Result<PlannedOperand> plan_prefix(sql::Connection& connection, std::string_view operand, const std::string& word) {
    const bool short_word = is_short(word);
    auto completed = completions(connection, word, short_word ? 0 : most_completions);
    if (!completed) return fail(completed.error());
    // Without a word, the index finds at once that nothing matches.
    if (completed->empty()) return PlannedOperand{std::string(operand), std::nullopt};
    if (short_word) return PlannedOperand{std::string(operand), word};
    const std::string text = unquoted(operand.substr(0, operand.size() - 1));
    if (completed->size() > most_completions || !is_ascii_alphanumeric(text))
        return PlannedOperand{std::string(operand), std::nullopt};
    return PlannedOperand{any_of_words(*completed), std::nullopt};
}

Result<PlannedOperand> plan_other(sql::Connection& connection, std::string_view operand) {
    auto completed = with_prefixes_completed(connection, operand);
    if (!completed) return fail(completed.error());
    return PlannedOperand{std::move(*completed), std::nullopt};
}

}  // namespace

Result<IndexTokens*> prepare_match_plans(sql::Connection& connection) {
    if (auto words = connection.execute_batch(
            "CREATE VIRTUAL TABLE IF NOT EXISTS temp.messageFtsWords USING fts5vocab(main,messageFts,instance)");
        !words)
        return fail(words.error());
    return IndexTokens::of(connection);
}

Result<MatchPlan> plan_match(sql::Connection& connection, const IndexTokens& tokens, std::string_view expression) {
    const auto operands = and_operands(expression);
    if (!operands) {
        auto completed = with_prefixes_completed(connection, expression);
        if (!completed) return fail(completed.error());
        return MatchPlan{*completed, *completed, {}};
    }
    std::vector<std::string_view> needed;
    collect_needed(*operands, needed);
    std::vector<std::string> whole, indexed, checked;
    for (std::string_view operand : needed) {
        auto word = prefix_word(tokens, operand);
        if (!word) return fail(word.error());
        auto planned = *word ? plan_prefix(connection, operand, **word) : plan_other(connection, operand);
        if (!planned) return fail(planned.error());
        whole.push_back(planned->asked);
        if (!planned->checked) {
            indexed.push_back(std::move(planned->asked));
        } else if (std::find(checked.begin(), checked.end(), *planned->checked) == checked.end()) {
            checked.push_back(std::move(*planned->checked));
        }
    }
    return MatchPlan{joined(whole), joined(indexed), std::move(checked)};
}

}  // namespace quillery
