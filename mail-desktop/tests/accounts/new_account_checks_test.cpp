// The checks a new account passes, the port rule, the automatic display name,
// the provider search and the wording of connection errors.
#include "accounts/account_form.h"
#include "accounts/account_saving.h"
#include "accounts/connection_errors.h"
#include "accounts/new_account_checks.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

// Pins the rules that turn the texts of the add form into an Account, and the words the user reads
// when a rule or a connection fails, through plain function calls with no window or server.
// good_texts() passes check_new_account against existing(), so a case there spoils one or two
// texts and the message tells which rule answered. The port parser, the automatic name, the
// provider search and the error classifier each have a test of their own with inputs and expected
// results. Messages are compared in full, so a new wording has to be changed here too.
const std::string kAddressMessage = "Indirizzo email non valido: scrivilo per intero, ad esempio mario.rossi@esempio.it.";
const std::string kImapPort = "Porta IMAP non valida.";
const std::string kSmtpPort = "Porta SMTP non valida: usa 465 (SSL) o 587 (STARTTLS).";
const std::string kDuplicate = "Questa casella è già collegata.";
const std::string kImapServer = "Server IMAP non valido: scrivi solo il nome, ad esempio imap.esempio.it.";
const std::string kSmtpServer = "Server SMTP non valido: scrivi solo il nome, ad esempio smtp.esempio.it.";
const std::string kSenderName = "Il nome mittente contiene caratteri non validi.";

// Fills just the texts a new account cannot do without; the "valid" case shows that these five are
// enough. A rule added to the checks must still accept this set, or the cases below fail for the
// wrong reason.
NewAccountTexts good_texts() {
    NewAccountTexts texts;
    texts.email = "mario@esempio.it";
    texts.imap_host = "imap.esempio.it";
    texts.imap_port = "993";
    texts.smtp_host = "smtp.esempio.it";
    texts.smtp_port = "465";
    return texts;
}

// The stored address has capitals of its own, so the duplicate case passes only if both sides are
// compared without regard to case.
std::vector<Account> existing() {
    Account account;
    account.id = "A1";
    account.email = "Gia@Collegata.it";
    return {account};
}

TEST(NewAccountChecks, FirstFailingRuleDecidesTheMessageAndWhetherServerFieldsOpen) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*change)(NewAccountTexts&);
        std::string message;  // empty: passes
        bool opens_server = false;
    };
    // Two cases with two faults each fix the order of the rules. Port "abc" with address "@"
    // reports the port, because a port that is not a number is refused before the address is
    // looked at. Port "0" with "@x" reports the address, because "0" is a number and is refused
    // only later. The last column is true for port and server messages, whose fields may be
    // hidden, and false for the address, the duplicate and the sender name.
    const std::vector<Case> cases{
        {"valid", [](NewAccountTexts&) {}, ""},
        {"starts with @", [](NewAccountTexts& t) { t.email = "@esempio.it"; }, kAddressMessage},
        {"ends with @", [](NewAccountTexts& t) { t.email = "mario@"; }, kAddressMessage},
        {"domain without dot", [](NewAccountTexts& t) { t.email = "mario@esempio"; }, kAddressMessage},
        {"domain starts with dot", [](NewAccountTexts& t) { t.email = "mario@.esempio.it"; }, kAddressMessage},
        {"ends with dot", [](NewAccountTexts& t) { t.email = "mario@esempio.it."; }, kAddressMessage},
        {"two dots in domain", [](NewAccountTexts& t) { t.email = "mario@esempio..it"; }, kAddressMessage},
        {"second @", [](NewAccountTexts& t) { t.email = "mario@es@empio.it"; }, kAddressMessage},
        {"inner space", [](NewAccountTexts& t) { t.email = "ma rio@esempio.it"; }, kAddressMessage},
        {"tab", [](NewAccountTexts& t) { t.email = "ma\trio@esempio.it"; }, kAddressMessage},
        {"semicolon", [](NewAccountTexts& t) { t.email = "ma;rio@esempio.it"; }, kAddressMessage},
        {"angle", [](NewAccountTexts& t) { t.email = "ma<rio@esempio.it"; }, kAddressMessage},
        {"plus and dots in the local part pass", [](NewAccountTexts& t) { t.email = "ma.rio+x@esempio.it"; }, ""},
        // Two dots pass the syntax rule; the message builder then refuses the address.
        {"two dots in the local part", [](NewAccountTexts& t) { t.email = "ma..rio@esempio.it"; }, kAddressMessage},
        {"duplicate in other ASCII case", [](NewAccountTexts& t) { t.email = "gia@COLLEGATA.it"; }, kDuplicate},
        {"IMAP port letters before the address", [](NewAccountTexts& t) { t.imap_port = "abc"; t.email = "@"; }, kImapPort, true},
        {"IMAP port -1", [](NewAccountTexts& t) { t.imap_port = "-1"; }, kImapPort, true},
        {"IMAP port 70000", [](NewAccountTexts& t) { t.imap_port = "70000"; }, kImapPort, true},
        {"IMAP port empty", [](NewAccountTexts& t) { t.imap_port = ""; }, kImapPort, true},
        {"IMAP port 0 after the address", [](NewAccountTexts& t) { t.imap_port = "0"; t.email = "@x"; }, kAddressMessage},
        {"IMAP port 0", [](NewAccountTexts& t) { t.imap_port = "0"; }, kImapPort, true},
        {"SMTP 587 passes", [](NewAccountTexts& t) { t.smtp_port = "587"; }, ""},
        {"SMTP +465 with a space passes", [](NewAccountTexts& t) { t.smtp_port = "+465 "; }, ""},
        {"SMTP 25", [](NewAccountTexts& t) { t.smtp_port = "25"; }, kSmtpPort, true},
        {"SMTP 2525", [](NewAccountTexts& t) { t.smtp_port = "2525"; }, kSmtpPort, true},
        {"SMTP 0", [](NewAccountTexts& t) { t.smtp_port = "0"; }, kSmtpPort, true},
        {"IMAP host as URL", [](NewAccountTexts& t) { t.imap_host = "imaps://imap.esempio.it"; }, kImapServer, true},
        {"IMAP host with a space", [](NewAccountTexts& t) { t.imap_host = "imap esempio.it"; }, kImapServer, true},
        {"IMAP host with a trailing dot", [](NewAccountTexts& t) { t.imap_host = "imap.esempio.it."; }, kImapServer, true},
        {"SMTP host as URL", [](NewAccountTexts& t) { t.smtp_host = "https://smtp.esempio.it"; }, kSmtpServer, true},
        {"sender name with a tab", [](NewAccountTexts& t) { t.sender_name = "Mario\tRossi"; }, kSenderName},
        {"sender name with a control", [](NewAccountTexts& t) { t.sender_name = "Mario\x7f"; }, kSenderName},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's fault does not reach the next.
        NewAccountTexts texts = good_texts();
        c.change(texts);
        auto checked = check_new_account(texts, MailProvider::gmail, "#4C6FFF", existing());
        if (c.message.empty()) {
            // The message is built only when the expectation fails, so error() is not read from a
            // result that holds an account.
            EXPECT_TRUE(checked) << c.what << ": " << checked.error().message;
        } else {
            // Stops the test here, because a result that passed has no error for the next two
            // lines to read.
            ASSERT_FALSE(checked) << c.what;
            EXPECT_EQ(checked.error().message, c.message) << c.what;
            EXPECT_EQ(checked.error().opens_server_settings, c.opens_server) << c.what;
        }
    }
}

