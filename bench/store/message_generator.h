// Generated messages for the benchmarks that need a large mail store: the
// same subjects, senders and dates for a given seed and UID.
#pragma once

#include <chrono>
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

}  // namespace quillery::bench
