#include "labels/label_editor.h"

#include "ui/accessible.h"
#include "app/mail_app.h"
#include "core/unicode.h"
#include "core/utf8.h"
#include "core/uuid.h"
#include "i18n/carried_errors.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "qui/window.h"
#include "store/label_catalogue.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "input/form_field.h"
#include "ui/icon_tile.h"

#include <algorithm>

namespace quillery {

namespace {

constexpr std::size_t kDescriptionLimit = 500;

const MailLabel* find_label(const std::vector<MailLabel>& labels, const std::optional<std::string>& id) {
    if (!id) return nullptr;
    const auto found = std::find_if(labels.begin(), labels.end(), [&](const MailLabel& l) { return l.id == *id; });
    return found == labels.end() ? nullptr : &*found;
}

qui::AnyElement swatch(const std::shared_ptr<MailApp>& app, const char* hex) {
    const Theme& theme = current_theme();
    std::weak_ptr<MailApp> weak = app;
    const bool selected = app->label_editor.color == hex;
    qui::Div box = qui::div()
                       .id(std::string("label-swatch-") + hex)
                       .size(22)
                       .flex_shrink_0()
                       .relative()
                       .cursor_pointer()
                       .on_click([weak, colour = std::string(hex)](const qui::ClickEvent&, qui::Window&) {
                           auto self = weak.lock();
                           if (!self) return;
                           self->label_editor.color = colour;
                           self->notify();
                       })
                       .child(qui::div().size(22).rounded(9999).bg(parse_hex_color(hex, theme.text_muted)));
    if (selected)
        std::move(box).child(
            qui::div().absolute().top(-3).left(-3).size(28).rounded(9999).border(2).border_color(theme.text_alt));
    box.interactivity().role = qui::AccessibleRole::CheckBox;
    box.interactivity().accessible_name = QString::fromLatin1(hex) + (selected ? " ✓" : "");
    return qui::into_element(std::move(box));
}

qui::AnyElement sheet_button(qui::Window& window, const char* id, const char* label, ButtonVariant variant,
                             ButtonSize size, ClickHandler click) {
    const QString text = t(label);
    return accessible(Button(id, variant, size).with_label(text).on_click(std::move(click)).render(window),
                      qui::AccessibleRole::Button, text);
}

}  // namespace

void prepare_label_sheet(MailApp& app, const std::optional<std::string>& label_id) {
    LabelEditor& editor = app.label_editor;
    const MailLabel* label = find_label(app.labels, label_id);
    editor.label_id = label ? std::optional(label->id) : std::nullopt;
    editor.pending.clear();
    editor.error.reset();
    editor.color = label ? label->colorHex : next_label_color(app.labels);
    editor.name->set_input_text(label ? label->name : std::string());
    editor.description->set_input_text(label ? label->description : std::string());
    if (app.window) app.window->focus(editor.name->focus_handle);
}

void open_new_label_sheet(MailApp& app, std::vector<MailMessage> messages) {
    // The message menu it was chosen from closes, as it does for every choice.
    app.mailbox.message_menu.reset();
    app.open_sheet(SheetKind::new_label());
    // After the preparation, which empties the list.
    app.label_editor.pending = std::move(messages);
}

Result<MailLabel> label_from_draft(const std::vector<MailLabel>& labels, const LabelDraft& draft) {
    const std::optional<std::string> name = normalize_label_name(draft.name);
    if (!name) return fail(tr("Scrivi un nome per l'etichetta."));
    const std::string folded = unicode::to_lower(*name);
    for (const MailLabel& label : labels) {
        if (draft.editing && label.id == *draft.editing) continue;
        if (unicode::to_lower(label.name) == folded) return fail(tr_args("Esiste già un'etichetta «%@».", {*name}));
    }
    const std::string description(utf8_first_chars(unicode::trim(draft.description), kDescriptionLimit));
    if (const MailLabel* edited = find_label(labels, draft.editing)) {
        MailLabel record = *edited;
        record.name = *name;
        record.colorHex = draft.color;
        record.description = description;
        return record;
    }
    std::int64_t sort_order = 0;
    if (!labels.empty())
        sort_order = 1 + std::max_element(labels.begin(), labels.end(), [](const MailLabel& a, const MailLabel& b) {
                             return a.sortOrder < b.sortOrder;
                         })->sortOrder;
    return MailLabel{new_uuid_upper(), *name, draft.color, description, sort_order};
}

void save_label(MailApp& app) {
    LabelEditor& editor = app.label_editor;
    auto record = label_from_draft(
        app.labels, {editor.label_id, editor.name->input_text(), editor.description->input_text(), editor.color});
    if (record) {
        if (auto saved = app.store.upsert_label(*record); !saved)
            record = fail(tr("Impossibile salvare l'etichetta") + ": " + tr_error(saved.error()));
    }
    if (!record) {
        editor.error = record.error().full();
        app.notify();
        return;
    }
    std::vector<MailMessage> pending = std::exchange(editor.pending, {});
    app.sheet.reset();
    app.notify();
    app.reload_data();
    if (!pending.empty()) app.set_message_label(std::move(pending), record->id, true, record->name);
}

qui::AnyElement render_label_sheet(const std::shared_ptr<MailApp>& app, qui::Window& window) {
    const Theme& theme = current_theme();
    LabelEditor& editor = app->label_editor;
    const bool editing = editor.label_id.has_value();
    std::weak_ptr<MailApp> weak = app;
    qui::Div swatches = qui::div().flex().flex_row().gap(8).pt(3).pb(3).pl(3);
    for (const char* hex : label_palette) std::move(swatches).child(swatch(app, hex));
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
    if (!editor.pending.empty()) {
        const std::string note = editor.pending.size() == 1
                                     ? tr("Verrà assegnata al messaggio selezionato.")
                                     : tr_args("Verrà assegnata ai %lld messaggi selezionati.",
                                               {static_cast<std::uint64_t>(editor.pending.size())});
        std::move(column).child(qui::text(q(note)).text_size(13).text_color(theme.text_secondary));
    }
    if (editor.error)
        std::move(column).child(
            qui::text(q(*editor.error)).id("label-error").text_size(13).text_color(theme.danger));
    qui::Div footer = qui::div().flex().flex_row().items_center().gap(8);
    if (editing) {
        std::move(footer).child(sheet_button(window, "label-delete", "Elimina", ButtonVariant::Danger, ButtonSize::Small,
                                             [weak](const qui::ClickEvent&, qui::Window&) {
                                                 auto self = weak.lock();
                                                 if (!self || !self->label_editor.label_id) return;
                                                 self->open_sheet(SheetKind::confirmation(
                                                     ConfirmKind::delete_label(*self->label_editor.label_id)));
                                             }));
    }
    std::move(footer)
        .child(qui::div().flex_1())
        .child(sheet_button(window, "label-cancel", "Annulla", ButtonVariant::Secondary, ButtonSize::Medium,
                            [weak](const qui::ClickEvent&, qui::Window&) {
                                if (auto self = weak.lock()) self->close_sheet();
                            }))
        .child(sheet_button(window, "label-save", editing ? "Salva" : "Crea etichetta", ButtonVariant::Primary,
                            ButtonSize::Medium, [weak](const qui::ClickEvent&, qui::Window&) {
                                if (auto self = weak.lock()) save_label(*self);
                            }));
    return qui::into_element(std::move(column).child(std::move(footer)));
}

}  // namespace quillery
