/*
 * Holds the fixed incoming messages of demo mode as compile-time data and hands them out as a
 * read-only span. Senders and the longer bodies are named constants, declared first because the
 * message table refers to them; shorter texts stand in the table itself. Links, amounts and order
 * numbers often stand both in a plain text and in its HTML twin, and no check keeps the two in
 * step, so an edit has to reach both.
 */
#include "demo/demo_mail.h"

#include <array>

namespace quillery::demo {

namespace {

// Each person is a display name and then an address. Both are string views, so a swap would still
// compile. Someone used as CC needs an address, since an empty one means that there is no CC.
constexpr DemoPerson kMarco{"Marco Bellandi", "marco@bellandiarredi.it"};
constexpr DemoPerson kElena{"Elena Sartori", "elena.sartori@ilpontecultura.it"};
constexpr DemoPerson kPaolo{"Paolo Greco", "paolo.greco@ilpontecultura.it"};
// This display name is also written out in the subject, text and HTML of the shared-document
// notice, which has another sender, so a rename has to reach those strings too.
constexpr DemoPerson kGiulia{"Giulia Neri", "giulia@panificioneri.it"};
// One firm with two mailboxes: this one is only a CC, on the flyer message, and the next one sends
// the payment reminder. The dash in both names is not ASCII, so the source must be read as UTF-8.
constexpr DemoPerson kPrestampa{"Tipografia Lampo – Prestampa", "prestampa@tipografialampo.it"};
constexpr DemoPerson kLampoAmministrazione{"Tipografia Lampo – Amministrazione", "amministrazione@tipografialampo.it"};
constexpr DemoPerson kMarelli{"Cartoleria Marelli", "ordini@cartemarelli.it"};
constexpr DemoPerson kAurora{"Colorificio Aurora", "novita@colorificioaurora.it"};
constexpr DemoPerson kHosting{"HostingNido", "avvisi@hostingnido.it"};
constexpr DemoPerson kTavolozza{"Tavolozza", "accesso@tavolozza.app"};
constexpr DemoPerson kCartella{"Cartella Comune", "notifiche@cartellacomune.it"};
constexpr DemoPerson kPagaSubito{"PagaSubito", "notifiche@pagasubito.it"};
constexpr DemoPerson kLuca{"Luca Fontana", "luca@fontanavini.it"};
constexpr DemoPerson kBanca{"Banca Valdarno", "sicurezza@bancavaldarno.it"};
constexpr DemoPerson kBottega{"Bottega Online", "spedizioni@bottegaonline.it"};
constexpr DemoPerson kDentista{"Studio Dentistico Rinaldi", "segreteria@dentistirinaldi.it"};
constexpr DemoPerson kVolaItalia{"VolaItalia", "checkin@volaitalia.it"};
constexpr DemoPerson kZia{"Zia Carla", "carla.ferri@postafamiglia.it"};
constexpr DemoPerson kSara{"Sara Colombo", "sara.colombo@mailamici.it"};
constexpr DemoPerson kSonora{"Sonora", "ricevute@sonoramusica.it"};

// The raw string keeps quotes and line breaks as written and ends only at a closing parenthesis
// followed by html and a quote, so the markup must not contain that sequence. The doctype follows
// the opening parenthesis directly, or the body would begin with an empty line. The table gives
// this message no plain text, which makes it the one sample with an HTML body alone.
constexpr std::string_view kNewsletterHtml = R"html(<!doctype html>
<html><body style="margin:0;background:#f6f1ea;font-family:Georgia,serif;color:#3b2f2a">
<table width="100%" cellpadding="0" cellspacing="0"><tr><td align="center">
<table width="560" cellpadding="24" style="background:#ffffff">
<tr><td><h1 style="font-size:24px;color:#b5532f">Carte e colori d'autunno</h1>
<p>Ottobre porta in negozio le carte vergate color nocciola, i cartoncini
da 300 grammi in sei tinte calde e gli acquerelli Foglia Secca.</p>
<ul><li>Carta vergata Nocciola, 120 g, risme da 100 fogli</li>
<li>Cartoncino Autunno in sei colori, 300 g</li>
<li>Acquerelli Foglia Secca, 12 colori</li></ul>
<p>Fino al 31 ottobre, sconto del 15%.</p>
<p><a href="https://colorificioaurora.it/autunno" style="color:#b5532f">Scopri le novità</a></p>
</td></tr>
<tr><td style="font-size:11px;color:#8a7b72">Colorificio Aurora, via dei Tintori 18, Prato.
Ricevi questa mail perché sei iscritta alle novità.</td></tr>
</table></td></tr></table></body></html>
)html";

// Unlike the raw strings, these are ordinary adjacent literals that the compiler joins into one,
// so each line break has to be written as an escape. Without the one before the address, the link
// would stick to the colon. This is the plain twin of kMagicLinkHtml.
constexpr std::string_view kMagicLinkText =
    "Ciao Chiara,\n\nper entrare in Tavolozza apri questo link:\n"
    "https://tavolozza.app/auth/magic?token=Fh3TwQ8nJe5ZaB1rUy6GkP0s\n\n"
    "Il link vale 15 minuti e si può usare una sola volta. Se non hai chiesto tu l'accesso, ignora questa mail.\n\n"
    "Il team di Tavolozza";

// The link must match the one in kMagicLinkText to the last character, as both bodies belong to
// one message. The line break inside the link tag only separates two attributes. Like the other
// HTML bodies, this one has no style sheet, script or image, so drawing it needs nothing from the
// network.
constexpr std::string_view kMagicLinkHtml = R"html(<!doctype html>
<html><body style="margin:0;font-family:Helvetica,Arial,sans-serif;background:#f3f4f8">
<div style="max-width:480px;margin:32px auto;background:#fff;border-radius:12px;padding:32px">
<h2 style="margin-top:0;color:#1d2340">Accedi a Tavolozza</h2>
<p>Ciao Chiara, premi il pulsante per entrare nel tuo spazio di lavoro.</p>
<p><a href="https://tavolozza.app/auth/magic?token=Fh3TwQ8nJe5ZaB1rUy6GkP0s"
 style="display:inline-block;background:#5b4cff;color:#fff;padding:12px 22px;border-radius:8px;text-decoration:none">Accedi</a></p>
<p style="color:#666;font-size:13px">Il link vale 15 minuti e si può usare una sola volta.
Se non hai chiesto tu l'accesso, ignora questa mail.</p>
<p style="color:#999;font-size:12px">Tavolozza, le lavagne condivise per chi disegna e crea.</p>
</div></body></html>
)html";

