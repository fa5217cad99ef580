#include "palette/palette.h"

#include "accounts/new_account_checks.h"
#include "app/mail_app.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "palette/palette_rows.h"
#include "qui/text.h"
#include "qui/window.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/menu.h"
#include "ui/motion.h"
#include "ui/page_blocks.h"
#include "input/text_field.h"

namespace quillery {

namespace {

qui::AnyElement results_list(const std::shared_ptr<MailApp>& app, qui::Window& window,
                             const std::vector<PaletteEntry>& rows, std::size_t selected, const std::string& query) {
    const Theme& theme = current_theme();
    // The rows are the scrolling list's own children, so the keys can bring one into view.
    qui::Div column = qui::div()
                          .id("palette-results")
                          .flex()
                          .flex_col()
                          .max_h(440)
                          .overflow_y_scroll()
                          .track_scroll(app->palette.results_scroll)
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
        if (!previous || std::string_view(previous) != caption) std::move(column).child(menu_section_label(t(caption)));
        previous = caption;
        std::move(column).child(render_palette_row(app, window, rows[i], i, i == selected));
    }
    return qui::into_element(std::move(column));
}

// The first row shows with its group caption above it; any other is just brought into view.
void scroll_to_selected_row(MailApp& app) {
    if (app.palette.selected == 0) app.palette.results_scroll.set_offset({});
    else app.palette.results_scroll.scroll_to_element(palette_row_id(app.palette.selected));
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
    if (empty_query)
        std::move(row).child(qui::div().flex_1()).child(qui::text(
            t(settings_mode ? "Scrivi per cercare tra le impostazioni" : "Scrivi per cercare in tutte le caselle")));
    return qui::into_element(std::move(row));
}

}  // namespace

void clear_text_input(TextInput& input, const std::string& placeholder) {
    input.set_input_text("");
    input.set_placeholder(placeholder);
    input.notify();
}

void focus_search(MailApp& app, qui::Window& window) {
    if (focus_provider_search(app.account_form, app, window)) return;
    const bool reopening = app.palette.open;
    app.palette.open = true;
    app.palette.settings_mode = app.section.kind == Section::Kind::Settings;
    app.palette.selected = 0;
    scroll_to_selected_row(app);
    if (!reopening) ++app.palette.openings;
    clear_text_input(*app.palette_input, tr(app.palette.settings_mode ? "Cerca impostazioni" : "Cerca nella posta"));
    window.focus(app.palette_input->focus_handle);
    app.notify();
}

void toggle_palette(MailApp& app, qui::Window& window) {
    if (app.palette.open) {
        close_palette(app);
        return;
    }
    focus_search(app, window);
}

void close_palette(MailApp& app) {
    if (!app.palette.open) return;  // Escape closes it from the input and again as the layer's
    app.palette.open = false;
    app.palette.message_cache.reset();
    if (app.window) app.window->focus(app.focus);
    app.notify();
}

std::size_t drawn_palette_selection(const MailApp& app, std::size_t rows) {
    return rows == 0 ? 0 : std::min(app.palette.selected, rows - 1);
}

void move_palette_selection(MailApp& app, int step) {
    const std::size_t n = palette_results(app).size();
    if (n == 0) return;
    const auto from = static_cast<std::int64_t>(drawn_palette_selection(app, n));
    const auto count = static_cast<std::int64_t>(n);
    app.palette.selected = static_cast<std::size_t>(((from + step) % count + count) % count);
    scroll_to_selected_row(app);
}

void activate_palette_entry(MailApp& app, const PaletteEntry& entry) {
    close_palette(app);
    if (const auto* found = std::get_if<MessageResult>(&entry)) {
        app.navigate(Section::with_id(Section::Kind::Folder, found->message.folderId));
        app.mailbox.reveal_message_id = found->message.id;
    } else if (const auto* all = std::get_if<ShowAllResults>(&entry)) {
        app.navigate(Section::inbox());
        app.search_input->set_input_text(all->query);
    } else if (const auto* section = std::get_if<SectionEntry>(&entry)) {
        app.navigate(section->section);
    } else if (std::holds_alternative<NewMessage>(entry)) {
        app.open_composer_window({});
    } else if (const auto* label = std::get_if<LabelResult>(&entry)) {
        app.navigate(Section::with_id(Section::Kind::Label, label->id));
    } else if (const auto* setting = std::get_if<SettingResult>(&entry)) {
        app.navigate(Section::settings(setting->page));
    }
    app.notify();
}

void on_palette_input_event(MailApp& app, InputEvent event) {
    switch (event) {
        case InputEvent::Changed:
            app.palette.selected = 0;
            scroll_to_selected_row(app);
            break;
        case InputEvent::Submit: {
            const std::vector<PaletteEntry> rows = palette_results(app);
            // The highlighted row is the one opened, even when the rows shrank under a stale selection.
            if (!rows.empty()) activate_palette_entry(app, PaletteEntry(rows[drawn_palette_selection(app, rows.size())]));
            break;
        }
        case InputEvent::Escape: close_palette(app); break;
        case InputEvent::Up: move_palette_selection(app, -1); break;
        case InputEvent::Down: move_palette_selection(app, 1); break;
        default: break;
    }
    app.notify();
}

qui::AnyElement render_palette(const std::shared_ptr<MailApp>& app, qui::Window& window) {
    const Theme& theme = current_theme();
    const std::vector<PaletteEntry> rows = palette_results(*app);
    const std::size_t selected = drawn_palette_selection(*app, rows.size());
    const std::string query = palette_query(*app);
    const qui::Hsla border = theme.dark ? qui::white().with_alpha(0.14f) : theme.ink.alpha_mul(0.14f);
    const auto ink = [&](float k) { return theme.ink.alpha_mul(k); };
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
                                   .child(stretching_input(window, app->palette_input).text_size(17))
                                   .child(keycap(QStringLiteral("esc"))))
                        .child(divider())
                        .child(results_list(app, window, rows, selected, query))
                        .child(divider())
                        .child(footer(app->palette.settings_mode, query.empty()));
    card.interactivity().role = qui::AccessibleRole::Dialog;
    card.interactivity().accessible_name = q(app->palette_input->placeholder);
    const std::string opening = std::to_string(app->palette.openings);
    qui::Div sliding = qui::with_animation(std::move(card), "palette-card-" + opening,
                                           ui::motion::ease_out_animation(std::chrono::milliseconds(230)),
                                           [](qui::Div& e, double p) {
                                               e.style().opacity = static_cast<float>(p);
                                               e.style().inset.top = qui::px(-8 * (1 - p));
                                           });
    std::weak_ptr<MailApp> weak = app;
    qui::Div backdrop = qui::div()
                            .id("palette-backdrop")
                            .absolute()
                            .inset_0()
                            .bg(qui::black().with_alpha(theme.dark ? 0.35f : 0.12f))
                            .on_click([weak](const qui::ClickEvent&, qui::Window&) {
                                if (auto self = weak.lock()) close_palette(*self);
                            })
                            // Escape in the input closes it and goes on; held here, it closes nothing else.
                            .layer({.dismiss = [weak](qui::Window&) {
                                if (auto self = weak.lock()) close_palette(*self);
                            }})
                            .child(qui::div().absolute().top(96).left(0).right(0).flex().flex_row().justify_center().child(
                                std::move(sliding)));
    return qui::into_element(qui::with_animation(std::move(backdrop), "palette-backdrop-in-" + opening,
                                                 ui::motion::ease_out_animation(std::chrono::milliseconds(170)),
                                                 [](qui::Div& e, double p) { e.style().opacity = static_cast<float>(p); }));
}

}  // namespace quillery
