/*
 * Builds the writing-style page anew from the shell's snapshot, which may hold a stored profile,
 * and from the view state, which holds the stage of the analysis and the contact search.
 * render_style_page stacks the blocks in one column: the header with its button, a status line,
 * and then either the profile's sections or the empty block. Section builders read the profile and
 * return a null element when they have nothing to show. The one action wired up here is the click
 * that calls start_style_analysis; the outcome is seen when a later render reads the changed
 * state.
 */
#include "style_page/style_page.h"

#include "ui/accessible.h"
#include "core/unicode.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "style_page/style_analysis_run.h"
#include "style_page/style_contacts.h"
#include "style_page/style_items.h"
#include "style_page/style_time_text.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/icons.h"
#include "ui/page_blocks.h"
#include "input/text_field.h"

#include <algorithm>

namespace quillery {

namespace {

// The label depends on whether a profile is stored, not on the stage of the analysis, so it stays
// the same while a first analysis runs. The same string is given to the button and to the
// accessibility wrapper, so what is read aloud matches what is drawn.
qui::AnyElement analyze_button(Shell& shell, StyleViewState& style, qui::Window& window) {
    const QString label = q(tr(shell.snapshot().style_profile ? "Aggiorna analisi" : "Analizza le email inviate"));
    // Downloading and Analyzing block a second start, and without an account there is no mail to
    // read. Failed leaves the button enabled, so a failed analysis can be started again.
    const bool disabled = style_analysis_running(style.analysis) || shell.snapshot().accounts.empty();
    return accessible(Button("style-analyze", ButtonVariant::Primary, ButtonSize::Medium)
                          .with_label(label)
                          .set_disabled(disabled)
                          .on_click([ref = view_ref(shell, style)](const qui::ClickEvent&, qui::Window&) {
                              // The click comes after this render has returned, so the handler
                              // captures a view_ref and gets the shell and the view state back
                              // through it, not through the references passed to this function.
                              ref([](Shell& self, StyleViewState& view) { start_style_analysis(view, self); });
                          })
                          .render(window),
                      qui::AccessibleRole::Button, label);
}

// The fill is a child sized in percent of the track, so it follows the width of the page.
qui::Div progress_bar(std::uint64_t done, std::uint64_t total) {
    const Theme& theme = current_theme();
    // A total of 0 is raised to 1, so 0 of 0 draws an empty bar and does not divide by zero. Both
    // counts become doubles first because integer division would drop the fraction: 3 of 12 gives
    // 0.25 and a fill of 25 percent. A done count above the total stops at a full bar.
    const double fraction = std::min(1.0, static_cast<double>(done) / static_cast<double>(std::max<std::uint64_t>(total, 1)));
    return qui::div().id("style-progress").h(4).w_full().rounded(9999).bg(theme.surface_hover).overflow_hidden().child(
        qui::div().h_full().w(qui::pct(fraction * 100)).rounded(9999).bg(theme.accent));
}

// The stage of the analysis is tested before the stored profile, so progress or an error takes the
// place of the date of the last analysis. Each branch moves `line` out and returns at once, so it
// is used only once. The result is null when the analysis is idle and no profile exists.
qui::AnyElement status_line(const Shell& shell, const StyleViewState& style) {
    const Theme& theme = current_theme();
    const StyleAnalysisState& state = style.analysis;
    qui::Div line = qui::div().id("style-status").flex().flex_col().gap(8).text_size(13);
    if (const auto* downloading = std::get_if<style_analysis::Downloading>(&state)) {
        return qui::into_element(
            std::move(line)
                .child(qui::text(q(tr_args("Scarico le email inviate… %lld/%lld", {downloading->done, downloading->total})))
                           .text_color(theme.text))
                .child(progress_bar(downloading->done, downloading->total)));
    }
    // This stage carries no counts, so it gets a text without a bar.
    if (std::holds_alternative<style_analysis::Analyzing>(state))
        return qui::into_element(std::move(line).child(
            qui::text(q(tr("Analizzo saluti, chiusure e registro…"))).text_color(theme.text_secondary)));
    // The message is shown as stored in the state, without a lookup in the translations here. The
    // zero minimum width lets a long message shrink beside the icon instead of widening the row.
    if (const auto* failed = std::get_if<style_analysis::Failed>(&state))
        return qui::into_element(std::move(line).child(qui::div()
                                                           .flex()
                                                           .flex_row()
                                                           .items_center()
                                                           .gap(6)
                                                           .text_color(theme.danger)
                                                           .child(icon("exclamationmark.triangle.fill", 12, theme.danger))
                                                           .child(qui::text(q(failed->message)).flex_1().min_w(0))));
    // Only Idle gets this far, since the other three states have returned above.
    if (!shell.snapshot().style_profile) return nullptr;
    const WritingStyleProfile& profile = *shell.snapshot().style_profile;
    return qui::into_element(std::move(line).child(
        qui::text(q(tr_args("Ultima analisi %@ su %lld email", {relative_time_text(profile.analyzedAt), profile.analyzedCount})))
            .text_color(theme.text_muted)));
}

// Takes a share where 1 means all, and rounds only after scaling: 0.125 becomes 12.5 and then
// "13%". Rounding the share first would leave just 0% or 100% for values from 0 to 1.
QString percent(double fraction) { return QString::number(rounded_figure(fraction * 100)) + "%"; }

qui::Div stat_tiles(const WritingStyleProfile& profile) {
    // The caption arrives as an untranslated key and is translated here, while the note arrives
    // already translated, because two of the notes need arguments filled in by tr_args.
    const auto tile = [](std::string id, QString value, const char* caption, std::string note) {
        return style_stat_tile(std::move(value), q(tr(caption)), q(note)).id(std::move(id));
    };
    return qui::div()
        .flex()
        .flex_row()
        .gap(12)
        .child(tile("style-stat-count", QString::number(profile.analyzedCount), "Email analizzate",
                    tr("dalle cartelle Inviata")))
        .child(tile("style-stat-words", QString::number(profile.medianWords), "Parole per email", tr("valore tipico")))
        .child(tile("style-stat-formal", percent(profile.leiShare), "Registro formale",
                    tr_args("Prevalente: %@", {register_name(profile.overallRegister).toStdString()})))
        .child(tile("style-stat-exclamation", percent(profile.exclamationRate), "Con punto esclamativo",
                    tr_args("Frasi da %lld parole", {rounded_figure(profile.averageSentenceWords)})));
}

// Needs a summary text to appear at all: a sign-off name alone does not bring up the section.
qui::AnyElement summary_section(const WritingStyleProfile& profile) {
    // The optional is tested before it is dereferenced. A blank summary counts as missing, which
    // avoids a heading over an empty card.
    if (!profile.aiSummary || unicode::is_blank(*profile.aiSummary)) return nullptr;
    const Theme& theme = current_theme();
    // Stays null when the profile has no sign-off name; the section header then gets a null
    // element in the place of the signature note.
    qui::AnyElement sign_off;
    if (profile.signOffName)
        sign_off = qui::into_element(
            qui::text(q(tr_args("Firmi come «%@»", {*profile.signOffName}))).text_size(13).text_color(theme.text_secondary));
    return qui::into_element(qui::div()
                                 .id("style-summary")
                                 .flex()
                                 .flex_col()
                                 .gap(12)
                                 .child(section_header(q(tr("In breve")), std::nullopt, std::move(sign_off)))
                                 .child(card(20, 16).child(qui::text(q(*profile.aiSummary))
                                                               .text_size(14)
                                                               .line_height(qui::LineHeight::px(21))
                                                               .text_color(theme.text))));
}

// Both cards are built even for an empty list, so the two-column row keeps its shape. Each list is
// scaled on its own, so bars of equal length in the two cards need not mean equal counts.
qui::Div phrase_cards(const WritingStyleProfile& profile) {
    return qui::div()
        .flex()
        .flex_row()
        .items_start()
        .gap(16)
        .child(phrase_bars_card(q(tr("Come apri")), q(tr("Saluti iniziali più usati")), profile.topGreetings)
                   .id("style-greetings"))
        .child(phrase_bars_card(q(tr("Come chiudi")), q(tr("Chiusure più usate")), profile.topClosings)
                   .id("style-closings"));
}

qui::AnyElement phrases_section(const WritingStyleProfile& profile) {
    if (profile.commonPhrases.empty()) return nullptr;
    const Theme& theme = current_theme();
    qui::Div chips = qui::div().flex().flex_row().flex_wrap().gap(6);
    // The result of child() is dropped and `chips` is used again, so the loop relies on the call
    // adding to `chips` in place. The ids come from the position in the list, which keeps them
    // distinct even if a phrase appears twice.
    for (std::size_t i = 0; i < profile.commonPhrases.size(); ++i)
        std::move(chips).child(phrase_chip(profile.commonPhrases[i], theme.surface_subtle, theme.text, theme.text_muted)
                                   .id("style-phrase-" + std::to_string(i)));
    return qui::into_element(qui::div()
                                 .id("style-phrases")
                                 .flex()
                                 .flex_col()
                                 .gap(12)
                                 .child(section_header(q(tr("Espressioni ricorrenti")), q(tr("Frasi che usi spesso"))))
                                 .child(std::move(chips)));
}

// With a width the cell is fixed and does not shrink; without one it takes the room the fixed
// cells leave. The zero minimum width lets that flexible cell become narrower than its text, so
// that the text is truncated.
qui::Div column_title(const char* text, std::optional<double> width) {
    qui::Div cell = qui::div().flex().flex_row().child(qui::text(q(tr(text))).truncate());
    if (width) return std::move(cell).w(*width).flex_shrink_0();
    return std::move(cell).flex_1().min_w(0);
}

// The contacts are borrowed: each pointer must be non-null and stay valid while the rows are
// built. The four fixed columns take 60 + 190 + 160 + 90 = 500, and the contact column gets the
// rest. An empty list leaves the header row alone.
qui::Div contact_table(const std::vector<const ContactStyle*>& contacts) {
    const Theme& theme = current_theme();
    qui::Div table = card(0, 16).id("style-contacts").flex().flex_col().overflow_hidden().child(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .py(10)
            .px(16)
            .bg(theme.surface_subtle)
            .border_b(1)
            .border_color(theme.border)
            .text_size(12)
            .font_weight(560)
            .text_color(theme.text_muted)
            .child(column_title("Contatto", std::nullopt))
            .child(column_title("Email", 60).justify_end())
            .child(column_title("Saluto", 190).pl(16))
            .child(column_title("Chiusura", 160))
            .child(column_title("Registro", 90)));
    // Each row is told its position and the number of rows shown, so a filtered list counts as
    // complete in itself.
    for (std::size_t i = 0; i < contacts.size(); ++i)
        std::move(table).child(
            contact_style_row(*contacts[i], i, contacts.size(), theme.text, theme.text_muted).id("style-contact-" + std::to_string(i)));
    return table;
}

// The heading counts all contacts of the profile, while the table holds those shown_contacts
// returns for the search text. Typing in the field therefore changes the rows but not the number
// above them.
qui::Div contacts_section(const StyleViewState& style, const WritingStyleProfile& profile, qui::Window& window) {
    const TextInputHandle& input = style.contact_search;
    qui::Div search = input_box(window, input, 30).id("style-contact-search").w(220).flex_shrink_0();
    return qui::div()
        .flex()
        .flex_col()
        .gap(12)
        .child(section_header(q(tr("Come ti rivolgi ai contatti")),
                              q(tr_args("%lld destinatari", {static_cast<std::uint64_t>(profile.contacts.size())})),
                              qui::into_element(std::move(search))))
        .child(contact_table(shown_contacts(profile, input->text())));
}

qui::Div empty_block() {
    return card(0, 16).id("style-empty").flex().h(280).child(
        empty_state("text.quote", q(tr("Nessuna analisi ancora")),
                    q(tr("Quillery legge le email inviate e impara come scrivi e come ti rivolgi a ciascun contatto."))));
}

}  // namespace

// The page scaffold is used up in two steps: its column is moved out here to be filled, and its
// scroll area is moved at the end, when page_finish joins the two.
qui::AnyElement render_style_page(Shell& shell, StyleViewState& style, qui::Window& window) {
    PageScaffold page = page_scaffold("style-page", 900);
    qui::Div column = std::move(page.column)
                          .gap(24)
                          .child(page_header(q(tr("Stile di scrittura")),
                                             q(tr("Saluti, chiusure e registro (tu o Lei) imparati dalle email inviate. "
                                                  "L'analisi resta sul Mac.")),
                                             analyze_button(shell, style, window)));
    // The status may be null, and the test keeps it from being added as a child.
    if (qui::AnyElement status = status_line(shell, style)) std::move(column).child(std::move(status));
    // A stored profile is drawn whatever the stage, so the earlier figures stay on the page under
    // the progress or error line while a new analysis runs or after it fails.
    if (const auto& profile = shell.snapshot().style_profile) {
        std::move(column)
            .child(stat_tiles(*profile))
            .child(summary_section(*profile))
            .child(phrase_cards(*profile))
            .child(phrases_section(*profile))
            .child(contacts_section(style, *profile, window));
    } else if (std::holds_alternative<style_analysis::Idle>(style.analysis)) {
        // Reached only without a profile. While an analysis runs or after it fails, the status
        // line already says so, and a text about no analysis yet would contradict it.
        std::move(column).child(empty_block());
    }
    return qui::into_element(page_finish(std::move(page.scroll_area), std::move(column)));
}

}  // namespace quillery
