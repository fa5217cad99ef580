/*
 * Turns the raw text of a failed connection into one translated hint. The text is lower-cased and
 * searched for the words of each family in table order, and a text that fits no family is passed
 * on behind a general message.
 */
#include "accounts/connection_errors.h"

#include "core/unicode.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"

#include <array>
#include <initializer_list>

namespace quillery {

namespace {

struct ErrorFamily {
    std::initializer_list<std::string_view> words;
    const char* message;
};

// The order decides: the first family with a word in the text wins.
const std::array<ErrorFamily, 5>& families() {
    // Words must be in lower case, as they are searched for in a lower-cased text. "lookup timed
    // out" holds words of the first two families and gets the message of the first.
    static const std::array<ErrorFamily, 5> table{{
        {{"risoluzione server", "lookup", "nodename nor servname", "name or service not known", "no such host", "dns",
          "resolve"},
         "Server non trovato: controlla il nome del server e la connessione a internet."},
        {{"timed out", "timeout"}, "Il server non risponde: controlla la connessione a internet, il server e la porta."},
        {{"refused", "unreachable"}, "Connessione rifiutata dal server: controlla il server e la porta."},
        {{"tls", "certificate", "handshake", "ssl"},
         "Connessione sicura non riuscita: controlla il server e la porta (IMAP 993, SMTP 465 o 587)."},
        {{"accesso imap fallito", "authentication", "auth", "credentials", "login", "535", "534"},
         "Nome utente o password non accettati dal server."},
    }};
    return table;
}

// Position of the login family in families(), counted from 0; it has to follow when a family is
// moved or inserted before it.
constexpr std::size_t kLoginFamily = 4;

}  // namespace

std::string classify_connection_error(std::string_view error_text, MailProvider provider) {
    const std::string lower = unicode::to_lower(error_text);
    for (std::size_t index = 0; index < families().size(); ++index) {
        const ErrorFamily& family = families()[index];
        for (std::string_view word : family.words) {
            if (lower.find(word) == std::string::npos) continue;
            std::string message = tr(family.message);
            if (index == kLoginFamily && provider == MailProvider::gmail)
                message += " " + tr("Con Gmail serve una password per le app.");
            return message;
        }
    }
    return tr_args("Connessione non riuscita: %@", {tr_error(error_text)});
}

}  // namespace quillery
