/*
 * Fills, draws and saves the sheet that creates or edits a label. The shared editor state steers
 * it: `label_id` decides between editing and creating, and `pending` holds the messages that get
 * the label afterwards. Preparing the sheet resets both. On save, `label_from_draft` turns the
 * fields into a record without touching the store, then `save_label` writes it, closes the sheet,
 * reloads the data and finally labels the waiting messages.
 */
#include "labels/label_editor.h"

#include "ui/accessible.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/uuid.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "labels/label_editor_state.h"
#include "qui/text.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "store/label_catalogue.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/colour_swatch.h"
#include "input/form_field.h"
#include "ui/icon_tile.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr std::size_t kDescriptionLimit = 500;

// The result points into `labels`, so it is valid only while that vector lives unchanged. Both a
// missing id and an unknown one give null.
const MailLabel* find_label(const std::vector<MailLabel>& labels, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    const auto found = std::find_if(labels.begin(), labels.end(), [&](const MailLabel& l) { return l.id == *id; });
    return found == labels.end() ? nullptr : &*found;
}

// The swatch counts as chosen only when its text equals the editor's colour exactly, so a stored
// colour outside the palette marks none. The handler owns a copy of the colour as a string.
qui::AnyElement swatch(const ViewRef<LabelEditor>& ref, const LabelEditor& editor, const char* hex) {
    return qui::into_element(colour_swatch(std::string("label-swatch-") + hex, hex, editor.color == hex,
                                           [ref, colour = std::string(hex)](const qui::ClickEvent&, qui::Window&) {
                                               ref([&](Shell& s, LabelEditor& e) {
                                                   e.color = colour;
                                                   s.redraw();
                                               });
                                           }));
}

// One translated text serves as both the visible caption and the accessible name, so the two can't
// drift apart.
qui::AnyElement sheet_button(qui::Window& window, const char* id, const char* label, ButtonVariant variant,
                             ButtonSize size, ClickHandler click) {
    const QString text = t(label);
    return accessible(Button(id, variant, size).with_label(text).on_click(std::move(click)).render(window),
                      qui::AccessibleRole::Button, text);
}

}  // namespace

void prepare_label_sheet(LabelEditor& editor, Shell& shell, const std::optional<std::string>& label_id) {
    const std::vector<MailLabel>& labels = shell.snapshot().labels;
    const MailLabel* label = find_label(labels, label_id);
    // An id that matches no label is dropped here, so the sheet then behaves as one for a new
    // label and a save creates a record.
    editor.label_id = label ? std::optional(label->id) : std::nullopt;
    // Messages left over from a cancelled sheet would otherwise receive the next label saved.
    editor.pending.clear();
    editor.error.reset();
    editor.color = label ? label->colorHex : next_label_color(labels);
    editor.name->set_input_text(label ? label->name : std::string());
    editor.description->set_input_text(label ? label->description : std::string());
    if (qui::Window* window = shell.main_window()) window->focus(editor.name->focus_handle);
}

void open_new_label_sheet(LabelEditor& editor, Shell& shell, std::vector<MailMessage> messages) {
    shell.open_sheet(SheetKind::new_label());
    // After the preparation, which empties the list.
    editor.pending = std::move(messages);
}

// Reads only its arguments, so every refusal happens before anything is written. An `editing` id
// that is no longer in the list matches nothing and ends in a new record with a new id.
Result<MailLabel> label_from_draft(const std::vector<MailLabel>& labels, const LabelDraft& draft) {
    const std::optional<std::string> name = normalize_label_name(draft.name);
    if (!name) return fail(tr("Scrivi un nome per l'etichetta."));
    // Both sides are lower-cased for the comparison, so "Lavoro" and "lavoro" clash, while the
    // record keeps the spelling that was typed.
    const std::string folded = unicode::to_lower(*name);
    for (const MailLabel& label : labels) {
        // Without this skip a label would clash with itself whenever only its colour, description
        // or letter case changes.
        if (draft.editing && label.id == *draft.editing) continue;
        if (unicode::to_lower(label.name) == folded) return fail(tr_args("Esiste già un'etichetta «%@».", {*name}));
    }
    // Trimmed before it is cut, so blanks at the start don't use up the limit.
    const std::string description(utf8_first_chars(unicode::trim(draft.description), kDescriptionLimit));
    if (const MailLabel* edited = find_label(labels, draft.editing)) {
        // Starting from a copy keeps the id, the sort order and whatever else the sheet doesn't
        // edit.
        MailLabel record = *edited;
        record.name = *name;
        record.colorHex = draft.color;
        record.description = description;
        return record;
    }
    // One above the highest order in use rather than the number of labels: orders 0 and 4 give 5,
    // where the count would give 2 and place the label in the middle. The first label gets 0.
    std::int64_t sort_order = 0;
    if (!labels.empty())
        sort_order = 1 + std::max_element(labels.begin(), labels.end(), [](const MailLabel& a, const MailLabel& b) {
                             return a.sortOrder < b.sortOrder;
                         })->sortOrder;
    return MailLabel{new_uuid_upper(), *name, draft.color, description, sort_order};
}

