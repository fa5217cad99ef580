/*
 * Checks how texts are looked up in the installed catalogue, how carried errors are translated,
 * and how locale names become language codes. The fixture's tests share one installed catalogue
 * and one missing-text observer, both global: what was installed last decides what `tr`, `tr_args`
 * and `tr_error` return. Tests that set an observer clear it themselves, as the fixture resets
 * only the catalogue. The remaining tests need nothing installed; they parse the embedded files or
 * call plain functions.
 */
#include "i18n/translator.h"

#include "assets/embedded_file.h"
#include "core/json.h"
#include "i18n/carried_errors.h"
#include "i18n/language.h"

#include <gtest/gtest.h>

#include <set>

namespace quillery {
namespace {

class Translator : public ::testing::Test {
protected:
    // The catalogue outlives a test, so an empty one is put back; the checks of the fallback rely
    // on starting without translations.
    void TearDown() override { install_catalog({}); }
};

TEST_F(Translator, FallsBackToTheSourceTextWithoutACatalogue) {
    EXPECT_EQ(tr("Nascondi"), "Nascondi");
    EXPECT_EQ(tr_args("%lld min", {5}), "5 min");
}

TEST_F(Translator, InstalledCatalogueTranslatesAndReportsItsCode) {
    install_catalog(load_catalog("de"));
    EXPECT_EQ(current_language(), "de");
    EXPECT_EQ(tr("Copia"), "Kopieren");
    EXPECT_EQ(tr("Testo senza traduzione"), "Testo senza traduzione");
    EXPECT_EQ(tr_args("Il giorno %@ %@ ha scritto:", {"5 mar", "Anna"}), "Am 5 mar schrieb Anna:");
}

TEST_F(Translator, ItalianCatalogueNumbersSequentialPlaceholders) {
    install_catalog(load_catalog("it-IT"));
    EXPECT_EQ(current_language(), "it-IT");
    EXPECT_EQ(tr_args("Leggo %lld di %lld: %@", {3, 10, "Posta"}), "Leggo 3 di 10: Posta");
}

// Codes are matched exactly, case and region included: "EN" and "en-US" get the Italian texts,
// though the catalogue keeps the code that was asked for. A locale name has to be mapped to a
// supported code before loading.
TEST_F(Translator, UnknownCodesSelectTheItalianCatalogue) {
    for (const char* code : {"", "EN", "en-US", "pt", "it"}) {
        const TranslationCatalog catalog = load_catalog(code);
        EXPECT_EQ(catalog.language, code);
        EXPECT_EQ(catalog.entries.at("Copia"), "Copia") << code;
    }
    EXPECT_EQ(load_catalog("pt-BR").entries.at("Copia"), "Copiar");
}

// The lambda holds a reference to `heard`, so it is removed before the test ends. "Copia" is
// translated, the empty text is passed over and "Dopo" comes after the removal, which leaves two;
// `tr_args` reports its template, not "Assente x".
TEST_F(Translator, TellsTheObserverTheTextsTheInstalledCatalogueLacks) {
    std::vector<std::string> heard;
    observe_missing_texts([&](std::string_view text) { heard.emplace_back(text); });
    install_catalog(load_catalog("de"));
    tr("Copia");
    tr("");
    tr("Testo senza traduzione");
    tr_args("Assente %@", {"x"});
    observe_missing_texts({});
    tr("Dopo");
    EXPECT_EQ(heard, (std::vector<std::string>{"Testo senza traduzione", "Assente %@"}));
}

// Messages joined by ": " are looked up one by one and kept when unknown: of "Studio Rossi:
// Accesso IMAP fallito: bad password" only the middle changes. An Error with context gives the
// same result as the joined string, context first.
TEST_F(Translator, CarriedErrorsAreTranslatedMessageByMessage) {
    EXPECT_EQ(tr_error("Il modello locale è già impegnato"), "Il modello locale è già impegnato");
    install_catalog(load_catalog("en"));
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Il modello locale è già impegnato", "The local model is already busy"},
        {"Motore AI non disponibile: backend mancante", "AI engine not available: backend mancante"},
        {"Motore AI non disponibile: Il modello scaricato è incompleto",
         "AI engine not available: The downloaded model is incomplete"},
        {"Download del modello interrotto: riprova per continuare",
         "The model download was interrupted: try again to resume"},
        {"Studio Rossi: Accesso IMAP fallito: bad password", "Studio Rossi: IMAP sign-in failed: bad password"},
        {"connection reset by peer", "connection reset by peer"},
        {"", ""},
    };
    for (const auto& [carried, shown] : cases) EXPECT_EQ(tr_error(carried), shown) << carried;
    EXPECT_EQ(tr_error(Error("Il modello scaricato è incompleto").context("Motore AI non disponibile")),
              "AI engine not available: The downloaded model is incomplete");
}

TEST_F(Translator, CarriedErrorsMadeWithANameOrANumberFillTheCataloguesTemplates) {
    struct CarriedCase {
        const char* language;
        std::string carried, shown;
    };
    // Expected texts taken from the catalogue survive a rewording of it; `at` throws if the key is
    // gone.
    const auto german = [](const char* source) { return load_catalog("de").entries.at(source); };
    // In the first case the slot takes "Cestino", which has a translation of its own and comes out
    // as "Trash".
    const std::vector<CarriedCase> cases{
        {"en", "Cartella Cestino non trovata nella casella: sincronizzare e riprovare",
         "The Trash folder was not found in the mailbox: sync and try again"},
        // The slot takes a nested error, itself translated message by message.
        {"en", "Email inviata; copia in Inviata non confermata: Accesso IMAP fallito: bad password. Non reinviare il messaggio.",
         "Email sent; copy in Sent not confirmed: IMAP sign-in failed: bad password. Do not send the message again."},
        {"en", "Memoria insufficiente per il modello locale: llama.cpp non ha creato il contesto di 4096 token",
         "Not enough memory for the local model: llama.cpp could not create a context of 4096 tokens"},
        // What a slot takes is data: the folder's name stays as it is.
        {"de", "Cartella INBOX: Connessione IMAP fallita: timeout", "Ordner INBOX: " +
                                                                      german("Connessione IMAP fallita") + ": timeout"},
        // A number slot takes only a number.
        {"en", "llama.cpp non ha creato il contesto di molti token", "llama.cpp non ha creato il contesto di molti token"},
        // The slot keeps to its own message: the cause after it stays a cause.
        {"de", "Impossibile eliminare /tmp/m.gguf: Permission denied", "/tmp/m.gguf konnte nicht gelöscht werden: Permission denied"},
        // A whole text of the catalogue beats a template that matches less of it.
        {"de", "Impossibile eliminare la password dall'archivio credenziali: locked",
         german("Impossibile eliminare la password dall'archivio credenziali") + ": locked"},
    };
    std::set<std::string> heard;
    observe_missing_texts([&](std::string_view text) { heard.emplace(text); });
    for (const CarriedCase& c : cases) {
        install_catalog(load_catalog(c.language));
        EXPECT_EQ(tr_error(c.carried), c.shown) << c.language << ": " << c.carried;
    }
    observe_missing_texts({});
    // Names and paths in the slots are not texts the catalogues lack.
    EXPECT_FALSE(heard.contains("INBOX"));
    EXPECT_FALSE(heard.contains("/tmp/m.gguf"));
}

TEST(Catalogues, AllNineCarryTheSameNonEmptyTexts) {
    std::set<std::string> reference;
    std::size_t count = 0;
    for (const EmbeddedFile& file : embedded_catalog_files()) {
        const Json parsed = Json::parse(file.bytes);
        ASSERT_TRUE(parsed.is_object()) << file.path;
        std::set<std::string> keys;
        for (const auto& [key, value] : parsed.items()) {
            ASSERT_TRUE(value.is_string()) << file.path << ": " << key;
            EXPECT_FALSE(value.get<std::string>().empty()) << file.path << ": " << key;
            keys.insert(key);
        }
        // The first catalogue sets the texts the others are compared with, so a key missing there
        // shows up as a failure of the files after it.
        if (reference.empty()) reference = keys;
        EXPECT_EQ(keys, reference) << file.path;
        ++count;
    }
    EXPECT_EQ(count, 9u);
}

// A letter right before or after rules the word out, except a plural s that itself ends the word:
// "Macs" becomes "PCs", "Macsx" stays.
TEST(MacRewrite, ReplacesOnlyTheStandaloneWord) {
    EXPECT_EQ(rewrite_mac("Dati sul Mac"), "Dati sul PC");
    EXPECT_EQ(rewrite_mac("Macs and iMac"), "PCs and iMac");
    EXPECT_EQ(rewrite_mac("Mac."), "PC.");
    EXPECT_EQ(rewrite_mac("Macro e MacBook"), "Macro e MacBook");
    EXPECT_EQ(rewrite_mac("Macsx"), "Macsx");
}

// Case and outer spaces are ignored, so "  ZH_tw " gives "zh-Hans". The language part must match
// whole: "fra" is not "fr" and falls back to English, whereas `load_catalog` falls back to
// Italian.
TEST(Language, MapsLocaleNamesToSupportedCodes) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"it_IT", "it"},     {"it_IT.UTF-8", "it"}, {"pt-PT", "pt-BR"}, {"zh-Hant-TW", "zh-Hans"},
        {"  ZH_tw ", "zh-Hans"}, {"en-US", "en"},   {"ru-RU", "en"},    {"", "en"},
        {"x", "en"},         {"de@euro", "de"},     {"fra", "en"},      {"ja_JP", "ja"},
    };
    for (const auto& [name, code] : cases) EXPECT_EQ(supported_language(name), code) << name;
    EXPECT_EQ(resolve_language("fr"), "fr");
    // Compared with `system_language()` rather than a fixed code, so the outcome does not depend
    // on the machine's locale.
    EXPECT_EQ(resolve_language("system"), system_language());
    EXPECT_EQ(resolve_language(""), system_language());
}

}  // namespace
}  // namespace quillery