TEST(NewAccountChecks, TheAccountIsBuiltTrimmedWithTheAddressStandingInForBlankNames) {
    NewAccountTexts texts = good_texts();
    texts.email = "  Mario.Rossi@Esempio.IT ";
    // Only spaces, which count as blank after trimming, so the address takes its place.
    texts.sender_name = "   ";
    texts.icon_domain = "  esempio.it ";
    // A server name is trimmed but keeps its capitals, unlike the address.
    texts.imap_host = " Imap.Esempio.it ";
    // Spaces around the number and a leading zero are accepted: " 0993 " gives 993.
    texts.imap_port = " 0993 ";
    auto account = check_new_account(texts, MailProvider::aruba, "#F2994A", {});
    ASSERT_TRUE(account) << account.error().message;
    EXPECT_EQ(account->email, "mario.rossi@esempio.it");
    EXPECT_EQ(account->displayName, "mario.rossi@esempio.it");
    EXPECT_EQ(account->senderName, "mario.rossi@esempio.it");
    EXPECT_EQ(account->username, "mario.rossi@esempio.it");
    EXPECT_EQ(account->imapHost, "Imap.Esempio.it");
    EXPECT_EQ(account->imapPort, 993);
    EXPECT_EQ(account->iconDomain, "esempio.it");
    EXPECT_EQ(account->colorHex, "#F2994A");
    EXPECT_EQ(account->provider, MailProvider::aruba);
    EXPECT_EQ(account->id.size(), 36u);
    // The id may not hold a lower-case hex letter: one written with small a to f fails here even
    // at the right length.
    EXPECT_EQ(account->id.find_first_of("abcdef"), std::string::npos);
    // Only ASCII letters are compared without regard to case.
    Account accented;
    accented.email = "Èlena@esempio.it";
    texts.email = "èlena@esempio.it";
    // È and è therefore count as different letters, so this is not a duplicate. It also shows that
    // a letter outside ASCII is accepted before the @.
    EXPECT_TRUE(check_new_account(texts, MailProvider::aruba, "#F2994A", {accented}));
}

