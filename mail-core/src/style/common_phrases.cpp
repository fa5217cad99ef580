/*
 * Finds the phrases that recur across messages. common_phrases gathers the distinct phrases of
 * each message, counts the messages containing each, drops the rare ones and sorts the rest. A
 * greedy pass then accepts, skips or merges each candidate against those accepted before it, so
 * the sort order decides which phrases win. A last pass removes phrases contained in others and
 * applies the limit.
 */
#include "style/common_phrases.h"

#include "core/unicode.h"
#include "core/utf8.h"

#include <algorithm>
#include <map>
#include <set>

namespace quillery {
namespace {

// Looked up against lower-cased words, so entries must be lower case.
constexpr std::string_view kStopWords =
    "il lo la i gli le un uno una di a da in con su per tra fra e o ma che non si mi ti ci vi \u00E8 del della "
    "dei delle al alla ai alle nel nella the and to of is it for on you we this that";
constexpr std::size_t kMaxPhrases = 12;

std::vector<std::string> split_at_white_space(std::string_view text) {
    std::vector<std::string> words;
    std::string current;
    for (std::size_t i = 0; i < text.size();) {
        auto ch = utf8_char_at(text, i);
        if (unicode::is_white_space(ch.value)) {
            if (!current.empty()) words.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text.substr(i, ch.size));
        }
        i += ch.size;
    }
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

// Both apostrophe forms belong to a word, so "l'ordine" is one word and not the stop word "l" plus
// another. ASCII digits and hyphens end a word but not the piece: "call me at 5 today" gives "call
// me at today".
bool is_word_character(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'\'' || c == U'\u2019' ||
           (c >= 0xAA && unicode::is_alphabetic(c));
}

// A comma is not a break, so phrases run across it, while a line end stops them.
bool is_piece_break(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U';' || c == U':' || c == U'\n';
}

// Adds the phrases of one piece of text (between sentence breaks) to `out`.
void collect_piece_phrases(const std::vector<std::string>& words, const std::set<std::string>& stop_words,
                           std::set<std::string>& out) {
    // Takes every window of 3 to 6 words: a piece of 5 words has three of 3, two of 4 and one of
    // 5. Writing the test as start + k avoids the unsigned wrap of size() - k on short pieces.
    for (std::size_t k = 3; k <= 6; ++k) {
        for (std::size_t start = 0; start + k <= words.size(); ++start) {
            std::size_t content = 0;
            for (std::size_t j = start; j < start + k; ++j) {
                content += stop_words.contains(words[j]) ? 0 : 1;
            }
            // At least two words must be outside the stop list: "thank you for" has only "thank"
            // and is dropped, "thank you for your" also has "your" and stays.
            if (content < 2) {
                continue;
            }
            std::string phrase = words[start];
            for (std::size_t j = start + 1; j < start + k; ++j) {
                phrase += ' ';
                phrase += words[j];
            }
            out.insert(std::move(phrase));
        }
    }
}

std::set<std::string> message_phrases(std::string_view body_text, const std::set<std::string>& stop_words) {
    const std::string lower = unicode::to_lower(body_text);
    // A set, so a phrase repeated within one message counts once for that message.
    std::set<std::string> phrases;
    std::vector<std::string> words;
    std::string word;
    auto end_word = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
    };
    // Runs one step past the last byte, so the final word and piece are collected even when no
    // punctuation ends the text.
    for (std::size_t i = 0; i <= lower.size();) {
        if (i == lower.size()) {
            end_word();
            collect_piece_phrases(words, stop_words, phrases);
            break;
        }
        auto ch = utf8_char_at(lower, i);
        if (is_piece_break(ch.value)) {
            end_word();
            collect_piece_phrases(words, stop_words, phrases);
            words.clear();
        } else if (is_word_character(ch.value)) {
            word.append(lower, i, ch.size);
        } else {
            end_word();
        }
        i += ch.size;
    }
    return phrases;
}

std::string join_words(const std::vector<std::string>& words, std::size_t from, std::size_t to) {
    std::string joined;
    for (std::size_t j = from; j < to; ++j) {
        if (j > from) joined += ' ';
        joined += words[j];
    }
    return joined;
}

// `first` followed by `second` without its first k words, for the longest
// k (m − 1 down to 2) where first's last k words are second's first k.
std::optional<std::string> merge_ordered(const std::vector<std::string>& first,
                                         const std::vector<std::string>& second, std::size_t m) {
    // Needs m of at least 3, which the caller ensures; m = 0 would wrap. For "let me know if" and
    // "know if you can", k = 3 fails, k = 2 matches "know if", and the result is "let me know if
    // you can".
    for (std::size_t k = m - 1; k >= 2; --k) {
        if (std::equal(first.end() - static_cast<std::ptrdiff_t>(k), first.end(), second.begin())) {
            std::string merged = join_words(first, 0, first.size());
            if (k < second.size()) {
                merged += ' ';
                merged += join_words(second, k, second.size());
            }
            return merged;
        }
    }
    return std::nullopt;
}

struct Accepted {
    std::string text;
    std::uint64_t count;
};

}  // namespace