// The document link stands twice here, behind the title and behind the button, and once more in
// the plain text of the table entry; all three have to lead to the same place. The quoted note is
// repeated in that text too.
constexpr std::string_view kSharedDocumentHtml = R"html(<!doctype html>
<html><body style="margin:0;font-family:Arial,sans-serif;background:#eef2f6">
<div style="max-width:520px;margin:24px auto;background:#fff;border:1px solid #d8dee6;border-radius:10px;padding:28px">
<p style="font-size:15px;color:#202833"><b>Giulia Neri</b> ha condiviso con te un documento:</p>
<p style="font-size:18px;margin:16px 0"><a href="https://cartellacomune.it/d/volantino-autunno"
 style="color:#1a66d2;text-decoration:none">Testi volantino autunno</a></p>
<p style="color:#4a5563;font-size:14px">«Ciao Chiara, ecco i testi corretti del volantino, con i nuovi orari
del sabato.»</p>
<p><a href="https://cartellacomune.it/d/volantino-autunno"
 style="background:#1a66d2;color:#fff;padding:10px 18px;border-radius:6px;text-decoration:none">Apri</a></p>
<p style="color:#8a94a3;font-size:12px">Cartella.</p>
</div></body></html>
)html";

// The amount stands in three places: this heading, the subject and the first line of the plain
// text. The operation date is part of the literal and is not worked out from the age in the table.
constexpr std::string_view kPaymentHtml = R"html(<!doctype html>
<html><body style="margin:0;font-family:Verdana,sans-serif;background:#f5f7f5">
<div style="max-width:480px;margin:24px auto;background:#fff;border-radius:10px;padding:28px">
<p style="color:#2e7d4f;font-size:13px;margin:0">PagaSubito</p>
<h2 style="color:#1f2a24">Hai ricevuto € 450,00</h2>
<p>Luca Fontana ti ha inviato un pagamento: «Acconto etichette vendemmia».</p>
<p>Il denaro è già disponibile sul tuo conto PagaSubito e puoi trasferirlo sul conto bancario quando vuoi.</p>
<p style="color:#7a857e;font-size:12px">Operazione 8841-2207-5530 del 14 ottobre 2026 ore 9.</p>
</div></body></html>
)html";