TEST(NewAccountChecks, PortRule) {
    // Outer spaces, one plus sign and leading zeros are allowed, and the rest must be digits: "9
    // 9", "++1" and "1e3" give no value. 65535 is the largest number 16 bits hold, so 65536 gives
    // none, and the twenty nines, too large even for 64 bits, must not wrap round to a valid port.
    // "0" does parse: refusing it is left to check_new_account.
    const std::vector<std::pair<std::string, std::optional<std::uint16_t>>> cases{
        {"0", 0},         {"+993", 993},        {" 465 ", 465},      {"0993", 993}, {"65535", 65535},
        {"65536", {}},    {"", {}},             {"+", {}},           {"-1", {}},    {"9 9", {}},
        {"99999999999999999999", {}},           {"++1", {}},         {"1e3", {}}};
    for (const auto& [text, port] : cases) EXPECT_EQ(parse_port(text), port) << text;
}

TEST(NewAccountChecks, AutomaticDisplayName) {
    const std::vector<std::tuple<std::string, MailProvider, std::string>> cases{
        {"mario.rossi@esempio.it", MailProvider::gmail, "Gmail · Mario.rossi"},
        {"mario", MailProvider::gmail, "Gmail · Mario"},
        {"@esempio.it", MailProvider::gmail, ""},
        {"ßtefan@esempio.de", MailProvider::webde, "WEB.DE · SStefan"},
        {"an", MailProvider::icloud, "iCloud Mail · An"},
    };
    for (const auto& [address, provider, name] : cases) EXPECT_EQ(default_account_name(address, provider), name) << address;
}

TEST(ProviderSearch, MatchesNamesDescriptionsGroupsAndDomains) {
    auto matching = [](std::string query) {
        std::vector<std::string> names;
        // Walks the providers in list order, so the results keep that order whatever the query;
        // the first and last checks below rely on it. A match in the name is not moved to the
        // front here.
        for (MailProvider provider : provider_list_order)
            if (provider_matches_search(query, provider)) names.emplace_back(provider_display_name(provider));
        return names;
    };
    EXPECT_EQ(matching("gmail"), std::vector<std::string>{"Gmail"});
    EXPECT_EQ(matching("gmail.com"), std::vector<std::string>{"Gmail"});
    // Neither name contains "aruba.it", so these two are found by something other than their
    // names.
    EXPECT_EQ(matching("aruba.it"), (std::vector<std::string>{"Aruba", "Aruba PEC"}));
    // A group title as the query finds the members of the group, though their names do not contain
    // it.
    EXPECT_EQ(matching("posta in europa").size(), 6u);
    EXPECT_EQ(matching("altro imap"), std::vector<std::string>{"Altro IMAP"});
    EXPECT_TRUE(matching("nessun risultato possibile").empty());
    // An empty query matches each of the sixteen providers, which is how the unfiltered list comes
    // about. A provider added to the list changes this count.
    EXPECT_EQ(matching("").size(), 16u);
    EXPECT_EQ(matching("").front(), "Gmail");
    EXPECT_EQ(matching("").back(), "Altro IMAP");
}

TEST(ConnectionErrors, ListsAreTriedInOrderAndTheTextIsKeptAsReceived) {
    const std::string not_found = "Server non trovato: controlla il nome del server e la connessione a internet.";
    const std::string silent = "Il server non risponde: controlla la connessione a internet, il server e la porta.";
    const std::string refused = "Connessione rifiutata dal server: controlla il server e la porta.";
    const std::string secure = "Connessione sicura non riuscita: controlla il server e la porta (IMAP 993, SMTP 465 o 587).";
    const std::string login = "Nome utente o password non accettati dal server.";
    // Where a text fits two lists, the earlier one decides: "dns lookup timed out" is a server not
    // found, not a silent one, and "TLS login problem" is about the secure connection, not the
    // password. Case is ignored for matching, as "TIMEOUT" shows, but a text that fits no list is
    // quoted with its capitals, as in "Strano ERRORE". An empty text leaves just the opening
    // words. The reply codes 535 and 534 are enough to mean a refused login, and the app password
    // hint follows for Gmail but not for Yahoo.
    const std::vector<std::tuple<std::string, MailProvider, std::string>> cases{
        {"Risoluzione server IMAP fallita", MailProvider::aruba, not_found},
        {"Accesso IMAP fallito", MailProvider::aruba, login},
        {"Accesso IMAP fallito", MailProvider::gmail, login + " Con Gmail serve una password per le app."},
        {"Verifica TLS IMAP fallita", MailProvider::gmail, secure},
        {"Connessione IMAP fallita", MailProvider::gmail, "Connessione non riuscita: Connessione IMAP fallita"},
        {"SMTP 535 5.7.8 rejected", MailProvider::gmail, login + " Con Gmail serve una password per le app."},
        {"SMTP 534 rejected", MailProvider::yahoo, login},
        {"TIMEOUT", MailProvider::aruba, silent},
        {"TLS login problem", MailProvider::aruba, secure},
        {"dns lookup timed out", MailProvider::aruba, not_found},
        {"", MailProvider::aruba, "Connessione non riuscita: "},
        {"Strano ERRORE", MailProvider::aruba, "Connessione non riuscita: Strano ERRORE"},
    };
    for (const auto& [text, provider, message] : cases) EXPECT_EQ(classify_connection_error(text, provider), message) << text;
}

}  // namespace
}  // namespace quillery
