/*
 * Scores messages against labels by comparing word vectors. Texts become maps from token to summed
 * weight; building a model counts in how many documents a token occurs, turns that into rarity
 * weights, and blends the vectors of a label's examples with its own text into one unit-length
 * prototype. Suggesting builds the message's vector with the same weights, takes its dot product
 * with the prototypes, lets sender hints raise scores, then cuts the list. Messages and labels
 * must pass through the same token and weighting steps, or their keys and scales stop matching.
 */
#include "store/label_catalogue.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "core/unicode.h"
#include "core/utf8.h"
#include "filter/search_terms.h"
#include "models/provider.h"
#include "text/html_text.h"

namespace quillery {

namespace {

// Looked up after lower-casing and accent folding but before endings are cut, so entries must be
// lower-case, unaccented, whole words: "più" is caught by "piu".
const std::set<std::string_view> stop_words = {
    "the", "and", "for", "you", "your", "with", "this", "that", "from", "are", "have", "has", "was", "will",
    "our", "not", "but", "all", "can", "una", "uno", "gli", "dei", "del", "della", "delle", "degli", "dal",
    "dalla", "nel", "nella", "per", "con", "che", "non", "sono", "come", "alla", "alle", "agli", "questo",
    "questa", "anche", "piu", "suo", "sua", "tuo", "tua", "vostro", "vostra", "nostro", "nostra", "essere",
    "hai", "ciao", "buongiorno", "buonasera", "grazie", "saluti", "cordiali", "gentile", "www", "http",
    "https", "com", "mailto"};

std::u32string to_code_points(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Char c = utf8_char_at(text, at);
        out.push_back(c.value);
        at += c.size;
    }
    return out;
}

std::string to_utf8(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

// Knows lower-case letters only, so the text must be lower-cased first; a capital "À" would pass
// unchanged.
char32_t fold_accent(char32_t c) {
    switch (c) {
        case U'à': case U'á': case U'â': case U'ã': case U'ä': return U'a';
        case U'ç': return U'c';
        case U'è': case U'é': case U'ê': case U'ë': return U'e';
        case U'ì': case U'í': case U'î': case U'ï': return U'i';
        case U'ñ': return U'n';
        case U'ò': case U'ó': case U'ô': case U'õ': case U'ö': return U'o';
        case U'ù': case U'ú': case U'û': case U'ü': return U'u';
        default: return c;
    }
}

// Reduces a word to a crude stem so that singular and plural share a key: "fattura" and "fatture"
// both give "fattur", and "invoices" loses its "s", then its "e", to meet "invoice" at "invoic".
// Words outside 3 to 24 characters, wholly numeric words and stop words give none.
std::optional<std::string> normalized_token(const std::string& raw) {
    const std::u32string chars = to_code_points(raw);
    if (chars.size() < 3 || chars.size() > 24) return std::nullopt;
    if (std::all_of(chars.begin(), chars.end(), [](char32_t c) { return unicode::is_numeric(c); })) return std::nullopt;
    std::u32string token = to_code_points(unicode::to_lower(raw));
    for (char32_t& c : token) c = fold_accent(c);
    if (stop_words.contains(to_utf8(token))) return std::nullopt;
    if (token.size() > 4 && token.back() == U's') token.pop_back();
    // The length is tested again after the "s" went: "notes" becomes "note", now four characters,
    // and keeps its vowel just as "note" itself does.
    if (token.size() > 4 && std::u32string_view(U"aeio").find(token.back()) != std::u32string_view::npos) {
        token.pop_back();
    }
    return to_utf8(token);
}

// A token the model has not counted gets the default, the weight of a document frequency of zero.
float idf_of(const LabelModel& model, const std::string& key) {
    auto it = model.idf.find(key);
    return it == model.idf.end() ? model.default_idf : it->second;
}

// Scales to length 1, so values 3 and 4 become 0.6 and 0.8. A zero or non-finite length gives an
// empty map, which callers take as nothing to compare.
FeatureMap normalized(FeatureMap vector) {
    float length = 0.0f;
    for (const auto& [key, value] : vector) length += value * value;
    length = std::sqrt(length);
    if (length == 0.0f || !std::isfinite(length)) return {};
    for (auto& [key, value] : vector) value /= length;
    return vector;
}

// A word found in both name and description adds up to 5.
FeatureMap label_document(const MailLabel& label) {
    FeatureMap features;
    add_text_tokens(features, label.name, 3.0f);
    add_text_tokens(features, label.description, 2.0f);
    return features;
}

// Keys missing on either side add nothing, so walking the smaller map is enough. For two unit
// vectors the result is their cosine.
float dot(const FeatureMap& a, const FeatureMap& b) {
    const FeatureMap& small = a.size() <= b.size() ? a : b;
    const FeatureMap& large = a.size() <= b.size() ? b : a;
    float sum = 0.0f;
    for (const auto& [key, value] : small) {
        if (auto it = large.find(key); it != large.end()) sum += value * it->second;
    }
    return sum;
}

std::string_view domain_of(std::string_view address) {
    auto at = address.rfind('@');
    return at == std::string_view::npos ? std::string_view() : address.substr(at + 1);
}

// A hint "@example.org" takes the domain itself and "mail.example.org", but not "myexample.org",
// because a dot must stand before the matching end. Other hints must equal the whole address. The
// comparison is exact, so both sides have to arrive lower-cased.
bool hint_matches(std::string_view hint, std::string_view address, std::string_view domain) {
    if (!hint.empty() && hint.front() == '@') {
        const std::string_view rest = hint.substr(1);
        if (domain == rest) return true;
        return domain.size() > rest.size() && domain.ends_with(rest) && domain[domain.size() - rest.size() - 1] == '.';
    }
    return hint == address;
}

}  // namespace

// Runs of white space collapse because an empty word is not flushed. The limit is applied to code
// points after joining, so it cannot split a UTF-8 sequence and the blanks between words count
// towards it.
std::optional<std::string> normalize_label_name(std::string_view name) {
    std::string joined;
    std::string word;
    auto flush = [&] {
        if (word.empty()) return;
        if (!joined.empty()) joined += ' ';
        joined += word;
        word.clear();
    };
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Char c = utf8_char_at(name, at);
        if (unicode::is_white_space(c.value)) {
            flush();
        } else {
            word.append(name.substr(at, c.size));
        }
        at += c.size;
    }
    flush();
    if (joined.empty()) return std::nullopt;
    std::u32string chars = to_code_points(joined);
    if (chars.size() > 60) chars.resize(60);
    return to_utf8(chars);
}

