/*
 * Builds a writing-style profile from a list of sent messages. Both entry points reduce the
 * messages to their own text and hand them to analyze_own_texts, which goes over them twice: once
 * to learn the signature lines they share, then to take each message's facts without those lines.
 * Rates, averages, ranked phrases, contact styles and samples all come from that one list of
 * facts. Much of the work passes pointers into the list, so it must not change once they are
 * taken.
 */
#include "style/style_analysis.h"

#include "core/unicode.h"
#include "core/utf8.h"
#include "style/common_phrases.h"
#include "style/register_patterns.h"
#include "text/plain_text.h"

#include <algorithm>
#include <array>
#include <functional>

namespace quillery {
namespace {

constexpr std::size_t kSignatureTailLines = 8;
constexpr std::size_t kLanguageSampleChars = 20'000;
constexpr std::size_t kMaxGreetings = 6;
constexpr std::size_t kMaxClosings = 6;
constexpr std::size_t kMaxContacts = 300;
constexpr std::size_t kMaxSamples = 8;
constexpr std::size_t kMaxSampleChars = 600;
// Both bounds are inclusive; shorter and longer messages still count in the statistics but are not
// offered as samples.
constexpr std::uint64_t kMinSampleWords = 25;
constexpr std::uint64_t kMaxSampleWords = 180;

// The words are separated by spaces and must be lower case, because they are looked up among the
// words of a lower-cased text.
struct LanguageMarkers {
    std::string_view code;
    std::string_view words;
};

// The order matters on a tie: detect_language keeps the earlier entry when scores are equal.
constexpr std::array<LanguageMarkers, 7> kLanguages{{
    {"it", "il la di che per con allegato invio disposizione chiarimento documento ti grazie"},
    {"en", "the and you this that with please attached regards thanks file"},
    {"de", "der die das und ich sie mit danke gr\u00FC\u00DFen"},
    {"fr", "le les des et vous je avec merci cordialement"},
    {"es", "el los las usted gracias para adjunto saludo"},
    {"pt", "os uma voc\u00EA obrigado obrigada atenciosamente abra\u00E7os"},
    {"nl", "het een voor van met vriendelijke groet bedankt"},
}};

// Both ends of a range belong to it, so a single character is written as a pair of equal values.
// The large block is tested first and the table covers characters outside it.
bool is_emoji(char32_t c) {
    if (c >= 0x1F000 && c <= 0x1FAFF) return true;
    static constexpr std::array<std::pair<char32_t, char32_t>, 34> kRanges{{
        {0x231A, 0x231B}, {0x23E9, 0x23EC}, {0x23F0, 0x23F0}, {0x23F3, 0x23F3}, {0x25FD, 0x25FE},
        {0x2614, 0x2615}, {0x2648, 0x2653}, {0x267F, 0x267F}, {0x2693, 0x2693}, {0x26A1, 0x26A1},
        {0x26AA, 0x26AB}, {0x26BD, 0x26BE}, {0x26C4, 0x26C5}, {0x26CE, 0x26CE}, {0x26D4, 0x26D4},
        {0x26EA, 0x26EA}, {0x26F2, 0x26F3}, {0x26F5, 0x26F5}, {0x26FA, 0x26FA}, {0x26FD, 0x26FD},
        {0x2705, 0x2705}, {0x270A, 0x270B}, {0x2728, 0x2728}, {0x274C, 0x274C}, {0x274E, 0x274E},
        {0x2753, 0x2755}, {0x2757, 0x2757}, {0x2795, 0x2797}, {0x27B0, 0x27B0}, {0x27BF, 0x27BF},
        {0x2B1B, 0x2B1C}, {0x2B50, 0x2B50}, {0x2B55, 0x2B55}, {0xFE0F, 0xFE0F},
    }};
    for (auto [low, high] : kRanges) {
        if (c >= low && c <= high) return true;
    }
    return false;
}

// Splits at spaces only and skips empty pieces, so "a  b" gives two words. The views point into
// the text, which must outlive them.
std::vector<std::string_view> split_words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// Newest message first; equal dates by message id.
bool newer_first(const MessageStyleFacts* a, const MessageStyleFacts* b) {
    // Equal dates are settled by id, so the order does not hang on how the messages were listed.
    if (a->message->date != b->message->date) return a->message->date > b->message->date;
    return a->message->id < b->message->id;
}

// Sorts its own copy of the pointers; the caller's order stays as it was.
std::vector<const MessageStyleFacts*> newest_first(std::vector<const MessageStyleFacts*> facts) {
    std::stable_sort(facts.begin(), facts.end(), newer_first);
    return facts;
}

std::optional<std::string> first_entry_text(std::vector<PhraseCount> ranked) {
    if (ranked.empty()) return std::nullopt;
    return std::move(ranked.front().text);
}

// The whole must not be zero; analyze_own_texts returns before calling this when it has no facts.
double share(std::size_t part, std::size_t whole) {
    return static_cast<double>(part) / static_cast<double>(whole);
}

// Splits at full stops, exclamation and question marks and line feeds, and ignores pieces of fewer
// than three words, such as a lone "Ok" or the empty piece after a final mark. Pieces of 4, 1 and
// 6 words give (4 + 6) / 2 = 5.
double average_sentence_words(std::string_view corpus) {
    std::uint64_t total = 0;
    std::uint64_t sentences = 0;
    std::size_t start = 0;
    while (start <= corpus.size()) {
        std::size_t end = corpus.find_first_of(".!?\n", start);
        if (end == std::string_view::npos) end = corpus.size();
        const std::size_t words = word_count(corpus.substr(start, end - start));
        if (words >= 3) {
            total += words;
            ++sentences;
        }
        start = end + 1;
    }
    return sentences == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(sentences);
}

// Reads one member of each fact through a pointer to member. Missing values stay in the list as
// empty optionals, which top_phrase_counts skips, and the order is kept because it decides which
// spelling is shown.
template <class Field>
std::vector<std::optional<std::string>> field_values(const std::vector<const MessageStyleFacts*>& facts, Field field) {
    std::vector<std::optional<std::string>> values;
    values.reserve(facts.size());
    for (const auto* fact : facts) values.push_back(std::invoke(field, *fact));
    return values;
}

// The signature lines have to be learned from all texts before the first fact is taken, since a
// line is recognised only by recurring across messages.
std::optional<WritingStyleProfile> analyze_own_texts(const std::vector<OwnText>& own_texts) {
    const std::set<std::string> signature_lines = learn_signature_lines(own_texts);
    std::vector<MessageStyleFacts> facts;
    for (const auto& own : own_texts) {
        if (auto fact = sent_message_facts(own, signature_lines)) facts.push_back(std::move(*fact));
    }
    // Also guards the divisions by n and the median lookup below. Since n counts messages that
    // yielded facts, one that was nothing but signature does not lower the rates.
    if (facts.empty()) return std::nullopt;
    const std::size_t n = facts.size();

    std::vector<std::uint64_t> words;
    std::string corpus;
    std::uint64_t formal = 0;
    std::uint64_t informal = 0;
    std::size_t exclamations = 0;
    std::size_t questions = 0;
    std::size_t emoji = 0;
    std::uint64_t word_sum = 0;
    std::vector<const MessageStyleFacts*> all;
    for (const auto& fact : facts) {
        words.push_back(fact.words);
        word_sum += fact.words;
        // The line feed keeps the last sentence of one message from running into the first of the
        // next.
        if (&fact != &facts.front()) corpus += '\n';
        corpus += fact.body_text;
        formal += fact.formal_hits;
        informal += fact.informal_hits;
        // Counts messages, not marks: a body with three exclamation marks adds 1, so the rate
        // stays between 0 and 1.
        exclamations += fact.body_text.find('!') != std::string::npos ? 1 : 0;
        questions += fact.body_text.find('?') != std::string::npos ? 1 : 0;
        emoji += has_emoji(fact.body_text) ? 1 : 0;
        // The pointers can be taken here because the vector no longer grows; an earlier push_back
        // could have moved its elements.
        all.push_back(&fact);
    }
    std::sort(words.begin(), words.end());

    WritingStyleProfile profile;
    profile.analyzedCount = n;
    profile.averageWords = word_sum / n;
    // Needs the sorted order. With an even count this is the upper of the two middle values: 10,
    // 20, 30, 40 gives index 2, so 30.
    profile.medianWords = words[n / 2];
    profile.averageSentenceWords = average_sentence_words(corpus);
    profile.exclamationRate = share(exclamations, n);
    profile.questionRate = share(questions, n);
    profile.emojiRate = share(emoji, n);
    // Without hits the division would be 0 / 0. With 3 formal and 1 informal hits the share is
    // 0.75.
    profile.leiShare = formal + informal == 0
                           ? 0.0
                           : static_cast<double>(formal) / static_cast<double>(formal + informal);
    profile.overallRegister = decide_register(formal, informal);
    profile.analyzedAt = utc_now();
    profile.language = detect_language(corpus);
    profile.topGreetings = top_phrase_counts(field_values(all, &MessageStyleFacts::greeting_template), kMaxGreetings);
    profile.topClosings = top_phrase_counts(field_values(all, &MessageStyleFacts::closing_line), kMaxClosings);
    profile.signOffName = first_entry_text(top_phrase_counts(field_values(all, &MessageStyleFacts::sign_off_name), 1));
    profile.commonPhrases = common_phrases(facts);
    profile.contacts = contact_styles(facts);
    profile.samples = style_samples(facts);
    return profile;
}

}  // namespace

std::optional<WritingStyleProfile> analyze_writing_style(const std::vector<MailMessage>& messages,
                                                         const std::map<std::string, std::string>& signatures) {
    std::vector<OwnText> own_texts;
    // The loop variable must be a reference: each OwnText keeps the address of its message, and a
    // copy would be gone after the iteration.
    for (const auto& message : messages) {
        if (auto own = own_text_by_account(message, signatures)) own_texts.push_back(std::move(*own));
    }
    return analyze_own_texts(own_texts);
}

std::optional<WritingStyleProfile> analyze_writing_style(const std::vector<MailMessage>& messages,
                                                         const std::optional<std::string>& signature) {
    std::vector<OwnText> own_texts;
    for (const auto& message : messages) {
        if (auto own = own_text_with_signature(message, signature)) own_texts.push_back(std::move(*own));
    }
    return analyze_own_texts(own_texts);
}

// Counts in how many messages a line occurs near the end, then keeps the frequent ones that
// keep_signature_line accepts.
std::set<std::string> learn_signature_lines(const std::vector<OwnText>& own_texts) {
    std::map<std::string, std::uint64_t> counts;
    for (const auto& own : own_texts) {
        const auto lines = trimmed_nonempty_lines(own.second);
        // The comparison avoids an unsigned underflow for short messages. With 10 lines the tail
        // starts at index 2.
        const std::size_t first = lines.size() > kSignatureTailLines ? lines.size() - kSignatureTailLines : 0;
        // A set, so a line repeated within one message counts once for it.
        const std::set<std::string> tail(lines.begin() + static_cast<std::ptrdiff_t>(first), lines.end());
        for (const auto& line : tail) ++counts[line];
    }
    // At least 3, otherwise 35 percent rounded down: up to 11 texts need 3 messages, 20 texts need
    // 7. With fewer than 3 texts nothing can be learned.
    const std::uint64_t threshold = std::max<std::uint64_t>(3, 35 * own_texts.size() / 100);
    std::set<std::string> learned;
    for (const auto& [line, count] : counts) {
        if (keep_signature_line(line, count, threshold)) learned.insert(line);
    }
    return learned;
}

// Counts whole words of letters, then scores each language by how often its markers occur. In "the
// file and il documento", English scores 3 and Italian 2, so the answer is "en".
std::string detect_language(std::string_view text) {
    // Only the start of the text is sampled, so in a long corpus the messages listed first decide
    // the language.
    const std::string lower = unicode::to_lower(utf8_first_chars(text, kLanguageSampleChars));
    std::map<std::string, std::uint64_t> occurrences;
    std::string word;
    // Runs one step past the end with a made-up space, so that a word reaching the end of the text
    // is counted as well.
    for (std::size_t i = 0; i <= lower.size();) {
        const bool at_end = i == lower.size();
        const auto ch = at_end ? Utf8Char{U' ', 1} : utf8_char_at(lower, i);
        const bool letter = !at_end && unicode::is_alphabetic(ch.value);
        if (letter) {
            word.append(lower, i, ch.size);
        } else if (!word.empty()) {
            ++occurrences[word];
            word.clear();
        }
        i += ch.size;
    }
    std::string_view best = "it";
    std::uint64_t best_score = 0;
    for (const auto& language : kLanguages) {
        std::uint64_t score = 0;
        for (auto marker : split_words(language.words)) {
            auto found = occurrences.find(std::string(marker));
            if (found != occurrences.end()) score += found->second;
        }
        // The strict comparison keeps the earlier language on a tie and leaves "it" in place when
        // no marker was found.
        if (score > best_score) {
            best = language.code;
            best_score = score;
        }
    }
    return std::string(best);
}

bool has_emoji(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = utf8_char_at(text, i);
        if (is_emoji(ch.value)) return true;
        i += ch.size;
    }
    return false;
}

