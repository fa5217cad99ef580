/*
 * Gathers the texts that escape translation while the program runs, by two routes. The recorder
 * hooks itself into the translator and stores each text reported as missing, with the place
 * current at that moment. The screen check instead walks a window's element tree and compares what
 * is drawn with the installed catalogue. Both leave out texts that stays_untranslated accepts.
 */
#include "missing_texts.h"

#include "i18n/translator.h"
#include "italian_sources.h"
#include "qui/text.h"
#include "untranslated_texts.h"

namespace quillery::testing {

namespace {

// A shown text and, when it joins messages with ": " (a translated template
// around a carried error), each of them.
void add_shown(std::string text, std::set<std::string>& out) {
    // For "A: B: C" this adds "B: C" and "C", and the whole text follows below. The search resumes
    // two characters on, past the joint just found.
    for (std::size_t joint = text.find(": "); joint != std::string::npos; joint = text.find(": ", joint + 2))
        out.insert(text.substr(joint + 2));
    out.insert(std::move(text));
}

void collect_texts(const qui::Element& element, std::set<std::string>& out) {
    if (const auto* text = dynamic_cast<const qui::Text*>(&element)) add_shown(text->content().toStdString(), out);
    if (const qui::Interactivity* i = element.interactivity_if_any(); i && !i->accessible_name.isEmpty())
        add_shown(i->accessible_name.toStdString(), out);
    for (const qui::AnyElement& child : element.child_elements())
        if (child) collect_texts(*child, out);
}

}  // namespace

MissingTextRecorder::MissingTextRecorder() {
    // The callback holds this, so the recorder must stay where it is until the destructor replaces
    // the callback; copying is deleted for that reason.
    observe_missing_texts([this](std::string_view text) { record(text); });
}

MissingTextRecorder::~MissingTextRecorder() { observe_missing_texts({}); }

void MissingTextRecorder::record(std::string_view text) {
    if (stays_untranslated(text)) return;
    // try_emplace keeps the first place when the same text is missed again elsewhere.
    missed_.try_emplace(std::string(text), where_);
}

std::set<std::string> untranslated_on_screen(const qui::Window& window) {
    std::set<std::string> shown, untranslated;
    if (const qui::Element* root = window.root_element()) collect_texts(*root, shown);
    const TranslationCatalog* catalog = installed_catalog();
    // Without a catalogue there is nothing to compare with, so the result is empty.
    if (!catalog) return untranslated;
    std::set<std::string> translations;
    for (const auto& [source, translation] : catalog->entries) translations.insert(translation);
    for (const std::string& text : shown) {
        // A single letter is a monogram; a text the catalogue gives for another source is translated.
        if (text.size() < 2 || !italian_source_texts().contains(text) || translations.contains(text) ||
            stays_untranslated(text))
            continue;
        const auto entry = catalog->entries.find(text);
        if (entry != catalog->entries.end() && entry->second != text) untranslated.insert(text);
    }
    return untranslated;
}

std::string describe(const MissedTexts& texts) {
    std::string out;
    for (const auto& [text, where] : texts) out += "\n  \"" + text + "\"  (" + where + ")";
    return out;
}

}  // namespace quillery::testing
