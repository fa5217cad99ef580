/*
 * Turns the palette's text and mode into an ordered list of entries. palette_results trims the
 * text, then returns settings rows, the default destinations for empty text, or the combined mail
 * results. Fixed Italian texts are translated before they are folded and compared, so a query is
 * matched against the words in the user's language. Message searches go through the cache in
 * PaletteState, the one piece of state written here, while page details come from a static table
 * indexed by SettingsPage.
 */
#include "palette/palette_search.h"

#include "core/unicode.h"
#include "i18n/translator.h"
#include "palette/palette_state.h"
#include "shell/shell.h"
#include "theme/theme.h"

namespace quillery {

namespace {

constexpr std::size_t kMessageLimit = 7;

// The title, description and keywords are Italian source texts, translated where they are matched
// or drawn; the icon is a name and is not translated.
struct PageInfo {
    const char* title;
    const char* icon;
    const char* description;
    std::vector<const char*> keywords;
};

// The position in the table is the key, so the rows must follow the order of SettingsPage. A row
// too many fails to compile, but a missing one compiles and leaves null pointers in the last slot.
// The table is built on the first call and lives until the program ends, which keeps the
// references, pointers and spans taken from it valid.
const std::array<PageInfo, kSettingsPageCount>& page_table() {
    // Beside the keywords of the product's first platform ("barra dei menu", "dock", "apple
    // intelligence") stand this platform's words (tray, taskbar): matching is cheap, and a
    // user who types either finds the page.
    static const std::array<PageInfo, kSettingsPageCount> table{{
        {"Generale", "gearshape", "Avvio, sincronizzazione e scorciatoie da tastiera.",
         {"avvio", "login", "sincronizza", "minuti", "scorciatoie", "tastiera", "schermata iniziale", "lingua",
          "barra dei menu", "area di notifica", "tray"}},
        {"Aspetto", "paintpalette", "Tema chiaro o scuro e colore principale dell'app.",
         {"tema", "scuro", "chiaro", "colore", "accento", "dark"}},
        {"Notifiche", "bell", "Quando e come avvisarti dell'arrivo di nuova posta.",
         {"avvisi", "suono", "dock", "barra delle applicazioni", "taskbar", "badge", "non lette", "codice", "otp",
          "magic link"}},
        {"Caselle", "tray.2", "Le caselle collegate. Le password restano nell'archivio protetto del sistema.",
         {"account", "email", "password", "aruba", "gmail", "hostinger", "pec", "imap"}},
        {"Firme", "signature", "La firma di ogni casella, con l'anteprima di come la vedono i destinatari.",
         {"firma", "html", "logo"}},
        {"Lettura", "envelope.open", "Come si aprono i messaggi e cosa mostra l'elenco.",
         {"immagini", "letto", "zoom", "anteprima", "elenco", "icone", "da rispondere"}},
        {"Scrittura", "square.and.pencil", "Casella predefinita, citazioni e controlli prima dell'invio.",
         {"invio", "allegato", "oggetto", "citazione", "risposta", "stile"}},
        {"Etichette", "tag",
         "Dividi la posta per argomento. L'AI locale o Claude e ChatGPT possono catalogarla per te.",
         {"etichetta", "categoria", "cataloga", "classifica", "tag", "mcp", "ai locale"}},
        {"AI locale", "sparkle", "Riassunti, bozze e to-do con l'AI locale. I testi non lasciano il computer.",
         {"apple intelligence", "intelligenza artificiale", "riassunto", "bozza", "to-do", "stile", "lingua", "istruzioni", "creatività"}},
        {"Claude e ChatGPT", "point.3.connected.trianglepath.dotted",
         "Usa la tua posta da Claude o ChatGPT. Le email non partono mai senza di te.",
         {"mcp", "claude", "chatgpt", "agenti", "server", "codex", "registro"}},
        {"Aggiornamenti", "arrow.down.circle", "Versione installata e nuove versioni di Quillery.",
         {"versione", "beta", "scarica"}},
        {"Supporto", "questionmark.bubble", "Assistenza Quillery e informazioni per la diagnosi.",
         {"aiuto", "assistenza", "contatti", "diagnosi", "archivio", "cache"}},
    }};
    return table;
}

// There is no range check: the page's value must be below kSettingsPageCount.
const PageInfo& page_info(SettingsPage page) { return page_table()[static_cast<std::size_t>(page)]; }

// Only the source is translated and folded here; the query must arrive folded. An empty query is
// found in every source, so callers deal with it first.
bool contains_folded(std::string_view source, const std::string& folded_query) {
    return search_fold(tr(source)).find(folded_query) != std::string::npos;
}

// Options are added before pages, which keeps the rows of one caption ("Opzioni", then "Sezioni")
// next to each other.
std::vector<PaletteEntry> settings_rows(const std::string& query) {
    std::vector<PaletteEntry> rows;
    if (query.empty()) {
        // With no text, just the pages are listed, in enum order; a null option marks the row as
        // the page itself.
        for (std::size_t i = 0; i < kSettingsPageCount; ++i) rows.emplace_back(SettingResult{nullptr, static_cast<SettingsPage>(i)});
        return rows;
    }
    const std::string folded = search_fold(query);
    for (const SettingsOption& option : settings_options())
        if (settings_option_matches(option, folded)) rows.emplace_back(SettingResult{option.label, option.page});
    // settings_page_matches trims and folds by itself, so it gets the plain query, unlike
    // settings_option_matches above.
    for (std::size_t i = 0; i < kSettingsPageCount; ++i)
        if (settings_page_matches(static_cast<SettingsPage>(i), query))
            rows.emplace_back(SettingResult{nullptr, static_cast<SettingsPage>(i)});
    return rows;
}

// The returned reference points into palette.message_cache and is good only until the next search
// replaces the cache.
const std::vector<MailMessage>& found_messages(PaletteState& palette, const Shell& shell, const std::string& query) {
    std::optional<PaletteMessageCache>& cache = palette.message_cache;
    // Both the text and the revision must be equal. A result for "rossi" at revision 4 is reused
    // for "rossi" at 4, but "ross", or revision 5, searches again.
    if (!cache || cache->query != query || cache->revision != shell.snapshot_revision()) {
        auto found = shell.archive().find_messages(query, std::nullopt, kMessageLimit);
        // A failed search lists no messages and is not retried for the same text and revision.
        cache = PaletteMessageCache{query, shell.snapshot_revision(), found ? std::move(*found) : std::vector<MailMessage>()};
    }
    return cache->messages;
}

}  // namespace

const char* palette_group_caption(const PaletteEntry& entry) {
    // The case numbers are positions in the PaletteEntry variant: 0 messages, 1 show-all, 5
    // settings. Reordering the alternatives means renumbering here, or captions go wrong and
    // std::get throws for a kind that has moved to 5. Sections, the new-message row and labels
    // share the default.
    switch (entry.index()) {
        case 0:
        case 1: return "Messaggi";
        case 5: return std::get<SettingResult>(entry).option ? "Opzioni" : "Sezioni";
        default: return "Vai a";
    }
}

// Serves both as the list for empty text and as the destinations that palette_results filters, so
// the order here is the order on screen in both cases. Each call builds a new vector, which lets
// the caller add to it and move entries out.
std::vector<PaletteEntry> default_palette_entries() {
    return {
        NewMessage{},
        SectionEntry{Section::home(), "Home", "house", "cmd-0"},
        SectionEntry{Section::inbox(), "In arrivo", "tray", "cmd-1"},
        SectionEntry{Section::mailbox(MailboxScope::awaiting_reply()), "Da rispondere", "arrowshape.turn.up.left", "cmd-2"},
        SectionEntry{Section::mailbox(MailboxScope::unified(FolderRole::sent)), "Inviata", "paperplane", "cmd-3"},
        SectionEntry{Section::tasks(), "To-do", "checklist", "cmd-4"},
        SectionEntry{Section::mailbox(MailboxScope::flagged()), "Contrassegnati", "flag", nullptr},
        SectionEntry{Section::of(Section::Kind::Style), "Stile di scrittura", "text.quote", nullptr},
        SectionEntry{Section::of(Section::Kind::Agents), "Agenti", "point.3.connected.trianglepath.dotted", nullptr},
        SectionEntry{Section::settings(SettingsPage::General), "Impostazioni", "gearshape", "cmd-,"},
    };
}

const char* settings_page_title(SettingsPage page) { return page_info(page).title; }
const char* settings_page_icon(SettingsPage page) { return page_info(page).icon; }
const char* settings_page_description(SettingsPage page) { return page_info(page).description; }
std::span<const char* const> settings_page_keywords(SettingsPage page) { return page_info(page).keywords; }

bool settings_page_matches(SettingsPage page, std::string_view text) {
    // Blank text, such as two spaces, trims to nothing and matches every page.
    const std::string folded = search_fold(unicode::trim(text));
    if (folded.empty()) return true;
    const PageInfo& info = page_info(page);
    if (contains_folded(info.title, folded) || contains_folded(info.description, folded)) return true;
    // Keywords find a page by words its title and description lack: "otp" leads to "Notifiche".
    for (const char* keyword : info.keywords)
        if (contains_folded(keyword, folded)) return true;
    return false;
}

bool palette_entry_matches(std::string_view folded_query, const PaletteEntry& entry) {
    const char* source = nullptr;
    // NewMessage carries no label, so its text is repeated here. It must stay the same as the one
    // fill_entry draws, or the row would be found by words it does not show.
    if (std::holds_alternative<NewMessage>(entry)) source = "Nuovo messaggio";
    else if (const auto* section = std::get_if<SectionEntry>(&entry)) source = section->label;
    return source != nullptr && search_fold(tr(source)).find(folded_query) != std::string::npos;
}

std::string palette_query(const TextInputHandle& palette_input) { return std::string(unicode::trim(palette_input->text())); }

std::vector<PaletteEntry> palette_results(PaletteState& palette, const Shell& shell, const TextInputHandle& palette_input) {
    const std::string query = palette_query(palette_input);
    if (palette.settings_mode) return settings_rows(query);
    // Returning here keeps empty text from reaching the message search.
    if (query.empty()) return default_palette_entries();
    std::vector<PaletteEntry> rows;
    // Each row holds a copy of its message, so the list stays valid after the cache is replaced.
    for (const MailMessage& message : found_messages(palette, shell, query)) rows.emplace_back(MessageResult{message});
    // Added even when no message was found, so non-empty text in mail mode yields at least one
    // row.
    rows.emplace_back(ShowAllResults{query});
    const std::string folded = search_fold(query);
    std::vector<PaletteEntry> destinations = default_palette_entries();
    // Found while the sidebar shows its row: a kept Sent copy is listed nowhere else.
    if (shell.outbox_page_rows() > 0)
        destinations.emplace_back(SectionEntry{Section::of(Section::Kind::Outbox), "In uscita", "tray.and.arrow.up", nullptr});
    // The match reads the entry before it is moved out of the local list. In the Italian texts
    // "arrivo" keeps "In arrivo", while "arrivo in" does not, since the words must follow each
    // other as typed.
    for (PaletteEntry& entry : destinations)
        if (palette_entry_matches(folded, entry)) rows.push_back(std::move(entry));
    const qui::Hsla muted = current_theme().text_muted;
    // Label names are data, not source texts, so they are folded without being translated. Every
    // matching label is listed; there is no limit as there is for messages.
    for (const MailLabel& label : shell.snapshot().labels)
        if (search_fold(label.name).find(folded) != std::string::npos)
            rows.emplace_back(LabelResult{label.id, label.name, parse_hex_color(label.colorHex, muted)});
    return rows;
}

}  // namespace quillery
