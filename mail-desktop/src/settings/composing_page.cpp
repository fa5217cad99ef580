// The Composing page: the account of new messages, quoting, the checks made
// before sending, the undo-send delay, and links to signatures and style.
#include "settings/composing_page.h"

#include "i18n/translator.h"
#include "settings/settings_pages.h"
#include "settings/settings_picker.h"

namespace quillery {

// Pairs each kind with its label, in the order the caller gives and with duplicates kept, so the
// caller decides which kinds are offered. The switch has no default, which lets the compiler warn
// when a new kind lacks a case; such a kind would get no option.
std::vector<std::pair<SignatureKind, std::string>> signature_kind_options(std::span<const SignatureKind> kinds) {
    std::vector<std::pair<SignatureKind, std::string>> options;
    for (SignatureKind kind : kinds) {
        switch (kind) {
            case SignatureKind::none: options.emplace_back(kind, tr("Nessuna")); break;
            case SignatureKind::text: options.emplace_back(kind, tr("Testo")); break;
            // A format name, the same in every language, so it is not translated.
            case SignatureKind::html: options.emplace_back(kind, "HTML"); break;
            case SignatureKind::builder: options.emplace_back(kind, tr("Costruttore")); break;
        }
    }
    return options;
}

namespace {

qui::AnyElement new_messages_section(const SettingsContext& context) {
    const Shell& shell = context.shell;
    const Preferences& p = shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    // With fewer than two mailboxes there is no choice to make, so the picker is left out. The
    // quoting switch below is added in any case, so the section is never empty.
    if (shell.snapshot().accounts.size() >= 2) {
        // The leading entry belongs to no account: it is the choice for when no default mailbox is
        // set. Labels must be ready for display here, so the fixed one is translated and the
        // account names go in as they are.
        std::vector<PickerOption<std::string>> options{{std::string(), tr_q("La prima casella")}};
        for (const Account& account : shell.snapshot().accounts) options.push_back({account.id, QString::fromStdString(account.displayName)});
        rows.push_back(picker_row<std::string>(
            context, "pref-default-account", "Invia da",
            "La casella proposta quando scrivi un messaggio nuovo. Nelle risposte si usa sempre la casella che ha "
            "ricevuto la mail.",
            p.default_account.value_or(""), options, false,
            [](Shell& a, const std::string& id, qui::Window&) { a.set_default_account(id); }));
    }
    rows.push_back(toggle_row(context, "pref-quote-original", "Cita il messaggio originale nelle risposte",
                              "Aggiunge in fondo il testo a cui stai rispondendo.", std::nullopt,
                              p.quote_original, false,
                              [](Shell& a, bool on, qui::Window&) { a.set_quote_original(on); }));
    return settings_section(tr_q("Nuovi messaggi"), std::nullopt, std::move(rows));
}

// Each row shows a value from Preferences and writes it back through its own setter on the shell
// as soon as it changes. There is no separate save step.
qui::AnyElement before_sending_section(const SettingsContext& context) {
    const Preferences& p = context.shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    rows.push_back(toggle_row(context, "pref-check-attachments", "Avvisa se manca l'allegato",
                              "Quando nel testo parli di un allegato ma non hai aggiunto nessun file.", std::nullopt,
                              p.check_attachments, false,
                              [](Shell& a, bool on, qui::Window&) { a.set_check_attachments(on); }));
    // The title says enough here, so nullptr is passed in place of a description.
    rows.push_back(toggle_row(context, "pref-check-subject", "Avvisa se manca l'oggetto", nullptr, std::nullopt,
                              p.check_subject, false, [](Shell& a, bool on, qui::Window&) { a.set_check_subject(on); }));
    // The option values are seconds, and 0 turns the delay off. A stored value outside this list,
    // such as 15, would match none of the options, so a change to the list has to consider values
    // already saved.
    rows.push_back(picker_row<std::uint32_t>(
        context, "pref-undo-send", "Annulla invio",
        "Dopo «Invia» il messaggio aspetta qualche secondo: in basso compare «Annulla» per riprenderlo.",
        p.undo_send_seconds,
        {{0, tr_q("Disattivato")}, {5, tr_q("5 secondi")}, {10, tr_q("10 secondi")}, {20, tr_q("20 secondi")},
         {30, tr_q("30 secondi")}},
        false, [](Shell& a, const std::uint32_t& seconds, qui::Window&) { a.set_undo_send_seconds(seconds); }));
    return settings_section(tr_q("Prima dell'invio"), std::nullopt, std::move(rows));
}

// These rows hold no setting and only navigate. Signatures are a page within the settings, whereas
// the writing style is a section of its own, hence the two ways of building the target.
qui::AnyElement linked_section(const SettingsContext& context) {
    std::vector<qui::AnyElement> rows;
    rows.push_back(link_row(context, "link-signatures", "Firme", "La firma di ogni casella", "signature",
                            [](Shell& a, qui::Window&) { a.navigate(Section::settings(SettingsPage::Signatures)); }));
    rows.push_back(link_row(context, "link-style", "Stile di scrittura", "Come l'AI imita il tuo modo di scrivere",
                            "text.quote", [](Shell& a, qui::Window&) { a.navigate(Section::of(Section::Kind::Style)); }));
    return settings_section(tr_q("Collegati"), std::nullopt, std::move(rows));
}

}  // namespace

// Builds all three sections anew from the shell's current state; the order of the calls is their
// order in the result.
SettingsBlocks render_composing_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(new_messages_section(context));
    blocks.push_back(before_sending_section(context));
    blocks.push_back(linked_section(context));
    return blocks;
}

}  // namespace quillery
