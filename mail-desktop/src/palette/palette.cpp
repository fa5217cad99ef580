/*
 * Runs the command palette: opening and closing it, handling its keys, opening the chosen row and
 * drawing it over a backdrop. The rows are asked for again on each render, move and submit, while
 * the state keeps only an index into them. Drawing, moving and submitting therefore clamp that
 * index to the rows of the moment before using it. Activation closes the palette first and then
 * navigates, and input events end in a redraw.
 */
#include "palette/palette.h"

#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "palette/palette_rows.h"
#include "palette/palette_state.h"
#include "qui/text.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/motion.h"
#include "ui/page_blocks.h"
#include "input/text_field.h"

namespace quillery {

namespace {

// Rows, selection and query come from the caller, so the list, the highlight and the empty message
// all describe the same moment.
qui::AnyElement results_list(Shell& shell, PaletteState& palette, const TextInputHandle& search_input, qui::Window& window,
                             const std::vector<PaletteEntry>& rows, std::size_t selected, const std::string& query) {
    const Theme& theme = current_theme();
    // The rows are the scrolling list's own children, so the keys can bring one into view.
    qui::Div column = qui::div()
                          .id("palette-results")
                          .flex()
                          .flex_col()
                          .max_h(440)
                          .overflow_y_scroll()
                          .track_scroll(palette.results_scroll)
                          .p(8)
                          .gap(2);
    column.interactivity().role = qui::AccessibleRole::List;
    column.interactivity().accessible_name = t("Risultati");
    if (rows.empty()) {
        // The padding sits on a box: a text element lays out its glyphs edge to edge.
        std::move(column).child(qui::div().id("palette-no-results").p(12).text_size(13).text_color(theme.text_muted).child(
            qui::text(q(tr_args("Nessuna impostazione per «%@»", {query})))));
    }
    const char* previous = nullptr;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const char* caption = palette_group_caption(rows[i]);
        // A caption is added when its text differs from the row before, so the rows must arrive
        // grouped: groups A, A, B give two captions, but A, B, A would show A twice. The texts are
        // compared, not the pointers.
        if (!previous || std::string_view(previous) != caption) std::move(column).child(menu_section_label(t(caption)));
        previous = caption;
        std::move(column).child(render_palette_row(shell, palette, search_input, window, rows[i], i, i == selected));
    }
    return qui::into_element(std::move(column));
}

// The first row shows with its group caption above it; any other is just brought into view.
void scroll_to_selected_row(PaletteState& palette) {
    if (palette.selected == 0) palette.results_scroll.set_offset({});
    else palette.results_scroll.scroll_to_element(palette_row_id(palette.selected));
}

qui::AnyElement footer(bool settings_mode, bool empty_query) {
    qui::Div row = qui::div()
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(16)
                       .px(20)
                       .py(10)
                       .flex_shrink_0()
                       .text_size(12)
                       .text_color(current_theme().text_muted)
                       .child(qui::text(t("↑↓ per scegliere")))
                       .child(qui::text(t("↵ per aprire")));
    // The empty flex_1 box takes the spare width and pushes the hint to the right edge. The hint
    // goes away once there is a query.
    if (empty_query)
        std::move(row).child(qui::div().flex_1()).child(qui::text(
            t(settings_mode ? "Scrivi per cercare tra le impostazioni" : "Scrivi per cercare in tutte le caselle")));
    return qui::into_element(std::move(row));
}

}  // namespace

// Notifies last, when both the text and the placeholder are in place.
void clear_text_input(TextInput& input, const std::string& placeholder) {
    input.set_input_text("");
    input.set_placeholder(placeholder);
    input.notify();
}

// Opens the palette, or starts it over when it is already open: the text is emptied, the first row
// selected and the mode taken again from the section shown.
void focus_search(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input, qui::Window& window) {
    // A sheet that takes the focus for its own search ends the request here, with the palette's
    // state untouched.
    if (shell.focus_sheet_search(window)) return;
    // Read before open is set. A request made while the palette is open must not raise openings,
    // since a new number would play the entrance again.
    const bool reopening = palette.open;
    palette.open = true;
    // Set before the input is cleared, because the placeholder depends on it. The same placeholder
    // later serves as the dialog's accessible name.
    palette.settings_mode = shell.shown_section().kind == Section::Kind::Settings;
    palette.selected = 0;
    scroll_to_selected_row(palette);
    if (!reopening) ++palette.openings;
    clear_text_input(*palette_input, tr(palette.settings_mode ? "Cerca impostazioni" : "Cerca nella posta"));
    window.focus(palette_input->focus_handle);
    shell.redraw();
}