void save_label(LabelEditor& editor, Shell& shell) {
    auto record = label_from_draft(
        shell.snapshot().labels, {editor.label_id, editor.name->input_text(), editor.description->input_text(), editor.color});
    // A failed write replaces the record with an error, so the branch below handles refused drafts
    // and store failures alike.
    if (record) {
        if (auto saved = shell.archive().upsert_label(*record); !saved)
            record = fail(tr("Impossibile salvare l'etichetta") + ": " + tr_error(saved.error()));
    }
    // Returning here leaves the sheet open with its fields and `pending` untouched, so the user
    // can correct the draft and save again.
    if (!record) {
        editor.error = record.error().full();
        shell.redraw();
        return;
    }
    // Taken out of the editor first, so the list no longer depends on what closing and reloading
    // do to the editor's state.
    std::vector<MailMessage> pending = std::exchange(editor.pending, {});
    shell.close_sheet();
    shell.reload_data();
    // Comes last because the messages refer to the label by id, which the store has held only
    // since the write above. The `true` adds the label.
    if (!pending.empty()) shell.set_message_label(std::move(pending), record->id, true, record->name);
}

qui::AnyElement render_label_sheet(Shell& shell, LabelEditor& editor, qui::Window& window) {
    const Theme& theme = current_theme();
    // Decides the title, the caption of the save button and whether there is a delete button.
    const bool editing = editor.label_id.has_value();
    const ViewRef<LabelEditor> ref = view_ref(shell, editor);
    qui::Div swatches = qui::div().flex().flex_row().gap(8).pt(3).pb(3).pl(3);
    for (const char* hex : label_palette) std::move(swatches).child(swatch(ref, editor, hex));
    qui::Div column =
        qui::div()
            .id("label-sheet")
            .flex()
            .flex_col()
            .p(24)
            .gap(16)
            .child(qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(12)
                       .child(icon_tile("tag", 36, parse_hex_color(editor.color, theme.accent)))
                       .child(qui::text(t(editing ? "Modifica etichetta" : "Nuova etichetta"))
                                  .flex_1()
                                  .min_w(0)
                                  .text_size(19)
                                  .font_weight(560)))
            .child(form_field(window, t("Nome"), std::nullopt, editor.name))
            .child(form_field(window, t("Cosa contiene"),
                              t("Facoltativo. Aiuta l'AI locale e gli assistenti a capire quali email vanno qui; "
                                "puoi scrivere anche indirizzi o @domini."),
                              editor.description))
            .child(qui::div().flex().flex_col().gap(6).child(qui::text(t("Colore")).font_weight(480)).child(
                std::move(swatches)));
    // Tells the user that saving also labels messages. The singular has a sentence of its own
    // without a number.
    if (!editor.pending.empty()) {
        const std::string note = editor.pending.size() == 1
                                     ? tr("Verrà assegnata al messaggio selezionato.")
                                     : tr_args("Verrà assegnata ai %lld messaggi selezionati.",
                                               {static_cast<std::uint64_t>(editor.pending.size())});
        std::move(column).child(qui::text(q(note)).text_size(13).text_color(theme.text_secondary));
    }
    // The text stays until another failed save replaces it or the sheet is prepared again; typing
    // in the fields doesn't clear it here.
    if (editor.error)
        std::move(column).child(
            qui::text(q(*editor.error)).id("label-error").text_size(13).text_color(theme.danger));
    qui::Div footer = qui::div().flex().flex_row().items_center().gap(8);
    if (editing) {
        // Offered only for an existing label, and opens a confirmation instead of deleting at
        // once.
        std::move(footer).child(sheet_button(window, "label-delete", "Elimina", ButtonVariant::Danger, ButtonSize::Small,
                                             [ref](const qui::ClickEvent&, qui::Window&) {
                                                 ref([](Shell& s, LabelEditor& e) {
                                                     // The id is read at the click, not at rendering, so
                                                     // an editor that has since turned to a new label
                                                     // does nothing.
                                                     if (!e.label_id) return;
                                                     s.open_sheet(
                                                         SheetKind::confirmation(ConfirmKind::delete_label(*e.label_id)));
                                                 });
                                             }));
    }
    // The empty growing element takes up the free width: delete stays at the start of the row,
    // cancel and save move to its end.
    std::move(footer)
        .child(qui::div().flex_1())
        .child(sheet_button(window, "label-cancel", "Annulla", ButtonVariant::Secondary, ButtonSize::Medium,
                            [ref](const qui::ClickEvent&, qui::Window&) {
                                ref([](Shell& s, LabelEditor&) { s.close_sheet(); });
                            }))
        .child(sheet_button(window, "label-save", editing ? "Salva" : "Crea etichetta", ButtonVariant::Primary,
                            ButtonSize::Medium, [ref](const qui::ClickEvent&, qui::Window&) {
                                ref([](Shell& s, LabelEditor& e) { save_label(e, s); });
                            }));
    return qui::into_element(std::move(column).child(std::move(footer)));
}

}  // namespace quillery