// Groups texts by their lower-cased form and returns at most limit entries.
std::vector<PhraseCount> top_phrase_counts(const std::vector<std::optional<std::string>>& texts, std::size_t limit) {
    std::map<std::string, PhraseCount> by_key;
    for (const auto& text : texts) {
        if (!text) continue;
        // try_emplace leaves an existing entry alone, so the first spelling stays. The count
        // starts at 0 because the next line adds 1 for new and known texts alike: "Ciao" followed
        // by "ciao" gives "Ciao" with 2.
        auto [entry, inserted] = by_key.try_emplace(unicode::to_lower(*text), PhraseCount{*text, 0});
        ++entry->second.count;
    }
    std::vector<std::pair<std::string, PhraseCount>> ranked(by_key.begin(), by_key.end());
    // The sort is stable over the map's key order, so equal counts come out in the order of their
    // lower-cased text.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.second.count > b.second.count;
    });
    std::vector<PhraseCount> result;
    for (std::size_t k = 0; k < ranked.size() && k < limit; ++k) result.push_back(std::move(ranked[k].second));
    return result;
}

// Files each message under its first To address only, in lower case; further recipients get no
// credit, and messages without any are left out.
std::vector<ContactStyle> contact_styles(const std::vector<MessageStyleFacts>& facts) {
    std::map<std::string, std::vector<const MessageStyleFacts*>> groups;
    for (const auto& fact : facts) {
        if (fact.message->toList.empty()) continue;
        groups[unicode::to_lower(fact.message->toList.front().address)].push_back(&fact);
    }
    std::vector<ContactStyle> contacts;
    for (const auto& [address, group] : groups) contacts.push_back(build_contact_style(address, group));
    std::stable_sort(contacts.begin(), contacts.end(), [](const ContactStyle& a, const ContactStyle& b) {
        if (a.messageCount != b.messageCount) return a.messageCount > b.messageCount;
        return a.address < b.address;
    });
    // Cut after sorting, so the correspondents written to most often are the ones that stay.
    if (contacts.size() > kMaxContacts) contacts.resize(kMaxContacts);
    return contacts;
}

