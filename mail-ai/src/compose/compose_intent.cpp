/*
 * Turns what the user asks for into an intent and a set of details. The detected or chosen intent
 * selects a list of question cards, and the card keys then tie the rest together: a written "key:
 * value" answer is kept only if its key is on a card, and kept details are printed back in card
 * order. The cards and word stems are constant tables shared by these functions, which hold no
 * other state.
 */
#include "compose/compose_intent.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

#include "core/ascii.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "prompt/prompt_text.h"

namespace quillery {

namespace {

// Keys must be lower case, because parse_detail_answers lowers the key it reads before comparing.
// The two flags at the end are required and append_choice.
const std::vector<QuestionCard> kOfferCards{
    {"items", "Cosa offri? Prodotti o servizi e quantità", {}, true, false},
    {"price", "Qual è il prezzo?", {"IVA esclusa", "IVA inclusa"}, true, true},
    {"validity", "Per quanto tempo vale l'offerta?", {"7 giorni", "15 giorni", "30 giorni"}, false, false},
    {"delivery", "Quali sono i tempi di consegna?", {"Pronta consegna", "1 settimana", "2-3 settimane"}, false, false},
    {"payment", "Come si paga?", {"Bonifico anticipato", "Bonifico a 30 giorni", "Alla consegna"}, false, false},
};

const std::vector<QuestionCard> kReminderCards{
    {"invoice", "Quale fattura? Numero e data", {}, true, false},
    {"amount", "Qual è l'importo da pagare?", {}, true, false},
    {"due_date", "Quando scadeva?", {}, false, false},
    {"tone", "Che tono vuoi usare?", {"Cordiale", "Fermo", "Ultimo avviso"}, false, false},
};

const std::vector<QuestionCard> kMeetingCards{
    {"purpose", "Qual è il motivo dell'incontro?", {}, true, false},
    {"slots", "Quali date e orari proponi?", {"Questa settimana", "La prossima settimana"}, true, false},
    {"place", "Dove, o in che modo?", {"In ufficio", "Da voi", "Videochiamata", "Telefono"}, false, false},
};

const std::vector<QuestionCard> kReplyCards{
    {"answer",
     "Cosa vuoi rispondere?",
     {"Accetto", "Rifiuto con cortesia", "Chiedo più informazioni", "Confermo la ricezione"},
     true,
     false},
};

// Stems are compared with the start of each word, phrases with the whole text at whatever
// position.
struct StemGroup {
    ComposeIntent intent;
    std::vector<std::string_view> stems;
    std::vector<std::string_view> phrases;
};

// The order of the groups is their priority, and entries must be lower case because the text is
// lowered first. Expressions with a space or hyphen belong among the phrases, since words_of
// splits there and a stem such as "rendez-vous" could not match.
const std::array<StemGroup, 3> kStemGroups{{
    {ComposeIntent::Offer,
     {"offert", "preventiv", "quotazion", "listin", "quote", "offer", "angebot", "presupuest", "devis",
      "orçament"},
     {}},
    {ComposeIntent::Reminder,
     {"sollecit", "insolut", "reminder", "overdue", "unpaid", "mahnung", "relance"},
     {"non pagat", "fattura scaduta", "pagamento scaduto", "recordatorio de pago"}},
    {ComposeIntent::Meeting,
     {"appuntament", "incontr", "riunion", "call", "videochiamat", "meeting", "appointment", "terminvorschlag",
      "reunión", "reunion", "afspraak", "reunião"},
     {"rendez-vous"}},
}};

// Letters and digits of other scripts count through their Unicode properties, so "reunión" stays
// one word. An apostrophe does not count, which lets "dell'offerta" split into "dell" and
// "offerta" and match the stem "offert".
bool is_word_char(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    const auto cp = static_cast<UChar32>(c);
    return u_isUAlphabetic(cp) || (U_GET_GC_MASK(cp) & U_GC_N_MASK) != 0;
}

// The words are views into the text, which must outlive them. Neighbouring separators yield empty
// words; these match nothing, as no stem is empty.
std::vector<std::string_view> words_of(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const Utf8Char c = utf8_char_at(text, at);
        if (!is_word_char(c.value)) {
            words.push_back(text.substr(start, at - start));
            start = at + c.size;
        }
        at += c.size;
    }
    // The last word has no separator after it to push it.
    words.push_back(text.substr(start));
    return words;
}

// Covers the ways an answer can say that a value is missing, ignoring ASCII case, so "N/A" is
// dropped like an empty value.
bool is_unstated(std::string_view value) {
    return value.empty() || value == "-" || ascii::iequals(value, "n/a") || ascii::iequals(value, "none") ||
           ascii::iequals(value, "unknown") || ascii::iequals(value, "not stated");
}

}  // namespace

