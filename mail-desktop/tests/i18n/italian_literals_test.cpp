// Reads the sources of every library the program is built from and fails on
// each Italian text that no catalogue entry covers: such a text reaches the
// screen in Italian whatever the language, since the translator has nothing
// to give for it.
#include "assets/embedded_file.h"
#include "core/json.h"
#include "i18n/translator.h"
#include "italian_sources.h"
#include "source_texts.h"
#include "untranslated_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace quillery::testing {
namespace {

// Words that only Italian wording uses among the program's languages.
const std::set<std::string> kItalianWords{
    "non", "il",  "lo",  "gli", "una",   "uno",   "di",     "del",   "della",   "dello", "dei",    "degli",
    "delle", "dal", "dalla", "dai", "dalle", "nel",  "nella",  "nei",   "nelle",   "con",   "sul",    "sulla",
    "per",  "tra", "fra", "che", "al",    "alla",  "ai",     "alle",  "questo",  "questa", "nessun", "nessuna",
    "nessuno", "più", "già", "anche", "sono", "hai", "puoi", "ancora", "ogni", "tutte", "tutti", "senza",
    "come", "dove", "quando", "perché", "oppure", "è",
};

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The words of a text: runs of letters, where every byte of a multi-byte character counts as a letter.
std::vector<std::string> words_of(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b >= 0x80) {
            word += c;
        } else if (!word.empty()) {
            words.push_back(lower_ascii(std::move(word)));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(lower_ascii(std::move(word)));
    return words;
}

// "%@", "%lld", "%1$@" and {fmt}'s "{}" alike, and a run of them (a date
// written as "{} {}") as one, so a template of the libraries meets the
// catalogue's form of it.
std::string placeholders_joined(std::string_view text) {
    std::string out;
    const auto slot = [&] {
        while (!out.empty() && out.back() == ' ' && out.size() > 1 && out[out.size() - 2] == '\x01') out.pop_back();
        if (out.empty() || out.back() != '\x01') out += '\x01';
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{') {
            const std::size_t close = text.find('}', i);
            if (close != std::string_view::npos) {
                slot();
                i = close;
                continue;
            }
        }
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] != '%') {
            std::size_t end = i + 1;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '$'))
                ++end;
            while (end < text.size() && text[end] == 'l') ++end;
            if (end < text.size() && (text[end] == '@' || text[end] == 'd' || text[end] == 's')) {
                slot();
                i = end;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct Catalogue {
    std::set<std::string> sources, templates;

    explicit Catalogue(std::set<std::string> texts) : sources(std::move(texts)) {
        for (const std::string& source : sources) templates.insert(placeholders_joined(source));
    }

    // The text; the text a caller joins a detail to (“Download non riuscito: ” + reason, name + “: non
    // disponibile”); or a piece a caller joins into a catalogue text (“Caselle @dominio su ” + name).
    bool covers(std::string_view text) const {
        for (std::string_view form : {text, trimmed_joints(text)})
            if (sources.contains(std::string(form)) || templates.contains(placeholders_joined(form))) return true;
        return std::ranges::any_of(sources, [&](const std::string& source) {
            return source.size() > text.size() && (source.starts_with(text) || source.ends_with(text));
        });
    }

    static std::string_view trimmed_joints(std::string_view text) {
        while (!text.empty() && (text.back() == ' ' || text.back() == ':')) text.remove_suffix(1);
        while (!text.empty() && (text.front() == ' ' || text.front() == ':')) text.remove_prefix(1);
        return text;
    }
};

// Wording rather than a name, a key or an element id: more than one word, or one capitalised word.
bool is_wording(std::string_view text, const std::vector<std::string>& words) {
    if (words.size() > 1) return text.find(' ') != std::string_view::npos;
    return words.size() == 1 && !text.empty() && text.front() >= 'A' && text.front() <= 'Z';
}

bool looks_italian(std::string_view text, const std::set<std::string>& vocabulary) {
    const std::vector<std::string> words = words_of(text);
    if (!is_wording(text, words)) return false;
    for (const std::string& word : words)
        if (kItalianWords.contains(word) || vocabulary.contains(word)) return true;
    return false;
}

// The words of the Italian source texts that no English translation uses.
std::set<std::string> italian_vocabulary() {
    std::set<std::string> italian, english;
    for (const EmbeddedFile& file : embedded_catalog_files()) {
        if (file.path != "locales/it.json" && file.path != "locales/en.json") continue;
        const Json catalog = Json::parse(file.bytes);
        for (const auto& [key, value] : catalog.items()) {
            const std::string& text = file.path == "locales/it.json" ? key : value.get_ref<const std::string&>();
            for (std::string& word : words_of(text)) (file.path == "locales/it.json" ? italian : english).insert(word);
        }
    }
    std::set<std::string> only_italian;
    for (const std::string& word : italian)
        if (word.size() > 2 && !english.contains(word)) only_italian.insert(word);
    return only_italian;
}

// The words of the English catalogue's texts.
std::set<std::string> english_vocabulary() {
    std::set<std::string> english;
    for (const EmbeddedFile& file : embedded_catalog_files()) {
        if (file.path != "locales/en.json") continue;
        const Json catalog = Json::parse(file.bytes);
        for (const auto& [key, value] : catalog.items())
            for (std::string& word : words_of(value.get_ref<const std::string&>())) english.insert(std::move(word));
    }
    return english;
}

// Most of the words (two letters or more) are words no English text of the
// program uses: wording in another language, though the Italian word lists
// may not know it.
bool mostly_unknown_to_english(const std::vector<std::string>& words, const std::set<std::string>& english) {
    std::size_t counted = 0, unknown = 0;
    for (const std::string& word : words) {
        if (word.size() < 2) continue;
        ++counted;
        if (!english.contains(word)) ++unknown;
    }
    return 2 * unknown > counted;
}

TEST(ItalianLiterals, EveryItalianTextOfTheLibrariesIsACatalogueEntry) {
    const Catalogue catalogue(italian_source_texts());
    const std::set<std::string> vocabulary = italian_vocabulary();
    const std::string root = QUILLERY_SOURCE_ROOT;
    std::size_t read = 0;
    std::string report;
    for (const char* library : {"mail-core", "mail-sync", "mail-ai", "ui-framework", "mail-desktop"}) {
        for (const SourceFile& file : read_source_tree(root + "/" + library + "/src")) {
            const std::string path = file.path.substr(root.size() + 1);
            if (holds_no_interface_texts(path)) continue;
            for (const SourceText& literal : string_literals(file)) {
                ++read;
                if (!looks_italian(literal.text, vocabulary) || stays_untranslated(literal.text)) continue;
                if (!catalogue.covers(literal.text))
                    report += "\n  " + path + ":" + std::to_string(literal.line) + "  \"" + literal.text + "\"";
            }
        }
    }
    // A scan that lost its way would pass by reading nothing.
    EXPECT_GT(read, 5000u);
    EXPECT_TRUE(report.empty()) << "Italian texts without a catalogue entry:" << report;
}

// The calls that build an error value: their texts travel up to the window.
const std::set<std::string> kErrorBuilders{"fail", "Error", "unexpected"};

// Errors the libraries and the program build are carried up to the window,
// where the translator of carried errors looks up each of their pieces; an
// Italian text that a catalogue lacks stays Italian in that language. A text
// made only of words the Italian word lists do not know ("Operazione
// annullata") counts as Italian when most of its words are no English text's.
TEST(ItalianLiterals, EveryItalianErrorTextIsInAllNineCatalogues) {
    const std::set<std::string> vocabulary = italian_vocabulary();
    const std::set<std::string> english = english_vocabulary();
    std::vector<std::pair<std::string, Catalogue>> catalogues;
    for (const EmbeddedFile& file : embedded_catalog_files()) {
        std::set<std::string> keys;
        const Json catalog = Json::parse(file.bytes);
        for (const auto& [key, value] : catalog.items()) keys.insert(key);
        catalogues.emplace_back(file.path, Catalogue(std::move(keys)));
    }
    ASSERT_EQ(catalogues.size(), 9u);
    const std::string root = QUILLERY_SOURCE_ROOT;
    std::set<std::string> checked;
    std::string report;
    for (const char* library : {"mail-core", "mail-sync", "mail-ai", "mail-desktop"}) {
        for (const SourceText& literal : literals_within_calls_to(read_source_tree(root + "/" + library + "/src"), kErrorBuilders)) {
            const std::string path = literal.path.substr(root.size() + 1);
            const std::vector<std::string> words = words_of(literal.text);
            if (holds_no_interface_texts(path) || stays_untranslated(literal.text) || !is_wording(literal.text, words))
                continue;
            if (!looks_italian(literal.text, vocabulary) && !mostly_unknown_to_english(words, english)) continue;
            checked.insert(literal.text);
            for (const auto& [name, catalogue] : catalogues)
                if (!catalogue.covers(literal.text))
                    report += "\n  " + name + ": " + path + ":" + std::to_string(literal.line) + "  \"" + literal.text + "\"";
        }
    }
    // A scan that lost its way would pass by finding nothing.
    EXPECT_TRUE(checked.contains("Operazione annullata"));
    EXPECT_GT(checked.size(), 50u);
    EXPECT_TRUE(report.empty()) << "Italian error texts a catalogue lacks:" << report;
}

// Calls that put the text they are handed on the screen as it is.
const std::set<std::string> kScreenSinks{"show_toast", "toast",        "text",        "q",          "fromUtf8",
                                         "fromStdString", "QStringLiteral", "with_label", "set_placeholder",
                                         "tooltip_for",   "status_badge",   "empty_state", "page_header",
                                         "error_notice",  "sheet_title"};

TEST(ItalianLiterals, NoItalianTextOfTheProgramReachesTheScreenPastTheTranslator) {
    const std::set<std::string> vocabulary = italian_vocabulary();
    const std::vector<SourceFile> files = read_source_tree(std::string(QUILLERY_SOURCE_ROOT) + "/mail-desktop/src");
    std::string report;
    for (const SourceText& literal : literals_handed_to(files, kScreenSinks)) {
        const std::string path = literal.path.substr(std::string(QUILLERY_SOURCE_ROOT).size() + 1);
        if (holds_no_interface_texts(path) || !looks_italian(literal.text, vocabulary) ||
            stays_untranslated(literal.text))
            continue;
        report += "\n  " + path + ":" + std::to_string(literal.line) + "  \"" + literal.text + "\"";
    }
    EXPECT_TRUE(report.empty()) << "Italian texts shown without the translator:" << report;
}

TEST(ItalianLiterals, TellsWordingFromNamesAndKeys) {
    const std::set<std::string> vocabulary{"annulla", "casella"};
    struct Case {
        const char* text;
        bool italian;
    };
    const std::vector<Case> cases{
        {"Annulla", true},           {"Nessun messaggio", true},   {"Il server non risponde", true},
        {"casella", false},          {"confirm-cancel", false},    {"SELECT id FROM message", false},
        {"Open the inbox", false},   {"Cartella: %@", false},      {"La casella è piena", true},
    };
    for (const Case& c : cases) EXPECT_EQ(looks_italian(c.text, vocabulary), c.italian) << c.text;

    const std::set<std::string> english{"the", "server", "refused", "login", "a", "string", "in", "imap", "response"};
    const std::vector<Case> foreign{
        {"Operazione annullata", true},     {"IMAP server refused the login", false}, {"a string", false},
        {"Risposta IMAP vuota", true},      {"unterminated string in IMAP response", false},
    };
    for (const Case& c : foreign) EXPECT_EQ(mostly_unknown_to_english(words_of(c.text), english), c.italian) << c.text;
}

TEST(ItalianLiterals, CountsTemplatesAndJoinedPiecesAsCovered) {
    const Catalogue catalogue({"Scade il %@", "Scaduto da %lld giorni", "Caselle @dominio su Aruba (IMAP)",
                               "Download non riuscito", "anteprima non disponibile"});
    struct Case {
        const char* text;
        bool covered;
    };
    const std::vector<Case> cases{
        {"Scade il {} {}", true},        {"Scaduto da {} giorni", true},     {"Caselle @dominio su ", true},
        {"Download non riuscito: ", true}, {": anteprima non disponibile", true}, {"Scaduto da {} ore", false},
        {"Download riuscito", false},
    };
    for (const Case& c : cases) EXPECT_EQ(catalogue.covers(c.text), c.covered) << c.text;
}

}  // namespace
}  // namespace quillery::testing