// Each fact's message must have at least one recipient, since the name is read from the front of
// its list; contact_styles ensures this by its grouping.
ContactStyle build_contact_style(const std::string& address, const std::vector<const MessageStyleFacts*>& facts) {
    const auto ordered = newest_first(facts);
    ContactStyle contact;
    contact.address = address;
    // Takes the name from the newest message that has one, as older messages may carry a different
    // form.
    for (const auto* fact : ordered) {
        const auto& name = fact->message->toList.front().name;
        if (name) {
            contact.name = name;
            break;
        }
    }
    // Uses the greeting as written, not the template, because within one contact the name belongs
    // to it. As the facts come newest first, the spelling shown is the latest one.
    contact.greeting = first_entry_text(top_phrase_counts(field_values(ordered, &MessageStyleFacts::greeting_line), 1));
    contact.closing = first_entry_text(top_phrase_counts(field_values(ordered, &MessageStyleFacts::closing_line), 1));
    std::uint64_t formal = 0;
    std::uint64_t informal = 0;
    for (const auto* fact : ordered) {
        formal += fact->formal_hits;
        informal += fact->informal_hits;
    }
    contact.register_ = decide_register(formal, informal);
    contact.messageCount = ordered.size();
    if (!ordered.empty()) contact.lastSent = ordered.front()->message->date;
    return contact;
}