std::string_view intent_phrase(ComposeIntent intent) {
    switch (intent) {
        case ComposeIntent::Offer: return "a commercial offer (quote) to a customer";
        case ComposeIntent::Reminder: return "a payment reminder for an unpaid invoice";
        case ComposeIntent::Meeting: return "a proposal to meet, with the suggested dates";
        case ComposeIntent::Reply: return "a reply to the email below";
        case ComposeIntent::Free: break;
    }
    return "the email the user describes";
}

// The span points into the constant tables, so callers need not keep anything alive. Free has no
// cards and gives an empty span.
std::span<const QuestionCard> question_cards(ComposeIntent intent) {
    switch (intent) {
        case ComposeIntent::Offer: return kOfferCards;
        case ComposeIntent::Reminder: return kReminderCards;
        case ComposeIntent::Meeting: return kMeetingCards;
        case ComposeIntent::Reply: return kReplyCards;
        case ComposeIntent::Free: break;
    }
    return {};
}

std::optional<ComposeIntent> detect_compose_intent(std::string_view text) {
    // Kept in a local because the words below are views into it.
    const std::string lower = unicode::to_lower(text);
    const std::vector<std::string_view> words = words_of(lower);
    // Group order outweighs position in the text: "Riunione sul preventivo" gives Offer, although
    // the meeting word comes first.
    for (const StemGroup& group : kStemGroups) {
        for (const std::string_view word : words) {
            for (const std::string_view stem : group.stems) {
                if (word.starts_with(stem)) return group.intent;
            }
        }
        for (const std::string_view phrase : group.phrases) {
            if (lower.find(phrase) != std::string::npos) return group.intent;
        }
    }
    return std::nullopt;
}

// Reads one detail per line and ignores what does not fit, so stray prose in the answer costs
// nothing but that line.
std::vector<DetailAnswer> parse_detail_answers(ComposeIntent intent, std::string_view answer) {
    std::vector<DetailAnswer> answers;
    const std::span<const QuestionCard> cards = question_cards(intent);
    for (const std::string_view raw : answer_lines(answer)) {
        const std::string_view line = unicode::trim(strip_bullets(unicode::trim(raw)));
        // Splits at the first colon only, so "slots: lunedì 10:30" keeps "lunedì 10:30" as its
        // value.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string key = ascii::to_lower(trim_chars(unicode::trim(line.substr(0, colon)), "*"));
        // Trimmed on both sides of the mark removal: in "**Price:** 100" the value starts as "**
        // 100", and removing the asterisks uncovers another space.
        const std::string_view value = unicode::trim(trim_chars(unicode::trim(line.substr(colon + 1)), "\"*"));
        if (is_unstated(value) || intent == ComposeIntent::Free) continue;
        const bool on_card =
            std::any_of(cards.begin(), cards.end(), [&](const QuestionCard& card) { return card.key == key; });
        // The first stated value of a key wins. A line such as "price: unknown" was skipped above,
        // so it does not block a later "price: 100".
        const bool seen =
            std::any_of(answers.begin(), answers.end(), [&](const DetailAnswer& given) { return given.key == key; });
        if (!on_card || seen) continue;
        answers.push_back({key, truncate_chars(value, 500)});
    }
    return answers;
}

// Lines follow the card order, not the order of the answers, and answers without a card are left
// out. With nothing given the result is empty, which compose_request takes as no details.
std::string format_given_details(ComposeIntent intent, std::span<const DetailAnswer> answers) {
    std::string out;
    for (const QuestionCard& card : question_cards(intent)) {
        const auto given = std::find_if(answers.begin(), answers.end(), [&](const DetailAnswer& answer) {
            // The blank test is part of the search, so a blank answer does not hide a filled one
            // with the same key further on.
            return answer.key == card.key && !unicode::is_blank(answer.value);
        });
        if (given == answers.end()) continue;
        out += "- " + std::string(card.key) + ": " + truncate_chars(unicode::trim(given->value), 500) + "\n";
    }
    return out;
}

}  // namespace quillery