// Opening goes through focus_search, so with a searchable sheet in front this may focus the
// sheet's field and leave the palette closed.
void toggle_palette(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input, qui::Window& window) {
    if (palette.open) {
        close_palette(palette, shell);
        return;
    }
    focus_search(palette, shell, palette_input, window);
}

void close_palette(PaletteState& palette, Shell& shell) {
    if (!palette.open) return;  // Escape closes it from the input and again as the layer's
    palette.open = false;
    // Cached messages are kept only while the palette is open.
    palette.message_cache.reset();
    // The focus is left in the closing palette: the window gives it back to
    // what opened it (else to a stop of the page), with its ring for a
    // keyboard user. Moving it here would keep it on the window's root,
    // where no ring shows and Tab starts over.
    shell.redraw();
}

// Gives the index to use when the rows have shrunk: a stored 7 with 3 rows left gives 2. The
// stored index is not changed. With no rows the result is 0, which is no valid index, so callers
// that read a row check for an empty list first.
std::size_t drawn_palette_selection(const PaletteState& palette, std::size_t rows) {
    return rows == 0 ? 0 : std::min(palette.selected, rows - 1);
}

void move_palette_selection(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input, int step) {
    const std::size_t n = palette_results(palette, shell, palette_input).size();
    if (n == 0) return;
    // Steps from the highlighted row, not from the stored index: with 7 stored and 3 rows, Up goes
    // from 2 to 1.
    const auto from = static_cast<std::int64_t>(drawn_palette_selection(palette, n));
    const auto count = static_cast<std::int64_t>(n);
    // Wraps at both ends. The remainder keeps its sign in C++, so the count is added before a
    // second remainder: with 5 rows, Up from 0 gives -1, then 4, and Down from 4 gives 0, then 5,
    // then 0. Signed types are needed for the step of -1.
    palette.selected = static_cast<std::size_t>(((from + step) % count + count) % count);
    scroll_to_selected_row(palette);
}

void activate_palette_entry(PaletteState& palette, Shell& shell, const TextInputHandle& search_input,
                            const PaletteEntry& entry) {
    // Closing resets message_cache, so the entry must not refer into the palette's state. The
    // submit path passes a copy of its own.
    close_palette(palette, shell);
    // The palette opens over a sheet or dialog; what goes to another page
    // closes those first, so nothing is confirmed on a page no longer shown.
    // A new message opens a window of its own and leaves them.
    if (qui::Window* window = shell.main_window(); window && !std::holds_alternative<NewMessage>(entry))
        window->dismiss_open_layers();
    if (const auto* found = std::get_if<MessageResult>(&entry)) {
        // Shows the folder the message is in, whichever section was open before.
        shell.reveal_message(Section::with_id(Section::Kind::Folder, found->message.folderId), found->message.id);
    } else if (const auto* all = std::get_if<ShowAllResults>(&entry)) {
        // Hands the query over from the palette to the search input, with the inbox as the section
        // shown. The text is the one stored in the entry, not read again from the palette's input.
        shell.navigate(Section::inbox());
        search_input->set_input_text(all->query);
    } else if (const auto* section = std::get_if<SectionEntry>(&entry)) {
        shell.navigate(section->section);
    } else if (std::holds_alternative<NewMessage>(entry)) {
        shell.open_composer_window({});
    } else if (const auto* label = std::get_if<LabelResult>(&entry)) {
        shell.navigate(Section::with_id(Section::Kind::Label, label->id));
    } else if (const auto* setting = std::get_if<SettingResult>(&entry)) {
        shell.navigate(Section::settings(setting->page));
    }
    shell.redraw();
}

void on_palette_input_event(PaletteState& palette, Shell& shell, const TextInputHandle& palette_input,
                            const TextInputHandle& search_input, InputEvent event) {
    switch (event) {
        case InputEvent::Changed:
            // The old index belonged to the previous results, so a changed query starts again at
            // the first row.
            palette.selected = 0;
            scroll_to_selected_row(palette);
            break;
        case InputEvent::Submit: {
            // The rows are asked for at the moment of the key press and may differ from those last
            // drawn. With none, Enter does nothing and the palette stays open.
            const std::vector<PaletteEntry> rows = palette_results(palette, shell, palette_input);
            // The highlighted row is the one opened, even when the rows shrank under a stale selection.
            if (!rows.empty())
                activate_palette_entry(palette, shell, search_input,
                                       PaletteEntry(rows[drawn_palette_selection(palette, rows.size())]));
            break;
        }
        case InputEvent::Escape: close_palette(palette, shell); break;
        case InputEvent::Up: move_palette_selection(palette, shell, palette_input, -1); break;
        case InputEvent::Down: move_palette_selection(palette, shell, palette_input, 1); break;
        default: break;
    }
    // Moving the selection does not redraw by itself, so this is what shows the new highlight.
    shell.redraw();
}

