// The Reading page: when opened mail counts as read, remote images, the text
// size of message bodies, the list's preview lines and sender icons, and the
// period of the awaiting-reply list.
#include "shell/reading_zoom.h"
#include "settings/settings_pages.h"
#include "settings/settings_picker.h"

namespace quillery {

namespace {

qui::AnyElement messages_section(const SettingsContext& context) {
    const Preferences& p = context.shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    // The value is a delay in seconds with two special cases: 0 marks the message as soon as it is
    // opened and -1 never does. The type must stay signed for the sake of -1.
    rows.push_back(picker_row<std::int32_t>(
        context, "pref-mark-read", "Segna come letto", "Quando un messaggio aperto smette di contare tra le non lette.",
        p.mark_read_delay,
        {{0, tr_q("Appena lo apro")}, {3, tr_q("Dopo 3 secondi")}, {10, tr_q("Dopo 10 secondi")}, {-1, tr_q("Mai, lo segno io")}},
        false, [](Shell& shell, const std::int32_t& delay, qui::Window&) { shell.set_mark_read_delay(delay); }));
    rows.push_back(picker_row<RemoteImages>(
        context, "pref-remote-images", "Immagini da internet",
        "Bloccarle evita i pixel che avvisano il mittente quando apri la mail.", p.remote_images,
        {{RemoteImages::ask, tr_q("Bloccale, le mostro io")}, {RemoteImages::always, tr_q("Mostrale sempre")}}, false,
        [](Shell& shell, const RemoteImages& value, qui::Window&) {
            // The setter takes the enumerator's number, so the order of the options above doesn't
            // matter but the numbering of RemoteImages does.
            shell.set_remote_images(static_cast<std::size_t>(value));
        }));
    std::vector<PickerOption<std::size_t>> zoom;
    // Options come straight from kZoomSteps, and each one's value is its index there. A step added
    // to that table appears here with no further change.
    for (std::size_t i = 0; i < kZoomSteps.size(); ++i) zoom.push_back({i, tr_q(kZoomSteps[i].label)});
    // Reading and writing use different units. The stored message_zoom is first turned into a step
    // index by nearest_zoom_step so that it can select an option, while the setter is given the
    // chosen index and not a zoom value.
    rows.push_back(picker_row<std::size_t>(
        context, "pref-zoom", "Dimensione del testo", "Ingrandisce il corpo dei messaggi, non il resto dell'app.",
        nearest_zoom_step(p.message_zoom), zoom, false,
        [](Shell& shell, const std::size_t& index, qui::Window&) { shell.set_message_zoom(index); }));
    return settings_section(tr_q("Messaggi"), std::nullopt, std::move(rows));
}

qui::AnyElement list_section(const SettingsContext& context) {
    const Preferences& p = context.shell.user_preferences();
    std::vector<qui::AnyElement> rows;
    // The value is the number of lines itself, with 0 for no preview at all.
    rows.push_back(picker_row<std::uint8_t>(
        context, "pref-preview-lines", "Righe di anteprima", "Quanto testo del messaggio mostrare sotto l'oggetto.",
        p.preview_lines, {{0, tr_q("Nessuna")}, {1, tr_q("1 riga")}, {2, tr_q("2 righe")}, {3, tr_q("3 righe")}}, false,
        [](Shell& shell, const std::uint8_t& lines, qui::Window&) { shell.set_preview_lines(lines); }));
    // The switch stays enabled whatever the remote images choice in messages_section is, although
    // its text explains that the choice affects which icons are downloaded.
    rows.push_back(toggle_row(context, "pref-sender-icons", "Icone dei mittenti",
                              "Il logo del sito accanto al nome. Si scarica solo dai siti a cui hai già scritto, o da "
                              "tutti se mostri sempre le immagini da internet.",
                              std::nullopt, p.show_sender_icons, false,
                              [](Shell& shell, bool on, qui::Window&) { shell.set_show_sender_icons(on); }));
    return settings_section(tr_q("Elenco messaggi"), std::nullopt, std::move(rows));
}

qui::AnyElement awaiting_section(const SettingsContext& context) {
    std::vector<qui::AnyElement> rows;
    // The label is the start of a sentence that the chosen value completes, as in "Considera le
    // email degli ultimi" and "7 giorni", so the row has no description. The section's note
    // explains which mail is meant.
    rows.push_back(picker_row<std::uint32_t>(
        context, "pref-awaiting-days", "Considera le email degli ultimi", nullptr,
        context.shell.user_preferences().awaiting_reply_days,
        {{3, tr_q("3 giorni")}, {7, tr_q("7 giorni")}, {14, tr_q("14 giorni")}, {30, tr_q("30 giorni")}}, false,
        [](Shell& shell, const std::uint32_t& days, qui::Window&) { shell.set_awaiting_reply_days(days); }));
    return settings_section(
        tr_q("Da rispondere"),
        tr_q("Le email ricevute a cui non hai ancora risposto, escluse newsletter e notifiche automatiche."),
        std::move(rows));
}

}  // namespace

// Blocks are drawn in this order, which option_rows in settings_options.cpp follows for the
// search. Rows added or renamed here must be changed there too.
SettingsBlocks render_reading_settings(const SettingsContext& context) {
    SettingsBlocks blocks;
    blocks.push_back(messages_section(context));
    blocks.push_back(list_section(context));
    blocks.push_back(awaiting_section(context));
    return blocks;
}

}  // namespace quillery