std::optional<std::string> merge_overlapping_phrases(std::string_view a, std::string_view b) {
    const auto words_a = split_at_white_space(a);
    const auto words_b = split_at_white_space(b);
    const std::size_t m = std::min(words_a.size(), words_b.size());
    if (m < 3) {
        return std::nullopt;
    }
    if (auto merged = merge_ordered(words_a, words_b, m)) {
        return merged;
    }
    return merge_ordered(words_b, words_a, m);
}

std::vector<PhraseCount> common_phrases(const std::vector<MessageStyleFacts>& facts) {
    const auto stop_list = split_at_white_space(kStopWords);
    const std::set<std::string> stop_words(stop_list.begin(), stop_list.end());

    std::map<std::string, std::uint64_t> counts;
    for (const auto& fact : facts) {
        for (auto& phrase : message_phrases(fact.body_text, stop_words)) {
            ++counts[phrase];
        }
    }
    // Up to 124 messages the threshold is 3; 200 messages raise it to 8.
    const std::uint64_t threshold = std::max<std::uint64_t>(3, facts.size() / 25);
    struct Kept {
        std::string text;
        std::uint64_t count;
        std::size_t chars;
    };
    std::vector<Kept> kept;
    for (const auto& [text, count] : counts) {
        if (count >= threshold) {
            kept.push_back({text, count, utf8_char_count(text)});
        }
    }
    // With equal counts the longer phrase comes first and so shuts out the shorter ones inside it.
    // The text comparison makes the order fully determined.
    std::sort(kept.begin(), kept.end(), [](const Kept& x, const Kept& y) {
        if (x.count != y.count) return x.count > y.count;
        if (x.chars != y.chars) return x.chars > y.chars;
        return x.text < y.text;
    });

    std::vector<Accepted> accepted;
    for (auto& candidate : kept) {
        // Containment works in both directions: once "let me know" is accepted, a less frequent
        // "let me know if" is skipped as well.
        const bool overlapping = std::any_of(accepted.begin(), accepted.end(), [&](const Accepted& a) {
            return a.text.find(candidate.text) != std::string::npos ||
                   candidate.text.find(a.text) != std::string::npos;
        });
        if (overlapping) {
            continue;
        }
        bool merged = false;
        const std::uint64_t c = candidate.count;
        for (auto& a : accepted) {
            // Subtracts the smaller from the larger because the counts are unsigned. Merging needs
            // counts within a quarter of the candidate's, or within 1 for small ones: for c = 8,
            // an accepted count of 10 passes and 11 does not.
            const std::uint64_t difference = a.count > c ? a.count - c : c - a.count;
            if (difference > std::max<std::uint64_t>(1, c / 4)) {
                continue;
            }
            if (auto text = merge_overlapping_phrases(a.text, candidate.text)) {
                a.text = std::move(*text);
                // The merged text was never counted itself; the lower count is the most messages
                // that can hold both parts.
                a.count = std::min(a.count, c);
                merged = true;
                break;
            }
        }
        if (!merged) {
            accepted.push_back({std::move(candidate.text), c});
        }
    }

    std::vector<PhraseCount> result;
    for (const auto& a : accepted) {
        // Checked again because a merge may have lengthened an entry until it contains another
        // accepted one.
        const bool inside_other = std::any_of(accepted.begin(), accepted.end(), [&](const Accepted& other) {
            return other.text != a.text && other.text.find(a.text) != std::string::npos;
        });
        if (inside_other) {
            continue;
        }
        // Tested after the containment check, so dropped entries use up none of the places.
        if (result.size() == kMaxPhrases) {
            break;
        }
        result.push_back({a.text, a.count});
    }
    return result;
}

}  // namespace quillery
