/*
 * Builds one clickable row for a palette entry, choosing its content by the alternative the
 * variant holds. render_palette_row makes the shared frame (id, click handler, highlight) and
 * passes the unfinished div to fill_entry, which appends the children for that kind and hands back
 * the row's name through an out parameter. That name becomes the accessible name, so the filling
 * has to come before the accessibility fields are set and before the div is moved into the
 * element. Colours are read from the current theme at each call.
 */
#include "palette/palette_rows.h"

#include "i18n/qt_text.h"
#include "i18n/date_labels.h"
#include "i18n/translator.h"
#include "models/provider.h"
#include "palette/palette.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "sender_icons/avatar.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "ui/shortcut_label.h"

namespace quillery {

namespace {

// The width of 28 equals the size fill_message passes to avatar(), so titles start at the same x
// in icon rows and message rows.
qui::AnyElement icon_box(const char* name, qui::Hsla colour) {
    return qui::into_element(
        qui::div().w(28).flex_shrink_0().flex().items_center().justify_center().child(icon(name, 15, colour)));
}

// min_w(0) lets the flex column shrink below the width of its text; without it a long title would
// push the row wider instead of being truncated.
qui::Div title_column(const QString& title, const QString& subtitle) {
    return qui::div()
        .flex()
        .flex_col()
        .flex_1()
        .min_w(0)
        .child(qui::text(title).truncate())
        .child(qui::text(subtitle).truncate().text_size(13).text_color(current_theme().text_muted));
}

std::string sender_display_name(const MailAddress& sender) {
    if (sender.name && !sender.name->empty()) return *sender.name;
    return sender.address.substr(0, sender.address.find('@'));
}

void fill_message(qui::Div& row, const MailMessage& message, QString& name_out) {
    const Theme& theme = current_theme();
    const MailAddress sender = message_sender(message);
    const std::string name = sender_display_name(sender);
    // The string_view given to avatar() below points into this local, so it has to stay in scope
    // through that call.
    const std::optional<std::string> domain = icon_domain_for_address(sender.address);
    name_out = q(name) + " · " + q(message.subject);
    // std::move is only a cast that allows the builder chain: its result is dropped and the caller
    // goes on using row, so the children must land in row itself.
    std::move(row)
        .child(avatar(domain ? std::optional<std::string_view>(*domain) : std::nullopt, name, std::nullopt, 28))
        .child(qui::div()
                   .flex()
                   .flex_col()
                   .flex_1()
                   .min_w(0)
                   .child(qui::div()
                              .flex()
                              .flex_row()
                              .items_center()
                              .gap(8)
                              .child(qui::text(q(name)).flex_1().min_w(0).truncate().font_weight(480))
                              .child(qui::text(q(list_date_label(message.date)))
                                         .flex_shrink_0()
                                         .text_size(12)
                                         .text_color(theme.text_muted)))
                   .child(qui::text(q(message.subject)).truncate().text_size(13).text_color(theme.text_secondary)));
}

void fill_entry(qui::Div& row, const PaletteEntry& entry, QString& name_out) {
    const Theme& theme = current_theme();
    // A kind added to PaletteEntry needs a branch here. Without one the code still compiles, but
    // the row stays empty and has no accessible name.
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, MessageResult>) {
                fill_message(row, value.message, name_out);
            } else if constexpr (std::is_same_v<T, ShowAllResults>) {
                name_out = q(tr_args("Mostra tutti i risultati per «%@»", {value.query}));
                std::move(row).child(icon_box("magnifyingglass", theme.accent)).child(
                    qui::text(name_out).flex_1().min_w(0).truncate().text_color(theme.accent).font_weight(480));
            } else if constexpr (std::is_same_v<T, SectionEntry> || std::is_same_v<T, NewMessage>) {
                // These three values describe NewMessage, which has no fields of its own; a
                // SectionEntry replaces all of them, including the shortcut with nullptr where it
                // has none.
                const char* label = "Nuovo messaggio";
                const char* icon_name = "square.and.pencil";
                const char* shortcut = "cmd-n";
                if constexpr (std::is_same_v<T, SectionEntry>) label = value.label, icon_name = value.icon, shortcut = value.shortcut;
                name_out = t(label);
                std::move(row).child(icon_box(icon_name, theme.text_secondary)).child(
                    qui::text(name_out).flex_1().min_w(0).truncate());
                if (shortcut) std::move(row).child(keycap(shortcut_label(shortcut)));
            } else if constexpr (std::is_same_v<T, LabelResult>) {
                name_out = q(value.name);
                std::move(row)
                    .child(icon_box("tag", value.color))
                    .child(qui::text(name_out).flex_1().min_w(0).truncate())
                    .child(qui::text(t("Etichetta")).flex_shrink_0().text_size(12).text_color(theme.text_muted));
            } else if constexpr (std::is_same_v<T, SettingResult>) {
                const QString page = t(settings_page_title(value.page));
                // An option row shows the option over its page's title. A page row (option is
                // nullptr) shows the page title over its description, such as "Aspetto" over "Tema
                // chiaro o scuro e colore principale dell'app."
                const QString title = value.option ? t(value.option) : page;
                name_out = title;
                std::move(row).child(icon_box(settings_page_icon(value.page), theme.text_secondary)).child(title_column(
                    title, value.option ? page : t(settings_page_description(value.page))));
            }
        },
        entry);
}

}  // namespace

// Built from the position alone: index 3 gives "palette-item-3" whatever entry stands there, so an
// id may name another entry once the text changes.
std::string palette_row_id(std::size_t index) { return "palette-item-" + std::to_string(index); }

qui::AnyElement render_palette_row(Shell& shell, PaletteState& palette, const TextInputHandle& search_input,
                                   qui::Window&, const PaletteEntry& entry, std::size_t index, bool selected) {
    const Theme& theme = current_theme();
    const bool message = std::holds_alternative<MessageResult>(entry);
    const qui::Hsla shade = theme.dark ? qui::white().with_alpha(0.06f) : theme.ink.alpha_mul(0.06f);
    const qui::Hsla hover = theme.dark ? qui::white().with_alpha(0.04f) : theme.ink.alpha_mul(0.04f);
    const ViewRef<PaletteState> ref = view_ref(shell, palette);
    qui::Div row = qui::div()
                       .id(palette_row_id(index))
                       .flex()
                       .flex_row()
                       .items_center()
                       .flex_shrink_0()
                       .gap(12)
                       .px(12)
                       .py(message ? 8 : 9)
                       .rounded(12)
                       .cursor_pointer()
                       // The palette's input walks its rows with Up and Down.
                       .not_focusable()
                       .on_click([ref, search_input, entry](const qui::ClickEvent&, qui::Window&) {
                           // The handler outlives this call, so it holds its own copy of the
                           // entry: a click opens what this row showed when it was drawn.
                           ref([&](Shell& s, PaletteState& p) { activate_palette_entry(p, s, search_input, entry); });
                       });
    // The hover tint is fainter than the selection shade (0.04 against 0.06), so a selected row
    // gets no hover style that would weaken its highlight.
    if (selected) {
        std::move(row).bg(shade);
    } else {
        std::move(row).hover([hover](qui::StyleSetter& s) { s.bg(hover); });
    }
    QString name;
    fill_entry(row, entry, name);
    row.interactivity().role = qui::AccessibleRole::ListItem;
    row.interactivity().accessible_name = name;
    row.interactivity().accessible.selected = selected;
    return qui::into_element(std::move(row));
}

}  // namespace quillery
