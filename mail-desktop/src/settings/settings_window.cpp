/*
 * Draws one settings page from the page asked for: it bundles the shell, the states and the window
 * into a context, has the matching builder make the page's blocks, and sets them under a header in
 * a scrolling column. Most builders return a list of blocks, while the mailbox and signature pages
 * return a single element that is wrapped into a list. Titles and subtitles come from a table
 * indexed by the page.
 */
#include "settings/settings_window.h"

#include "accounts/account_widgets.h"
#include "accounts/accounts_settings.h"
#include "settings/settings_pages.h"
#include "sidebar/sidebar.h"
#include "signatures/signatures_settings.h"
#include "ui/page_blocks.h"

#include <array>

namespace quillery {

namespace {

constexpr double kSettingsColumnWidth = 824;

// Indexed by the enum's value, so the entries must stand in the order of SettingsPage. The
// compiler refuses a surplus entry but accepts a missing or swapped one. These are source texts,
// translated at each drawing so that a change of language shows.
constexpr std::array<SettingsPageTexts, kSettingsPageCount> kPageTexts{{
    {"Generale", "Avvio, sincronizzazione e scorciatoie da tastiera."},
    {"Aspetto", "Tema chiaro o scuro e colore principale dell'app."},
    {"Notifiche", "Quando e come avvisarti dell'arrivo di nuova posta."},
    {"Caselle", "Le caselle collegate. Le password restano nell'archivio protetto del sistema."},
    {"Firme", "La firma di ogni casella, con l'anteprima di come la vedono i destinatari."},
    {"Lettura", "Come si aprono i messaggi e cosa mostra l'elenco."},
    {"Scrittura", "Casella predefinita, citazioni e controlli prima dell'invio."},
    {"Etichette", "Dividi la posta per argomento. L'AI locale o Claude e ChatGPT possono catalogarla per te."},
    {"AI locale", "Riassunti, bozze e to-do con l'AI locale. I testi non lasciano il computer."},
    {"Claude e ChatGPT", "Usa la tua posta da Claude o ChatGPT. Le email non partono mai senza di te."},
    {"Aggiornamenti", "Versione installata e nuove versioni di Quillery."},
    {"Supporto", "Assistenza Quillery e informazioni per la diagnosi."},
}};

// Pushed instead of listed in braces, because a braced list would copy the element.
SettingsBlocks one_block(qui::AnyElement element) {
    SettingsBlocks blocks;
    blocks.push_back(std::move(element));
    return blocks;
}

// No default case, so that a compiler can warn when a new page has no builder; the empty list at
// the end covers values outside the enum.
SettingsBlocks page_blocks(const SettingsContext& context, SettingsPage page) {
    switch (page) {
        case SettingsPage::General: return render_general_settings(context);
        case SettingsPage::Appearance: return render_appearance_settings(context);
        case SettingsPage::Notifications: return render_notifications_settings(context);
        case SettingsPage::Reading: return render_reading_settings(context);
        case SettingsPage::Composing: return render_composing_settings(context);
        case SettingsPage::Labels: return render_labels_settings(context);
        case SettingsPage::Updates: return render_updates_settings(context);
        case SettingsPage::Support: return render_support_settings(context);
        case SettingsPage::Accounts: return one_block(render_accounts_settings(context.shell, context.window));
        case SettingsPage::Signatures:
            return one_block(render_signatures_settings(context.shell, context.views.account_form, context.window));
        case SettingsPage::Ai: return render_ai_settings(context);
        case SettingsPage::Assistants: return render_assistants_settings(context);
    }
    return {};
}

// Null for the pages whose header has no button.
qui::AnyElement header_action(const SettingsContext& context, SettingsPage page) {
    if (page == SettingsPage::Accounts) return render_add_account_button(context.shell, context.window);
    if (page == SettingsPage::Labels) return new_label_button(context);
    return nullptr;
}

// The style instructions show the stored text once per run, on the first
// drawing of any page; later the input keeps what the user typed.
void fill_inputs_once(SettingsState& settings, const Shell& shell) {
    if (settings.inputs_filled) return;
    settings.inputs_filled = true;
    settings.style_instructions->set_input_text(shell.user_preferences().ai_custom_instructions);
}

}  // namespace

// The index is not checked: the page must be one of the enum's own values.
SettingsPageTexts settings_page_texts(SettingsPage page) { return kPageTexts[static_cast<std::size_t>(page)]; }

qui::AnyElement render_settings(Shell& shell, SettingsState& settings, SettingsViews views, SettingsPage page,
                                qui::Window& window) {
    // Lives on the stack for this drawing only. Handlers that run later must capture what they
    // need from it, never the context itself.
    const SettingsContext context{shell, settings, views, window};
    // Comes before the blocks are built, so that the first drawing already finds the stored
    // instructions in the input.
    fill_inputs_once(context.settings, context.shell);
    SettingsBlocks blocks = page_blocks(context, page);
    const SettingsPageTexts texts = settings_page_texts(page);
    // The scaffold comes in two parts: the column is taken out and filled here, then joined again
    // with the scroll area at the end.
    PageScaffold scaffold = page_scaffold("settings-" + std::string(settings_page_name(page)), kSettingsColumnWidth);
    qui::Div column = std::move(scaffold.column)
                          .id("settings-content")
                          .gap(32)
                          .text_size(14)
                          .child(page_header(tr_q(texts.title), tr_q(texts.subtitle), header_action(context, page)))
                          .children(std::move(blocks));
    return qui::into_element(page_finish(std::move(scaffold.scroll_area), std::move(column)));
}

}  // namespace quillery