// Does not look at palette.open: whether the palette is drawn at all is the caller's decision.
qui::AnyElement render_palette(Shell& shell, PaletteState& palette, const TextInputHandle& palette_input,
                               const TextInputHandle& search_input, qui::Window& window) {
    const Theme& theme = current_theme();
    const std::vector<PaletteEntry> rows = palette_results(palette, shell, palette_input);
    // Clamped once here and passed on, so the highlighted row is the one Enter would open for the
    // same rows.
    const std::size_t selected = drawn_palette_selection(palette, rows.size());
    const std::string query = palette_query(palette_input);
    const qui::Hsla border = theme.dark ? qui::white().with_alpha(0.14f) : theme.ink.alpha_mul(0.14f);
    const auto ink = [&](float k) { return theme.ink.alpha_mul(k); };
    // The card lies inside the backdrop, whose click handler closes the palette; block_clicks
    // keeps a click on the card from counting as one outside it.
    qui::Div card = qui::div()
                        .id("palette")
                        .w(640)
                        .flex()
                        .flex_col()
                        .relative()
                        .rounded(20)
                        .border(1)
                        .border_color(border)
                        .bg(theme.surface)
                        .shadow({{ink(0.08f), 0, 3, 6, 0, false}, {ink(0.07f), 0, 11, 11, 0, false},
                                 {ink(0.04f), 0, 26, 15, 0, false}})
                        .block_clicks()
                        .child(qui::div()
                                   .h(60)
                                   .flex()
                                   .flex_row()
                                   .items_center()
                                   .gap(12)
                                   .px(20)
                                   .flex_shrink_0()
                                   .child(icon("magnifyingglass", 18, theme.text_muted))
                                   .child(stretching_input(window, palette_input).text_size(17))
                                   .child(keycap(QStringLiteral("esc"))))
                        .child(divider())
                        .child(results_list(shell, palette, search_input, window, rows, selected, query))
                        .child(divider())
                        .child(footer(palette.settings_mode, query.empty()));
    card.interactivity().role = qui::AccessibleRole::Dialog;
    card.interactivity().accessible_name = q(palette_input->placeholder);
    // The number goes into both animation names. Redraws during one opening keep the names and let
    // the animations run on, while the next opening gets new names and plays them from the start.
    const std::string opening = std::to_string(palette.openings);
    qui::Div sliding = qui::with_animation(std::move(card), "palette-card-" + opening,
                                           ui::motion::ease_out_animation(std::chrono::milliseconds(230)),
                                           [](qui::Div& e, double p) {
                                               e.style().opacity = static_cast<float>(p);
                                               // The card starts 8 px above its place and comes
                                               // down to it as p reaches 1.
                                               e.style().inset.top = qui::px(-8 * (1 - p));
                                           });
    // The handlers below run after this function has returned, so they reach the shell and the
    // state through this reference instead of capturing the parameters.
    const ViewRef<PaletteState> ref = view_ref(shell, palette);
    qui::Div backdrop = qui::div()
                            .id("palette-backdrop")
                            .absolute()
                            .inset_0()
                            .bg(qui::black().with_alpha(theme.dark ? 0.35f : 0.12f))
                            .on_click([ref](const qui::ClickEvent&, qui::Window&) {
                                ref([](Shell& s, PaletteState& p) { close_palette(p, s); });
                            })
                            // Escape in the input closes it and goes on; held here, it closes nothing else.
                            .layer({.dismiss = [ref](qui::Window&) {
                                ref([](Shell& s, PaletteState& p) { close_palette(p, s); });
                            }})
                            .child(qui::div().absolute().top(96).left(0).right(0).flex().flex_row().justify_center().child(
                                std::move(sliding)));
    // The backdrop holds the card, so its fade covers both. It ends at 170 ms, while the card's
    // own fade and slide go on to 230 ms.
    return qui::into_element(qui::with_animation(std::move(backdrop), "palette-backdrop-in-" + opening,
                                                 ui::motion::ease_out_animation(std::chrono::milliseconds(170)),
                                                 [](qui::Div& e, double p) { e.style().opacity = static_cast<float>(p); }));
}

}  // namespace quillery
