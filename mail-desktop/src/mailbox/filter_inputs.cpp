/*
 * Builds the filter editor's text inputs, wires them to the filter operations and translates their
 * placeholders again. kPlaceholders, the loops and mailbox.filter_inputs all use the numeric value
 * of FilterField as their index, so the order must agree in all three. The inputs have to be in
 * filter_inputs before either loop runs.
 */
#include "i18n/translator.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/filter_editor.h"
#include "shell/shell.h"

namespace quillery {

namespace {

constexpr std::array<const char*, kFilterFieldCount> kPlaceholders{
    "Nome del filtro",
    "Nomi o indirizzi, separati da virgola",
    "Destinatari, anche in copia",
    "L'oggetto contiene…",
    "Nel testo, nell'oggetto o nel mittente",
    "Esclude i messaggi che le contengono"};

}  // namespace

qui::Entity<TextInput> new_filter_field_input(FilterField field) {
    TextInputOptions options;
    options.placeholder = tr(kPlaceholders[static_cast<std::size_t>(field)]);
    options.font_size = 13;
    options.line_height = 18;
    return qui::make_entity<TextInput>(options);
}

void subscribe_filter_inputs(Shell& shell, MailboxState& mailbox) {
    const ViewRef<MailboxState> ref = view_ref(shell, mailbox);
    MailboxState& state = mailbox;
    for (std::size_t i = 0; i < kFilterFieldCount; ++i) {
        const auto field = static_cast<FilterField>(i);
        // The lambda copies ref and field because it outlives this loop. The returned subscription
        // is appended, so a second call would add a second set.
        state.filter_subscriptions.push_back(state.filter_inputs[i]->subscribe([ref, field](const InputEvent& event) {
            ref([&](Shell& s, MailboxState& m) { on_filter_field_event(m, s, field, event); });
        }));
    }
}

void retranslate_filter_placeholders(MailboxState& mailbox) {
    for (std::size_t i = 0; i < kFilterFieldCount; ++i) {
        mailbox.filter_inputs[i]->set_placeholder(tr(kPlaceholders[i]));
        mailbox.filter_inputs[i]->notify();
    }
}

}  // namespace quillery
