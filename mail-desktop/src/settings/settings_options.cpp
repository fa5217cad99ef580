/*
 * Lists the options of every settings page for the search and tests whether one of them answers a
 * query. A fixed table of Italian source texts is turned once into the public list, which callers
 * receive as a span and check entry by entry. The query must already be folded with search_fold,
 * since only the option's side is folded here. Translation happens during the test and not in the
 * list, so matching follows the language in use at that moment. Both lists are static and stay
 * valid until the program ends.
 */
#include "settings/settings_options.h"

#include "shell/snapshot_data.h"
#include "i18n/translator.h"

#include <string>
#include <vector>

namespace quillery {

namespace {

struct OptionRow {
    SettingsPage page;
    const char* label;
    std::vector<const char*> keywords;
};

using P = SettingsPage;

// What each page draws, in its order. A row that a page shows only in some
// states is listed all the same ("Invia da" and the notification switch of
// each mailbox need two mailboxes); the keywords are the page's own search
// words, given to the rows they are about.
const std::vector<OptionRow>& option_rows() {
    // Built on the first call and kept. A label must be the same source text that its page passes
    // to the translator, or the search would show and match other words than the page does. Labels
    // are not unique: "Stile di scrittura" belongs to both Composing and Ai, so an option is
    // identified by page and label together.
    static const std::vector<OptionRow> rows{
        {P::General, "Lingua dell'app", {"lingua"}},
        {P::General, "Apri Quillery all'accesso", {"avvio", "avvio automatico", "login"}},
        {P::General, "All'apertura mostra", {"schermata iniziale"}},
        {P::General, "Controlla nuova posta", {"sincronizza", "minuti"}},
        {P::General, "Sincronizza adesso", {"sincronizza"}},
        {P::General, "Scorciatoie da tastiera", {"scorciatoie", "tastiera"}},
        {P::Appearance, "Tema", {"tema", "scuro", "chiaro", "dark"}},
        {P::Appearance, "Colore principale", {"colore", "accento"}},
        {P::Appearance, "Anteprima", {}},
        {P::Notifications, "Avvisami quando arriva un messaggio", {"avvisi"}},
        {P::Notifications, "Suono", {"suono"}},
        {P::Notifications, "Mostra mittente e oggetto", {}},
        {P::Notifications, "Notifica di prova", {}},
        {P::Notifications, "Mostra codici di verifica e link di accesso", {"codice", "otp", "magic link"}},
        {P::Notifications, "Caselle", {}},
        {P::Reading, "Segna come letto", {"letto"}},
        {P::Reading, "Immagini da internet", {"immagini"}},
        {P::Reading, "Dimensione del testo", {"zoom"}},
        {P::Reading, "Righe di anteprima", {"anteprima", "elenco"}},
        {P::Reading, "Icone dei mittenti", {"icone"}},
        {P::Reading, "Considera le email degli ultimi", {"da rispondere"}},
        {P::Composing, "Invia da", {}},
        {P::Composing, "Cita il messaggio originale nelle risposte", {"citazione", "risposta"}},
        {P::Composing, "Avvisa se manca l'allegato", {"allegato"}},
        {P::Composing, "Avvisa se manca l'oggetto", {"oggetto"}},
        {P::Composing, "Annulla invio", {"invio"}},
        {P::Composing, "Firme", {"firma"}},
        {P::Composing, "Stile di scrittura", {"stile"}},
        {P::Labels, "Le tue etichette", {"etichetta", "tag"}},
        {P::Labels, "Cataloga adesso", {"cataloga"}},
        {P::Labels, "Cataloga la posta nuova", {"categoria", "classifica"}},
        {P::Labels, "Etichette messe dall'AI locale", {"ai locale"}},
        {P::Labels, "Accesso degli agenti", {"mcp"}},
        {P::Labels, "Gestire le etichette", {}},
        {P::Ai, "AI locale", {}},
        {P::Ai, "Usa le funzioni AI", {"intelligenza artificiale"}},
        {P::Ai, "Modello", {}},
        {P::Ai, "Riassunti", {"riassunto"}},
        {P::Ai, "Bozze e riscrittura", {"bozza"}},
        {P::Ai, "Domande sulla posta", {}},
        {P::Ai, "To-do automatici", {"to-do"}},
        {P::Ai, "Imita il mio stile", {}},
        {P::Ai, "Lunghezza dei testi", {}},
        {P::Ai, "Lingua delle risposte", {"lingua"}},
        {P::Ai, "Creatività", {"creatività"}},
        {P::Ai, "Istruzioni personali", {"istruzioni"}},
        {P::Ai, "Stile di scrittura", {"stile"}},
        {P::Assistants, "App collegate", {"claude", "chatgpt", "codex"}},
        {P::Assistants, "Leggere la posta", {}},
        {P::Assistants, "Preparare bozze", {}},
        {P::Assistants, "Gestire i to-do", {}},
        {P::Assistants, "Gestire le etichette", {}},
        {P::Assistants, "Registro accessi", {"registro"}},
        {P::Updates, "Controlla automaticamente", {}},
        {P::Updates, "Canale", {"beta"}},
        {P::Updates, "Ultimo controllo", {}},
        {P::Support, "Contatti", {"contatti", "assistenza"}},
        {P::Support, "Informazioni per la diagnosi", {"diagnosi"}},
        {P::Support, "Archivio della posta", {"archivio"}},
        {P::Support, "Icone dei siti", {"cache"}},
    };
    return rows;
}

bool contains_folded(const char* source, std::string_view folded_query) {
    // Finds the query anywhere in the text, not just at the start of a word: in Italian, "gin"
    // finds "immagini". An empty query is found in every text, so it matches every option.
    return search_fold(tr(source)).find(folded_query) != std::string::npos;
}

}  // namespace

std::span<const SettingsOption> settings_options() {
    // The lambda runs once, on the first call, and keeps the table's order. The label pointers it
    // takes over refer to string literals, so they don't depend on the life of a row.
    static const std::vector<SettingsOption> options = [] {
        std::vector<SettingsOption> made;
        for (const OptionRow& row : option_rows()) made.push_back({row.page, row.label, row.keywords});
        return made;
    }();
    return options;
}

bool settings_option_matches(const SettingsOption& option, std::string_view folded_query) {
    // The label is tried first, then the keywords, and one hit is enough. The whole query has to
    // be inside a single text: "tema scuro" doesn't match the theme row, although "tema" and
    // "scuro" each do.
    if (contains_folded(option.label, folded_query)) return true;
    // Keywords are translated too, so they work in the app's language. An option without any, such
    // as "Anteprima", can be found by its label alone.
    for (const char* keyword : option.keywords)
        if (contains_folded(keyword, folded_query)) return true;
    return false;
}

}  // namespace quillery
