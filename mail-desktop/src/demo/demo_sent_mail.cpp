/*
 * Holds ten fixed outgoing mails, each with a recipient, a subject and a plain-text body, and
 * hands them out as a read-only view. The rows carry no date or account: the seeder files them in
 * the Sent folder of the work account and dates them by position, the first two days back and each
 * next one a day earlier, so the table reads from newest to oldest. Blank lines separate greeting,
 * text, closing and signature, and changing that wording changes what the style analysis has to
 * work with.
 */
#include "demo/demo_mail.h"

#include <array>

namespace quillery::demo {

namespace {

// Short, concrete mails: "tu" and "Ciao" with the regular clients, "Lei" with
// new contacts, signed "Chiara". The style analysis learns from them.
constexpr std::array<SentMail, 10> kSent{{
    {{"Giulia Neri", "giulia@panificioneri.it"}, "Re: Volantino autunno: testi definitivi",
     "Ciao Giulia,\n\nho inserito i testi nuovi: il volantino ora sta tutto su una facciata. Ti mando la bozza in PDF "
     "entro stasera, così domani lo guardi con calma.\n\nA presto,\nChiara"},
    {{"Luca Fontana", "luca@fontanavini.it"}, "Re: Etichette per la nuova annata",
     "Ciao Luca,\n\nperfetto, allora teniamo la carta goffrata. Per le tre etichette mi servono le gradazioni e i "
     "testi del retro entro lunedì.\n\nUn saluto,\nChiara"},
    {{"Tipografia Lampo – Prestampa", "prestampa@tipografialampo.it"}, "Re: Prove colore catalogo",
     "Buongiorno,\n\nle prove colore vanno bene, solo la pagina 12 è un po' scura: potete schiarire il nero del 10%? "
     "Poi per noi si può stampare.\n\nGrazie,\nChiara"},
    {{"Elena Sartori", "elena.sartori@ilpontecultura.it"}, "Re: Incontro per la stagione 2027",
     "Gentile Elena,\n\nla ringrazio per l'invito. Giovedì alle 15 va benissimo, porto alcuni lavori fatti per altri "
     "teatri così ci facciamo un'idea.\n\nCordiali saluti,\nChiara Ferri"},
    {{"Marco Bellandi", "marco@bellandiarredi.it"}, "Re: Foto del negozio",
     "Ciao Marco,\n\nle foto sono arrivate, grazie. Quelle della vetrina sono ottime; per l'interno ne servirebbero "
     "due con più luce. Ci sentiamo settimana prossima.\n\nA presto,\nChiara"},
    {{"Cartoleria Marelli", "ordini@cartemarelli.it"}, "Re: Disponibilità carta Tintoretto",
     "Buongiorno,\n\nallora ordino 100 fogli di Tintoretto Gesso da 250 g e 200 buste A5 avorio. Passo a ritirarli "
     "giovedì.\n\nGrazie,\nChiara"},
    {{"Giulia Neri", "giulia@panificioneri.it"}, "Re: Menù della colazione",
     "Ciao Giulia,\n\nho sistemato i prezzi e aggiunto i cornetti integrali. Se ti va bene lo mando in stampa "
     "domani mattina.\n\nA presto,\nChiara"},
    {{"Luca Fontana", "luca@fontanavini.it"}, "Re: Fattura acconto",
     "Ciao Luca,\n\nti ho mandato la fattura dell'acconto: 450 euro, come d'accordo. Il saldo alla consegna dei "
     "file.\n\nUn saluto,\nChiara"},
    {{"Davide Riva", "davide@rivaedilizia.it"}, "Proposta per il catalogo 2027",
     "Gentile Davide Riva,\n\ncome anticipato al telefono, le invio la proposta per il catalogo 2027: 48 pagine, "
     "nuove foto dei cantieri e una versione sfogliabile per il sito. Il preventivo è di 2.400 euro.\n\n"
     "Resto a disposizione per qualsiasi domanda.\n\nCordiali saluti,\nChiara Ferri"},
    {{"HostingNido – Assistenza", "assistenza@hostingnido.it"}, "Cambio piano hosting",
     "Buongiorno,\n\nvorrei passare dal piano Base al piano Studio per avere più spazio per la posta. Il dominio è "
     "studiolucciola.it. Mi dite come procedere?\n\nGrazie,\nChiara Ferri"},
}};

}  // namespace

// The view refers to a constant array with static storage, so it stays valid for the whole run and
// copies nothing. The array's size is written out: an eleventh row needs a larger number to
// compile, while removing a row without lowering it leaves an empty mail at the end.
std::span<const SentMail> sent_mail() { return kSent; }

}  // namespace quillery::demo