// Colours compare without regard to case, so "#4c6fff" marks "#4C6FFF" as used. Once all eight are
// taken, nine labels give index 1.
std::string next_label_color(const std::vector<MailLabel>& labels) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (const char* colour : label_palette) {
        const bool used = std::any_of(labels.begin(), labels.end(),
                                      [&](const MailLabel& label) { return same(label.colorHex, colour); });
        if (!used) return colour;
    }
    return label_palette[labels.size() % 8];
}

// Weights accumulate: two words with the same stem at weight 2 leave 4 under one key.
void add_text_tokens(FeatureMap& features, std::string_view text, float weight) {
    for (const std::string& raw : word_terms(text)) {
        if (auto token = normalized_token(raw)) features[*token] += weight;
    }
}

FeatureMap message_features(const MailMessage& message) {
    FeatureMap features;
    const MailAddress sender = message_sender(message);
    features["from:" + sender.address] = 3.0f;
    if (auto domain = icon_domain_for_address(sender.address)) features["domain:" + *domain] = 2.0f;
    add_text_tokens(features, message.subject, 2.0f);
    std::string body;
    const auto& text_body = message.textBody;
    // Plain text wins unless it is blank or is really HTML. The snippet stands in when the body
    // was not fetched or there is no HTML part.
    if (text_body && !unicode::is_blank(*text_body) && !looks_like_html(*text_body)) {
        body = *text_body;
    } else if (!message.bodyFetched || !message.htmlBody) {
        body = message.snippet;
    } else {
        // The markup is cut before conversion to bound the work; the resulting text is cut again
        // below, so long bodies count only by their start.
        body = html_to_text(utf8_first_chars(*message.htmlBody, 40'000));
    }
    add_text_tokens(features, utf8_first_chars(body, 4'000), 1.0f);
    return features;
}

// The logarithm damps repetition: weight 1 counts as 1 and weight 3 as about 2.1, before the
// rarity factor. Weights must be positive; a zero would make the length infinite and empty the
// whole vector.
FeatureMap weighted_vector(const LabelModel& model, const FeatureMap& features) {
    FeatureMap vector;
    for (const auto& [key, weight] : features) vector[key] = idf_of(model, key) * (1.0f + std::log(weight));
    return normalized(std::move(vector));
}

std::vector<std::string> label_sender_hints(std::string_view description) {
    std::vector<std::string> hints;
    std::string piece;
    auto flush = [&] {
        while (!piece.empty() && piece.back() == '.') piece.pop_back();
        std::string lowered = unicode::to_lower(piece);
        piece.clear();
        const auto at = lowered.find('@');
        if (at == std::string::npos) return;
        if (lowered.find('.', at + 1) == std::string::npos) return;
        if (lowered.find('@', at + 1) != std::string::npos) return;
        hints.push_back(std::move(lowered));
    };
    for (std::size_t at = 0; at < description.size();) {
        const Utf8Char c = utf8_char_at(description, at);
        // The range test must come before the cast: U+0128 cut down to one byte would read as "(".
        const bool separator = unicode::is_white_space(c.value) ||
                               (c.value < 0x80 && std::string_view("(),;<>").find(static_cast<char>(c.value)) !=
                                                      std::string_view::npos);
        if (separator) {
            flush();
        } else {
            piece.append(description.substr(at, c.size));
        }
        at += c.size;
    }
    flush();
    return hints;
}

// Examples shape both the rarity weights and the prototypes, while candidates only widen the
// document counts. Features are gathered first because no vector can be weighted until every
// document is counted.
LabelModel build_label_model(const std::vector<MailLabel>& labels, const std::vector<LabelledExample>& examples,
                             const std::vector<MailMessage>& candidates) {
    std::vector<FeatureMap> example_features;
    example_features.reserve(examples.size());
    for (const auto& example : examples) example_features.push_back(message_features(example.message));
    std::vector<FeatureMap> label_documents;
    label_documents.reserve(labels.size());
    for (const auto& label : labels) label_documents.push_back(label_document(label));

    std::map<std::string, std::size_t> document_frequency;
    auto count = [&](const FeatureMap& features) {
        // Map keys are unique, so a document adds one per token however often it repeats it.
        for (const auto& entry : features) ++document_frequency[entry.first];
    };
    for (const auto& features : example_features) count(features);
    for (const auto& candidate : candidates) count(message_features(candidate));
    for (const auto& features : label_documents) count(features);
    const std::size_t n = examples.size() + candidates.size() + labels.size();

    LabelModel model;
    const float total = static_cast<float>(n) + 1.0f;
    for (const auto& [key, df] : document_frequency) {
        // With nine documents the total is 10: a token in one of them gets ln(10/2) + 1, about
        // 2.61, one in all nine gets 1, and an uncounted one about 3.30. The frequency cannot
        // exceed the document count, so no weight falls below 1.
        model.idf[key] = std::log(total / (static_cast<float>(df) + 1.0f)) + 1.0f;
    }
    model.default_idf = std::log(total) + 1.0f;

    std::vector<FeatureMap> example_vectors;
    example_vectors.reserve(example_features.size());
    for (const auto& features : example_features) example_vectors.push_back(weighted_vector(model, features));

    for (std::size_t l = 0; l < labels.size(); ++l) {
        const std::string& id = labels[l].id;
        FeatureMap sum;
        std::size_t examples_with_label = 0;
        for (std::size_t e = 0; e < examples.size(); ++e) {
            const auto& ids = examples[e].label_ids;
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) continue;
            ++examples_with_label;
            for (const auto& [key, value] : example_vectors[e]) sum[key] += value;
        }
        if (examples_with_label > 0) {
            // Taking the mean keeps the examples on the scale of one vector, so their number alone
            // does not drown the label's own text.
            for (auto& entry : sum) entry.second /= static_cast<float>(examples_with_label);
        }
        // The label's text counts in full up to four examples and half from the fifth. Without
        // examples it is the whole prototype.
        const float share = examples_with_label < 5 ? 1.0f : 0.5f;
        for (const auto& [key, value] : weighted_vector(model, label_documents[l])) sum[key] += value * share;
        FeatureMap prototype = normalized(std::move(sum));
        // A label with neither examples nor usable words gets no prototype; a sender hint can
        // still bring it up.
        if (!prototype.empty()) model.prototypes.emplace_back(id, std::move(prototype));
    }
    for (const auto& label : labels) {
        auto hints = label_sender_hints(label.description);
        if (!hints.empty()) model.sender_hints.emplace_back(label.id, std::move(hints));
    }
    return model;
}

std::vector<std::pair<std::string, float>> suggest_labels(const LabelModel& model, const MailMessage& message) {
    const FeatureMap vector = weighted_vector(model, message_features(message));
    std::vector<std::pair<std::string, float>> scores;
    for (const auto& [id, prototype] : model.prototypes) scores.emplace_back(id, dot(vector, prototype));

    const std::string address = unicode::to_lower(message.fromAddress);
    // This view points into `address`, which must outlive the hint checks below.
    const std::string_view domain = domain_of(address);
    for (const auto& [id, hints] : model.sender_hints) {
        const bool matched = std::any_of(hints.begin(), hints.end(),
                                         [&](const std::string& hint) { return hint_matches(hint, address, domain); });
        if (!matched) continue;
        auto entry = std::find_if(scores.begin(), scores.end(), [&](const auto& s) { return s.first == id; });
        if (entry == scores.end()) {
            // A hint match guarantees at least 0.9, even for a label without a prototype, and
            // leaves a higher word score alone.
            scores.emplace_back(id, 0.9f);
        } else {
            entry->second = std::max(entry->second, 0.9f);
        }
    }
    // Written as a negation so that a NaN would be dropped too, before it could upset the sort.
    std::erase_if(scores, [](const auto& s) { return !(s.second >= 0.16f); });
    // Equal scores keep their order, so labels with prototypes come in model order, ahead of those
    // added by a hint alone.
    std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    if (!scores.empty()) {
        // Needs the sorted list, whose front is the best score. A best of 0.9 sets the floor at
        // 0.765: a runner-up at 0.80 stays, one at 0.70 goes.
        const float floor = scores.front().second * 0.85f;
        std::erase_if(scores, [&](const auto& s) { return s.second < floor; });
    }
    if (scores.size() > 2) scores.resize(2);
    return scores;
}

}  // namespace quillery
