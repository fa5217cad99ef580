#include "untranslated_texts.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quillery::testing {

namespace {

constexpr std::string_view kTexts[] = {
    // Names, the same in every language.
    "Quillery",
    "Quillery AI",  // the local model as the author of a to-do
    "Ai",           // the AI settings page's name on the command line
    "Tue",          // the weekday of a message's Date header, always in English
    // The languages, each in its own language.
    "Italiano", "English", "Deutsch", "Français", "Español", "Português (Brasil)", "Nederlands", "日本語", "简体中文",
    // The mail services' own names.
    "AOL Mail", "Aruba", "Aruba PEC", "Fastmail", "GMX", "Gmail", "Hostinger", "Libero Mail", "OVHcloud", "Orange",
    "Tiscali Mail", "Virgilio Mail", "WEB.DE", "Yahoo Mail", "iCloud Mail",
    // Matched against what servers and the transport write, never shown.
    "accesso imap fallito",
    "risoluzione server",
    // English texts of the store, carried up untranslated.
    "Non-finite number {}",
    "media type \"{}\" has no subtype",
    "invalid media type \"{}\"",
    "Migration {}",
    "Expected a database record",
    "a boolean",  // what a preferences value should have been
    "a string",
    "a string or null",
    "Database directory has no private DACL",
    "Database directory grants access to other users; choose a private profile directory",
    "Unsupported database directory access rule; choose a private profile directory",
    // Diagnostics on standard error.
    "quillery-ai: ",
    "quillery-ai: {} tokens, {:.1f} tok/s\n",
    "quillery-ai: assistant received ",
    "quillery-ai: assistant received error ",
    // Console errors of the program start, before any window or catalogue.
    "Messaggio demo mancante",
    "cartella demo non disponibile",
    "Impossibile aprire l’archivio Desk",
    // The demo's own sample data.
    "Preventivo nuovo sito e logo",
    "Selezione multipla, firme con logo e nuove lingue.",  // the demo's update notes, which a feed would write
    "Banca Aurora",
    // What the MCP server writes after an agent's name in the stored audit log.
    ": richiesta avviata",
    ": negato o errore",
    // The diagnostics text, read by support in Italian.
    "  {}. {} · IMAP porta {} · SMTP porta {} · {} cartelle · ultima sincronizzazione {}",
    " · errore: ",
};

constexpr std::pair<std::string_view, std::string_view> kSources[] = {
    {"mail-desktop/src/demo/", "the demo's sample mail, tasks and contacts: stored data"},
    {"mail-desktop/src/app/command_line.cpp", "the usage line and console errors, before any window"},
    {"mail-desktop/src/settings/support_diagnostics.cpp", "the diagnostics text, read by support in Italian"},
    {"mail-desktop/src/i18n/dates.cpp", "date names and phrases in nine languages, from their own tables"},
    {"mail-desktop/src/i18n/date_labels.cpp", "date names in nine languages, from their own tables"},
    {"mail-desktop/src/composer/quote_date.cpp", "the quoted reply's date line in nine languages"},
    {"mail-core/src/style/", "words, patterns and prompts that read the user's sent mail"},
    {"mail-core/src/text/quoted_reply.cpp", "patterns that find the quoted part of a mail"},
    {"mail-core/src/access/", "words that find sign-in codes and links in a mail"},
    {"mail-core/src/store/label_catalogue.cpp", "common words left out when labels are matched"},
    {"mail-ai/src/prompt/", "instructions for the local model"},
    {"mail-ai/src/compose/compose_intent.cpp", "words that tell what a mail asks for"},
    {"mail-sync/src/imap/imap_folders.cpp", "folder names that servers use"},
};

}  // namespace

bool stays_untranslated(std::string_view text) { return std::ranges::find(kTexts, text) != std::end(kTexts); }

bool holds_no_interface_texts(std::string_view path) {
    return std::ranges::any_of(kSources, [&](const auto& source) { return path.starts_with(source.first); });
}

}  // namespace quillery::testing
