/*
 * Puts a learned profile into short English lines for a prompt. style_prompt_text adds a line for
 * each habit the profile has data on, then a block on the recipient if that contact is known, and
 * joins the lines at the end. It takes the front of the greeting and closing lists as the usual
 * form, so those lists must be ranked by frequency.
 */
#include "style/style_prompt.h"

#include "core/unicode.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

namespace quillery {
namespace {

constexpr std::size_t kMaxPromptPhrases = 6;

// An unknown register has no description, which makes callers leave the line out instead of
// stating a guess.
std::optional<std::string_view> register_description(StyleRegister value) {
    switch (value) {
        case StyleRegister::tu: return "informal (first-name terms, e.g. Italian \"tu\")";
        case StyleRegister::lei: return "formal (polite form, e.g. Italian \"Lei\"/\"Voi\")";
        case StyleRegister::mixed: return "mixed formal and informal";
        case StyleRegister::unknown: return std::nullopt;
    }
    return std::nullopt;
}

// NaN needs its own test because it compares false with 0, and converting it to an integer is
// undefined. A value of 12.5 becomes 13.
long long rounded_words(double value) {
    if (std::isnan(value) || value < 0) {
        return 0;
    }
    return static_cast<long long>(std::round(value));
}

// Falls back to the address when the contact has no name.
void add_recipient_block(std::vector<std::string>& lines, const ContactStyle& contact) {
    lines.push_back(fmt::format("With {} ({} emails sent):", contact.name.value_or(contact.address),
                                contact.messageCount));
    if (contact.greeting) {
        lines.push_back(fmt::format("- opens with \"{}\"", *contact.greeting));
    }
    if (contact.closing) {
        lines.push_back(fmt::format("- closes with \"{}\"", *contact.closing));
    }
    if (auto description = register_description(contact.register_)) {
        lines.push_back(fmt::format("- register: {}", *description));
    }
}

}  // namespace

// Stored addresses were lower-cased when the contacts were grouped, so the recipient is trimmed
// and lower-cased before the exact comparison. The pointer leads into the profile and is valid
// only while its contact list stays unchanged.
const ContactStyle* find_contact_style(const WritingStyleProfile& profile, std::string_view recipient) {
    const std::string key = unicode::to_lower(unicode::trim(recipient));
    for (const auto& contact : profile.contacts) {
        if (contact.address == key) {
            return &contact;
        }
    }
    return nullptr;
}

std::string style_prompt_text(const WritingStyleProfile& profile, std::optional<std::string_view> recipient) {
    std::vector<std::string> lines;
    if (profile.aiSummary && !profile.aiSummary->empty()) {
        lines.push_back("Style description: " + *profile.aiSummary);
    }
    // The one line that is added whatever the profile holds.
    lines.push_back(fmt::format("Typical length: about {} words, sentences of about {} words.", profile.medianWords,
                                rounded_words(profile.averageSentenceWords)));
    if (!profile.topGreetings.empty()) {
        const std::string& greeting = profile.topGreetings.front().text;
        // The note on {nome} is added only when the greeting contains it: "Ciao {nome}," gets it,
        // "Buongiorno," does not. Both are passed as arguments, so fmt prints their braces as they
        // are.
        const bool placeholder = greeting.find("{nome}") != std::string::npos;
        lines.push_back(fmt::format("Usual opening greeting: \"{}\"{}.", greeting,
                                    placeholder ? " ({nome} = the recipient's first name)" : ""));
    }
    if (!profile.topClosings.empty()) {
        lines.push_back(fmt::format("Usual closing: \"{}\".", profile.topClosings.front().text));
    }
    if (profile.signOffName) {
        lines.push_back(fmt::format("Signs off as: \"{}\".", *profile.signOffName));
    }
    if (auto description = register_description(profile.overallRegister)) {
        lines.push_back(fmt::format("Usual register: {}.", *description));
    }
    // The rate is a share of messages: 1 in 10 gives 0.1 and adds the line, 1 in 5 gives 0.2 and
    // does not.
    if (profile.exclamationRate < 0.2) {
        lines.emplace_back("Rarely uses exclamation marks.");
    }
    if (profile.emojiRate < 0.05) {
        lines.emplace_back("Never uses emoji.");
    }
    if (!profile.commonPhrases.empty()) {
        std::string phrases;
        for (std::size_t k = 0; k < profile.commonPhrases.size() && k < kMaxPromptPhrases; ++k) {
            if (k > 0) phrases += ", ";
            phrases += "\"" + profile.commonPhrases[k].text + "\"";
        }
        lines.push_back("Recurring phrases: " + phrases + ".");
    }
    // An unknown recipient adds nothing, and the general description stands alone.
    if (recipient) {
        if (const ContactStyle* contact = find_contact_style(profile, *recipient)) {
            add_recipient_block(lines, *contact);
        }
    }
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k > 0) text += '\n';
        text += lines[k];
    }
    return text;
}

}  // namespace quillery
