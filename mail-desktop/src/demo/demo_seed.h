// The sample data of demo mode, written into a fresh (in-memory) store:
// three accounts with six folders each, 18 received and 10 sent messages,
// the writing-style profile learnt from the sent ones, nine tasks, four
// labels, and the traces of outside agents (access policy, a pending draft,
// five audit entries); the outbox starts empty. All times are relative to
// the moment of seeding.
#pragma once

#include "core/error.h"
#include "store/mail_archive.h"

#include <string_view>

namespace quillery {

inline constexpr std::string_view kDemoWorkAccountId = "demo-studio";
inline constexpr std::string_view kDemoPersonalAccountId = "demo-gmail";
inline constexpr std::string_view kDemoFamilyAccountId = "demo-icloud";

// The sample new mail of the rich compose demo: no recipients, the subject
// of the first request, and a body with the composer's emphasis marks (a
// greeting, a sentence with one bold word, a two-item list with an italic
// phrase, a price in bold, a link, a close).
inline constexpr std::string_view kDemoRichSubject = "Preventivo nuovo sito e logo";
inline constexpr std::string_view kDemoRichBody =
    "Buongiorno Marco,\n\ngrazie per la richiesta: qui trova la nostra **proposta** per il nuovo sito.\n"
    "- Logo e immagine coordinata, con *tre bozze iniziali*\n"
    "- Sito di cinque pagine, adatto anche a telefono e tablet\n"
    "Prezzo complessivo: **€ 2.400 + IVA**\n"
    "Alcuni lavori recenti sono su https://studiolucciola.it\n"
    "A presto, Chiara";

// Seeds the store; a store that already holds an account is left as it is.
// The first store error stops the seed and is returned (what was saved
// before stays).
Result<void> seed_demo_data(const MailArchive& store);

}  // namespace quillery
