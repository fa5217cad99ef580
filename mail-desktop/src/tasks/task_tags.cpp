/*
 * Builds the small display pieces for a task's label, band and score reasons. The label pieces ask
 * for a task category first, and labels without one fall back to capitalised words and a fixed
 * colour. The badge draws its bars, text and colour from one band look, so the three agree. The
 * score context is kept in the editor state and reloaded only when the shell's snapshot revision
 * changes.
 */
#include "tasks/task_tags.h"

#include "home/home_dates.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "tasks/score_explanation.h"
#include "tasks/task_category_table.h"
#include "tasks/task_editor_state.h"
#include "theme/theme.h"
#include "ui/icons.h"

namespace quillery {

std::string label_display_name(std::string_view label) {
    if (const auto category = task_category(label)) return tr(category_look(*category).name);
    std::string out;
    std::size_t start = 0;
    // Copies the label piece by piece and adds one blank for each blank found, so the spacing
    // survives. For "ab cd" the first pass takes "ab" and moves start to 3; the second finds no
    // blank, takes "cd" and stops.
    while (true) {
        const std::size_t blank = label.find(' ', start);
        out += upper_first_char(label.substr(start, blank == std::string_view::npos ? label.npos : blank - start));
        if (blank == std::string_view::npos) break;
        out += ' ';
        start = blank + 1;
    }
    return out;
}

qui::Hsla category_color(std::string_view label) {
    const auto category = task_category(label);
    return parse_hex_color(category ? category_look(*category).color : kUncategorisedColor, current_theme().text_muted);
}

qui::Div render_label_tag(std::string_view label) {
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(4)
        .text_size(12)
        .text_color(current_theme().text_secondary)
        .child(qui::div().size(6).flex_shrink_0().rounded(9999).bg(category_color(label)))
        .child(qui::text(QString::fromStdString(label_display_name(label))).truncate());
}

BandLook band_look(int band) {
    const Theme& theme = current_theme();
    // Bands 1 to 3 run from most to least urgent; any other number, zero and negatives included,
    // gets the lowest look with no filled bar.
    switch (band) {
        case 1: return {"Critica", theme.danger, 3};
        case 2: return {"Alta", theme.warning, 2};
        case 3: return {"Media", theme.accent, 1};
        default: return {"Bassa", theme.text_muted, 0};
    }
}

qui::Div render_band_badge(int band) {
    const Theme& theme = current_theme();
    const BandLook look = band_look(band);
    qui::Div bars = qui::div().flex().flex_row().items_end().gap(1.5);
    // The bars grow to heights 4, 6.5 and 9. Band 2 has two filled bars, so j = 0 and 1 take its
    // colour and the tallest keeps the border colour.
    for (int j = 0; j < 3; ++j)
        std::move(bars).child(qui::div()
                                  .w(2.5)
                                  .h(4 + 2.5 * j)
                                  .rounded(0.5)
                                  .bg(j < look.filled_bars ? look.color : theme.border_strong));
    return qui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(4)
        .text_size(12)
        .font_weight(480)
        .text_color(look.color)
        .child(std::move(bars))
        .child(qui::text(QString::fromStdString(tr(look.name))));
}

qui::Div icon_caption(std::string_view icon_name, QString text) {
    return qui::div().flex().flex_row().items_center().gap(3).child(icon(icon_name, 9)).child(
        qui::text(std::move(text)));
}

void render_reason_captions(qui::Div& into, const std::vector<std::string>& reasons, const TaskItem& task,
                            qui::Hsla color) {
    for (const std::string& reason : reasons)
        std::move(into).child(icon_caption("arrow.up.right", QString::fromStdString(localize_score_reason(reason, task)))
                                  .text_size(12)
                                  .text_color(color));
}

TaskScoreContext task_score_context(const Shell& shell, TaskEditor& editor) {
    std::optional<CachedScoreContext>& cache = editor.score_context;
    // A load that yields nothing is stored as an empty context under the current revision, so it
    // is not repeated on each call but only once the revision moves on.
    if (!cache || cache->data_revision != shell.snapshot_revision()) {
        auto loaded = shell.archive().load_task_score_context(utc_now(), std::nullopt);
        cache = CachedScoreContext{shell.snapshot_revision(), loaded ? std::move(*loaded) : empty_task_score_context()};
    }
    // Works on a copy: the time is set anew on every call, while the cached context stays as
    // loaded.
    TaskScoreContext context = cache->context;
    context.now = utc_now();
    return context;
}

}  // namespace quillery