// The order number stands in the sentence and in the tracking link, and in both places again in
// the plain text, so four spots change together. The article and carrier rows are here only: the
// plain text is a shorter version, not a copy.
constexpr std::string_view kParcelHtml = R"html(<!doctype html>
<html><body style="margin:0;font-family:Arial,sans-serif;background:#fafafa">
<div style="max-width:520px;margin:24px auto;background:#fff;padding:28px;border-top:4px solid #ff7a1a">
<h2 style="color:#222;margin-top:0">Il tuo ordine è in viaggio</h2>
<p>Ciao Chiara, il pacco con l'ordine n. 30-118274 è partito dal nostro magazzino di Bologna.</p>
<table cellpadding="6" style="font-size:14px;color:#444">
<tr><td>Articoli</td><td>Lampada da tavolo Arco, set di matite acquerellabili</td></tr>
<tr><td>Consegna prevista</td><td>giovedì, entro le 18</td></tr>
<tr><td>Corriere</td><td>Corriere Veloce, spedizione CV7731920</td></tr></table>
<p><a href="https://bottegaonline.it/ordini/30-118274" style="color:#ff7a1a">Segui la spedizione</a></p>
</div></body></html>
)html";

// The outer table only centres the inner one of 560 pixels, as in kNewsletterHtml. The booking
// code stands in its row and in the link, and twice more in the plain text, so a new code needs
// four edits. The flight number and departure time are in both bodies as well.
constexpr std::string_view kCheckInHtml = R"html(<!doctype html>
<html><body style="margin:0;font-family:Helvetica,Arial,sans-serif;background:#e9f0f8">
<table width="100%" cellpadding="0" cellspacing="0"><tr><td align="center">
<table width="560" cellpadding="0" cellspacing="0" style="background:#ffffff;border-radius:10px">
<tr><td style="background:#0b4f9c;color:#ffffff;padding:20px 28px;font-size:20px">VolaItalia</td></tr>
<tr><td style="padding:28px">
<h2 style="margin-top:0;color:#0b2e57">Il check-in online è aperto</h2>
<p>Gentile Chiara Ferri, il check-in per il tuo volo è aperto da adesso e fino a 2 ore prima della partenza da Firenze.</p>
<table cellpadding="6" style="font-size:14px;color:#33475b;border:1px solid #d5e0ec;border-radius:6px">
<tr><td><b>Volo</b></td><td>VI 1742</td></tr>
<tr><td><b>Tratta</b></td><td>Firenze → Palermo</td></tr>
<tr><td><b>Partenza</b></td><td>sabato, ore 09:40</td></tr>
<tr><td><b>Codice prenotazione</b></td><td>QX7T2M</td></tr>
</table>
<p style="margin:24px 0"><a href="https://volaitalia.it/checkin?pnr=QX7T2M"
 style="background:#0b4f9c;color:#ffffff;padding:12px 24px;border-radius:6px;text-decoration:none">Fai il check-in</a></p>
<p style="font-size:13px;color:#5c6f82">Porta con te un documento d'identità valido e la tua carta d'imbarco.</p>
</td></tr>
</table></td></tr></table></body></html>
)html";

// The body sets a dark background together with a light text colour. Both are needed: the heading
// has no colour of its own and would otherwise take the viewer's default, often black. The price
// is repeated in the plain text.
constexpr std::string_view kReceiptHtml = R"html(<!doctype html>
<html><body style="margin:0;font-family:Arial,sans-serif;background:#111318;color:#e9e9ee">
<div style="max-width:480px;margin:24px auto;background:#1c1f27;border-radius:12px;padding:28px">
<p style="color:#1ed47c;font-weight:bold;margin:0">Sonora</p>
<h2>Grazie per il tuo abbonamento</h2>
<table cellpadding="6" style="font-size:14px;color:#c7c9d1">
<tr><td>Piano</td><td>Sonora Premium Famiglia</td></tr>
<tr><td>Durata</td><td>un mese, dal 3 al 31 ottobre</td></tr>
<tr><td>Totale</td><td>€ 17,99</td></tr></table>
<p style="font-size:12px;color:#8d909b">Il rinnovo è automatico ogni mese. Puoi cambiare piano o disdire l'abbonamento in qualsiasi momento dal tuo account Sonora.</p>
</div></body></html>
)html";