// Picks the newest suitable message per first recipient, so that one frequent correspondent cannot
// fill the list.
std::vector<std::string> style_samples(const std::vector<MessageStyleFacts>& facts) {
    std::vector<const MessageStyleFacts*> candidates;
    for (const auto& fact : facts) {
        if (fact.words >= kMinSampleWords && fact.words <= kMaxSampleWords) candidates.push_back(&fact);
    }
    std::set<std::string> used;
    std::vector<std::string> samples;
    for (const auto* fact : newest_first(candidates)) {
        if (samples.size() == kMaxSamples) break;
        const auto& to = fact->message->toList;
        // insert reports false for an address already used. Messages without a recipient share the
        // empty key, so at most one of them is chosen.
        if (!used.insert(to.empty() ? std::string() : unicode::to_lower(to.front().address)).second) continue;
        std::vector<std::string> lines;
        if (fact->greeting_line) lines.push_back(*fact->greeting_line);
        lines.insert(lines.end(), fact->body_lines.begin(), fact->body_lines.end());
        if (fact->closing_line) lines.push_back(*fact->closing_line);
        if (fact->sign_off_name) lines.push_back(*fact->sign_off_name);
        std::string text;
        for (std::size_t k = 0; k < lines.size(); ++k) {
            if (k > 0) text += '\n';
            text += lines[k];
        }
        // Cuts by characters, so a multi-byte character is not split.
        samples.emplace_back(utf8_first_chars(text, kMaxSampleChars));
    }
    return samples;
}

}  // namespace quillery
