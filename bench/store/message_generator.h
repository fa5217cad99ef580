// Generated messages for the benchmarks that need a large mail store: the
// same subjects, senders and dates for a given seed and UID, and bodies
// for those that search them.
#pragma once

#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "models/folder.h"
#include "models/message.h"

namespace quillery::bench {

inline const std::vector<std::string>& generated_words() {
    static const std::vector<std::string> words = {"fattura",    "riunione", "progetto", "offerta",
                                                   "consegna",   "contratto", "preventivo", "viaggio",
                                                   "ordine",     "pagamento", "scadenza", "relazione"};
    return words;
}

// Dated `date`; without one, a minute after the previous UID from late 2023.
inline MailMessage generated(const Folder& folder, int uid, std::mt19937& random,
                             std::optional<UtcTime> date = std::nullopt) {
    const auto& words = generated_words();
    MailMessage m;
    m.id = fmt::format("{}|{}", folder.id, uid);
    m.accountId = folder.accountId;
    m.folderId = folder.id;
    m.folderRole = folder.role;
    m.uid = uid;
    m.messageId = fmt::format("<{}@bench.example>", uid);
    m.threadKey = m.id;
    m.subject = fmt::format("{} {} {}", words[random() % words.size()], words[random() % words.size()], uid);
    m.fromName = fmt::format("Mittente {}", random() % 2000);
    m.fromAddress = fmt::format("persona{}@dominio{}.it", random() % 2000, random() % 50);
    m.toList = {make_mail_address(std::nullopt, fmt::format("persona{}@dominio{}.it", random() % 2000, random() % 50))};
    m.date = date ? *date : UtcTime(std::chrono::seconds(1'700'000'000 + uid * 60));
    m.snippet = fmt::format("Testo di anteprima su {} e {}", words[random() % words.size()], words[random() % words.size()]);
    return m;
}

// Words made of Italian syllables, 20,000 of them in a fixed order: the
// vocabulary of the generated bodies, from which each initial letter begins
// more than a thousand words.
inline const std::vector<std::string>& generated_vocabulary() {
    static const std::vector<std::string> words = [] {
        const std::string consonants = "bcdfglmnprstv";
        const std::string vowels = "aeiou";
        std::mt19937 random(7);
        std::vector<std::string> made;
        while (made.size() < 20'000) {
            std::string word;
            for (std::size_t s = 0, syllables = 2 + random() % 3; s < syllables; ++s) {
                word += consonants[random() % consonants.size()];
                word += vowels[random() % vowels.size()];
            }
            made.push_back(std::move(word));
        }
        return made;
    }();
    return words;
}

// A body in Italian as mail holds it: a greeting, three sentences with their
// elisions (l', d', all', un', c'è) and numbers ("n. 843"), a signature, and
// words of the vocabulary, the first ones far more often than the last (the
// rank of a word is log-uniform), as words are in a mailbox. The same for a
// given UID. In the sentences @ stands for a word of the vocabulary, # for a
// number, % for a month, $ for a city and & for a name.
inline std::string generated_body(int uid) {
    static const std::vector<std::string> sentences = {
        "in allegato la fattura n. # relativa all'ordine di %, @ @.",
        "vi scrivo per l'@ di %, come d'accordo con l'ufficio di $.",
        "l'università ha confermato l'@ e la @ per il # %.",
        "c'è un problema con la consegna n. #: potete verificare l'@?",
        "un'altra @ è in arrivo dall'ufficio di $ con la @.",
        "ti ricordo la riunione con & sulla @ del #.",
        "non dimenticare di inviare il preventivo e l'@ entro %.",
        "grazie per l'aiuto con il @, la @ e il @ di $.",
        "ho parlato con & dell'@ e della @: è tutto a posto.",
        "la @ dell'anno scorso non è ancora arrivata a $."};
    static const std::vector<std::string> first = {"Marco", "Giulia", "Luca",  "Laura", "Nicola", "Daniela",
                                                   "Paolo", "Sara",   "Davide", "Elena", "Andrea", "Chiara"};
    static const std::vector<std::string> last = {"D'Angelo", "D'Amico", "Orlando", "De Luca", "Lombardi", "Neri",
                                                  "Esposito", "Bianchi", "Romano", "Colombo", "Ferrari", "Greco",
                                                  "Conti",    "Marino",  "Gallo",   "Costa",   "Longo",    "Ricci"};
    static const std::vector<std::string> months = {"gennaio", "febbraio", "marzo",    "aprile",    "maggio",
                                                    "giugno",  "luglio",   "agosto",   "settembre", "ottobre",
                                                    "novembre", "dicembre"};
    static const std::vector<std::string> cities = {"Milano", "Roma", "Napoli", "Torino", "Bologna", "L'Aquila"};
    const auto& vocabulary = generated_vocabulary();
    std::mt19937 random(static_cast<std::uint32_t>(uid));
    const auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
        return from[random() % from.size()];
    };
    // One statement per draw, so that the draws come in one order.
    const auto name = [&] {
        std::string full = pick(first);
        return full + ' ' + pick(last);
    };
    std::string body = random() % 2 ? "Buongiorno " : "Gentile ";
    body += name() + ",\n";
    for (int s = 0; s < 3; ++s) {
        for (char c : pick(sentences)) {
            switch (c) {
                case '@': {
                    const double at = static_cast<double>(random()) / 4294967296.0;
                    const double rank = std::pow(static_cast<double>(vocabulary.size()), at);
                    body += vocabulary[static_cast<std::size_t>(rank) - 1];
                    break;
                }
                case '#': body += std::to_string(random() % 100'000); break;
                case '%': body += pick(months); break;
                case '$': body += pick(cities); break;
                case '&': body += name(); break;
                default: body += c;
            }
        }
        body += ' ';
    }
    return body + "\nCordiali saluti,\n" + name();
}

}  // namespace quillery::bench