// Fields go by position: account, subject, sender, age in minutes, unread, flagged, answered, CC,
// text, HTML, attachment. The first entry is thus 14 minutes old, unread, neither flagged nor
// answered, and has no CC. Empty braces keep a skipped field's place. They matter most for the CC:
// without them a text literal would fill the CC's name by brace elision and still compile, leaving
// the message without its text. The size must follow the number of entries: more than 18 fail to
// compile, fewer leave blank messages at the end. Entries are grouped by account, not sorted by
// age.
constexpr std::array<ReceivedMail, 18> kReceived{{
    {DemoAccount::Work, "Preventivo nuovo sito e logo", kMarco, 14, true, false, false, {},
     "Buongiorno Chiara,\n\napriamo a marzo il secondo negozio di Bellandi Arredi e vorremmo rifare insieme logo e "
     "sito: un catalogo con una trentina di prodotti, la pagina dei due negozi e un modulo per chiedere appuntamento.\n\n"
     "Ci può mandare un preventivo entro venerdì? Se serve, passo in studio martedì mattina.\n\nGrazie,\nMarco Bellandi"},
    {DemoAccount::Work, "Richiesta di offerta – grafica della stagione 2027", kElena, 190, true, false, false, kPaolo,
     "Gentile Chiara Ferri,\n\nl'Associazione Il Ponte cerca uno studio per la grafica della stagione 2027: manifesti, "
     "libretto di sala e materiali per i social. Nel brief allegato trova i dodici spettacoli e le scadenze.\n\n"
     "Ci servirebbe un'offerta entro la fine del mese. In copia Paolo Greco, che segue la comunicazione.\n\n"
     "Cordiali saluti,\nElena Sartori",
     {}, {"Brief_stagione_2027.pdf", "application/pdf", 482000, "2"}},
    {DemoAccount::Work, "Volantino: la tipografia non accetta il file", kGiulia, 95, true, true, false, kPrestampa,
     "Ciao Chiara,\n\nla tipografia mi dice che il PDF del volantino non va bene: mancano i 3 mm di abbondanza e le "
     "immagini sono in RGB. Dobbiamo consegnarlo entro domani a mezzogiorno, se no salta la stampa per sabato.\n\n"
     "Riesci a sistemarlo oggi? Ti metto in copia la prestampa.\n\nGiulia"},
    {DemoAccount::Work, "Sollecito fattura 145/2026", kLampoAmministrazione, 1560, false, true, true, {},
     "Gentile cliente,\n\ndai nostri conti risulta ancora da saldare la fattura 145/2026 di € 312,00 per la stampa dei "
     "biglietti da visita, scaduta il 30 del mese scorso.\n\nLa preghiamo di provvedere al pagamento o di inviarci la "
     "ricevuta se ha già pagato.\n\nUfficio amministrazione\nTipografia Lampo"},
    {DemoAccount::Work, "Conferma ordine n. 4512887", kMarelli, 1200, false, false, false, {},
     "Grazie per il tuo ordine!\n\nOrdine n. 4512887\n- Carta Tintoretto Gesso, 250 g, 100 fogli\n"
     "- Busta A5 avorio, 200 pezzi\n\nTotale: € 86,40 (IVA inclusa)\nRitiro in negozio da giovedì.\n\n"
     "Cartoleria Marelli"},
    {DemoAccount::Work, "Novità di ottobre: carte e colori d'autunno", kAurora, 1320, false, false, false, {}, {},
     kNewsletterHtml},
    {DemoAccount::Work, "Il dominio studiolucciola.it scade tra 30 giorni", kHosting, 3000, false, false, false, {},
     "Gentile cliente,\n\nil dominio studiolucciola.it scade tra 30 giorni. Per non interrompere sito e posta, rinnovalo "
     "dal pannello di controllo: il rinnovo annuale costa € 14,90.\n\nSe hai attivato il rinnovo automatico non devi "
     "fare nulla.\n\nHostingNido"},
    {DemoAccount::Work, "Il tuo link di accesso a Tavolozza", kTavolozza, 55, true, false, false, {}, kMagicLinkText,
     kMagicLinkHtml},
    {DemoAccount::Work, "Giulia Neri ha condiviso con te «Testi volantino autunno»", kCartella, 600, false, false, false,
     {},
     "Giulia Neri ha condiviso con te il documento «Testi volantino autunno».\n\n«Ciao Chiara, ecco i testi corretti "
     "del volantino, con i nuovi orari del sabato.»\n\nApri: https://cartellacomune.it/d/volantino-autunno",
     kSharedDocumentHtml},
    {DemoAccount::Work, "Hai ricevuto un pagamento di € 450,00", kPagaSubito, 180, false, false, false, {},
     "Hai ricevuto € 450,00 da Luca Fontana.\nCausale: Acconto etichette vendemmia.\n\nIl denaro è già disponibile "
     "sul tuo conto PagaSubito.",
     kPaymentHtml},
    {DemoAccount::Work, "Le proposte per il nuovo logo", kLuca, 300, true, false, false, {},
     "Ciao Chiara,\n\nabbiamo guardato le tre proposte in cantina con mio padre. La seconda, con la vite stilizzata, "
     "ci piace molto; la terza è elegante ma si legge poco sulle etichette piccole.\n\nPossiamo provare la seconda in "
     "bordeaux e in verde scuro? Ci sentiamo giovedì per decidere.\n\nLuca"},
    {DemoAccount::Personal, "Il tuo codice di accesso", kBanca, 31, true, false, false, {},
     "Gentile cliente,\n\nil codice per accedere all'home banking è 617 205.\nIl codice vale 10 minuti. Non "
     "comunicarlo a nessuno: Banca Valdarno non te lo chiederà mai per telefono.\n\nBanca Valdarno"},
    {DemoAccount::Personal, "Il tuo ordine è in viaggio", kBottega, 80, false, false, false, {},
     "Ciao Chiara,\n\nil pacco con l'ordine n. 30-118274 è partito. Consegna prevista giovedì entro le 18.\n"
     "Segui la spedizione: https://bottegaonline.it/ordini/30-118274\n\nBottega Online",
     kParcelHtml},
    {DemoAccount::Personal, "Promemoria: visita di controllo domani alle 17:30", kDentista, 540, false, false, false, {},
     "Gentile Chiara Ferri,\n\nle ricordiamo la visita di controllo di domani alle 17:30 con la dottoressa Rinaldi.\n"
     "Se non può venire, ci avvisi almeno 24 ore prima.\n\nStudio Dentistico Rinaldi"},
    {DemoAccount::Personal, "Check-in online aperto per il tuo volo per Palermo", kVolaItalia, 420, false, false, false,
     {},
     "Gentile Chiara Ferri,\n\nil check-in per il volo VI 1742 Firenze → Palermo di sabato alle 09:40 è aperto.\n"
     "Codice prenotazione: QX7T2M\nFai il check-in: https://volaitalia.it/checkin?pnr=QX7T2M\n\nVolaItalia",
     kCheckInHtml},
    {DemoAccount::Personal, "Pranzo di domenica", kZia, 1500, true, false, false, {},
     "Cara Chiara,\n\ndomenica facciamo il pranzo per i novant'anni della nonna, a casa mia all'una. Porti tu il dolce? "
     "Se vieni con Andrea dimmelo, così metto un posto in più.\n\nUn abbraccio,\nzia Carla"},
    {DemoAccount::Family, "Casa al mare prenotata!", kSara, 240, true, false, false, {},
     "Chiara!\n\nHo prenotato la casa a San Vito dal 12 al 19 luglio: tre camere, terrazza e spiaggia a cinque minuti. "
     "Sono 1.260 euro in tutto, quindi 420 a famiglia. Mi mandi la tua parte entro fine mese?\n\nNon vedo l'ora,\nSara"},
    {DemoAccount::Family, "Ricevuta del tuo abbonamento Sonora Premium", kSonora, 1800, false, false, false, {},
     "Grazie per il tuo abbonamento.\nPiano: Sonora Premium Famiglia\nImporto: € 17,99 al mese\n\nSonora",
     kReceiptHtml},
}};

}  // namespace

// The array converts to a span without a copy. It has static storage and its views point at string
// literals, so callers may keep the span until the program ends.
std::span<const ReceivedMail> received_mail() { return kReceived; }

}  // namespace quillery::demo
