/*
 * Draws a task as a card on the board, as the gap it leaves during a drag and as the copy under
 * the pointer, and handles the drop. A drag runs through the editor's state: drawing the preview
 * calls start_task_drag, which sets dragging_task_id, and from then on render_task_card returns
 * the placeholder for that id. drop_task_on_column clears the id and, if the column changes,
 * stores last_moved_task, which gives the card its landing animation when it is next rendered.
 * Handlers run after the render that made them, so they reach the shell and editor through a
 * ViewRef and hold copies of the rest.
 */
#include "tasks/task_card.h"

#include "home/home_dates.h"
#include "i18n/dates.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "models/address.h"
#include "qui/animation.h"
#include "qui/fingerprint.h"
#include "qui/text.h"
#include "qui/window.h"
#include "shell/shell.h"
#include "tasks/score_explanation.h"
#include "tasks/task_editor_state.h"
#include "tasks/task_tags.h"
#include "theme/theme.h"
#include "ui/icons.h"
#include "ui/tooltip.h"

#include <cmath>
#include <functional>

namespace quillery {

namespace {

// Used when card_sizes has no entry for the dragged card.
constexpr double kPlaceholderHeight = 72;
// The lifted card's width when its payload carries no card_size.
constexpr double kPreviewWidth = 260;
// The bound is exclusive: a task due in 47 h 59 min is Soon, one due in exactly 48 h is Later.
constexpr auto kSoonWindow = std::chrono::hours(48);

std::string card_id(const std::string& task_id) { return "task-card-" + task_id; }

// Tints towards the contrast colour of the theme, white on dark and ink on light, so that one
// alpha gives a slight contrast on either background.
qui::Hsla faint(float alpha) {
    const Theme& theme = current_theme();
    return theme.dark ? qui::white().alpha_mul(alpha) : theme.ink.alpha_mul(alpha);
}

// The last item of the meta row gives way when even a line of its own is too
// narrow for it, ending its text in "…" rather than cut through.
qui::Div meta_item(std::string_view icon_name, QString text, bool last = false) {
    qui::Div item = qui::div().flex().flex_row().items_center().gap(3).child(icon(icon_name, 9));
    if (!last) return std::move(item).flex_shrink_0().child(qui::text(std::move(text)).whitespace_nowrap());
    // Both the item and its text need a minimum width of 0: a flex item does not otherwise shrink
    // below its content, and truncate would have nothing to shorten.
    return std::move(item).min_w(0).child(qui::text(std::move(text)).min_w(0).truncate());
}

// The due item ends the meta row only when the task has no estimate, and only then may it shrink.
// The caller checks that there is a due date.
qui::AnyElement due_meta(const TaskItem& task, bool lifted) {
    const Theme& theme = current_theme();
    const DueItem due = due_item(task, utc_now(), local_zone());
    const bool overdue = due.urgency == DueUrgency::Overdue, soon = due.urgency == DueUrgency::Soon;
    return qui::into_element(meta_item(overdue ? "exclamationmark.circle" : "calendar", q(due.text), !task.estimatedMinutes)
                                 .id(lifted ? std::string() : "task-due-" + task.id)
                                 .text_size(12)
                                 .font_weight(overdue || soon ? 480 : 380)
                                 .text_color(overdue ? theme.danger : soon ? theme.warning : theme.text_muted));
}

// Stays the drag's source while the card is lifted, so the preview goes on being drawn.
qui::Div placeholder(const std::string& id, const CardSizes& sizes) {
    // Taking the card's measured height keeps the cards below it from shifting when the
    // placeholder replaces it.
    const auto size = sizes.find(id);
    return qui::div()
                                 .id(card_id(id))
                                 .w_full()
                                 .h(size == sizes.end() ? kPlaceholderHeight : size->second.height())
                                 .flex_shrink_0()
                                 .rounded(10)
                                 .bg(faint(0.04f))
                                 .border(1)
                                 .border_color(faint(0.18f));
}

}  // namespace

// The values follow the field order of DraggedTask, so a field added there has to be added here in
// the same place. card_size stays empty until build_drag_preview looks it up.
DraggedTask dragged_task(const RankedTask& entry) {
    const auto& [task, score] = entry;
    return {task, task.id, score.factors, score.reasons, score.score, score.band, std::nullopt};
}

// Urgency compares exact moments while the text compares calendar days in the zone, so the two can
// differ. At 10:00, a task due at 09:00 the same day is Overdue and still reads "Oggi"; at 00:10,
// one due at 23:30 reads "Ieri" after only 40 minutes.
DueItem due_item(const TaskItem& task, UtcTime now, const date::time_zone* zone) {
    DueItem item;
    const UtcTime due = task.dueDate.value_or(now);
    // A finished task keeps the default Later, so due_meta never gives it the danger or warning
    // colour.
    if (task.status != TaskStatus::done) {
        if (due < now) item.urgency = DueUrgency::Overdue;
        else if (due - now < kSoonWindow) item.urgency = DueUrgency::Soon;
    }
    // Both moments are converted to local time before they are cut to days. Cutting in UTC would
    // put a task due shortly after local midnight on the wrong day in a zone ahead of UTC.
    const auto local = zone->to_local(date::floor<std::chrono::seconds>(due));
    const date::local_days day = date::floor<date::days>(local);
    const date::local_days today = date::floor<date::days>(zone->to_local(date::floor<std::chrono::seconds>(now)));
    if (day == today) item.text = tr("Oggi");
    else if (day == today + date::days(1)) item.text = tr("Domani");
    else if (day == today - date::days(1)) item.text = tr("Ieri");
    else item.text = date_label(current_language(), date::year_month_day(day));
    return item;
}

// Builds up to two lines. A task with score 72, due tomorrow and estimated at 30 minutes gets
// "Punteggio 72/100 · ..." and below it "Scadenza: Domani · Tempo stimato: 30 min", each part
// translated.
std::string task_card_tooltip(const RankedTask& entry, UtcTime now, const date::time_zone* zone) {
    const auto& [task, score] = entry;
    std::string tooltip = task.title;
    if (!score.reasons.empty()) {
        std::string joined;
        for (const std::string& reason : score.reasons) {
            if (!joined.empty()) joined += ", ";
            joined += localize_score_reason(reason, task);
        }
        // Replaces the title rather than adding to it; the title is the first line only when the
        // score gives no reasons.
        tooltip = tr_args("Punteggio %lld/100 · %@", {score.score, joined});
    }
    // The due day and the estimate, named in words.
    std::string meta;
    if (task.dueDate) meta = tr("Scadenza") + ": " + due_item(task, now, zone).text;
    if (task.estimatedMinutes)
        meta += (meta.empty() ? "" : " · ") + tr("Tempo stimato") + ": " + tr_args("%lld min", {*task.estimatedMinutes});
    return meta.empty() ? tooltip : tooltip + "\n" + meta;
}

// The due date, estimate and source count only by being present, so moving a due day leaves the
// digest as it was. The result is for comparison within one run: std::hash need not give the same
// values in another process, so it must not be stored.
std::uint64_t task_card_content(const RankedTask& entry, std::uint64_t language) {
    const auto& [task, score] = entry;
    const std::hash<std::string> hash;
    qui::Fingerprint digest;
    digest.add(language).add(hash(task.title)).add(task.status == TaskStatus::done).add(score.band);
    digest.add(task.dueDate.has_value()).add(task.estimatedMinutes.has_value()).add(task.sourceFrom.has_value());
    for (const std::string& label : task.labels) digest.add(hash(label));
    // The count closes the variable-length run of label hashes.
    return digest.add(task.labels.size()).value();
}

// Tries the pieces between commas and semicolons in turn and names the first one that parses as an
// address. If none does, the whole stored text comes back unchanged, separators included. Each
// pass drops a piece and its separator, so the loop ends at the last piece at the latest.
std::string task_source_name(const std::string& source_from) {
    std::string_view rest = source_from;
    while (true) {
        const std::size_t cut = rest.find_first_of(",;");
        if (const auto address = parse_mail_address(rest.substr(0, cut))) return address_display_name(*address);
        if (cut == std::string_view::npos) return source_from;
        rest.remove_prefix(cut + 1);
    }
}

// The calls through std::move drop their result and go on using body, labels, meta and source, so
// the builder has to change those objects in place. Passing lifted blanks the element ids, which
// also keeps the copy from repeating the ids of a card in the column.
qui::AnyElement render_task_card_body(const TaskItem& task, int band, bool lifted) {
    const Theme& theme = current_theme();
    const bool done = task.status == TaskStatus::done;
    qui::Div body = qui::div().flex().flex_col().gap(6);
    qui::Text title = qui::text(q(task.title)).font_weight(480).line_clamp(3).text_color(done ? theme.text_muted : theme.text);
    if (done) title = std::move(title).line_through();
    std::move(body).child(std::move(title));
    if (!task.labels.empty()) {
        qui::Div labels = qui::div().flex().flex_row().flex_wrap().gap_x(8).gap_y(2);
        for (const std::string& label : task.labels) std::move(labels).child(render_label_tag(label));
        std::move(body).child(std::move(labels));
    }
    // An item with no room beside the others goes on to the next line whole.
    qui::Div meta = qui::div().flex().flex_row().flex_wrap().items_center().gap_x(10).gap_y(4);
    // A finished task shows no band; its muted, struck-through title marks it instead.
    if (!done) std::move(meta).child(render_band_badge(band).flex_shrink_0());
    if (task.dueDate) std::move(meta).child(due_meta(task, lifted));
    if (task.estimatedMinutes)
        std::move(meta).child(meta_item("clock", q(tr_args("%lld min", {*task.estimatedMinutes})), true)
                                  .id(lifted ? std::string() : "task-estimate-" + task.id)
                                  .text_size(12)
                                  .text_color(theme.text_muted));
    std::move(body).child(std::move(meta));
    if (task.sourceFrom) {
        qui::Div source = qui::div()
                              .id(lifted ? std::string() : "task-source-" + task.id)
                              .flex()
                              .flex_row()
                              .items_center()
                              .gap(4)
                              .min_w(0)
                              .text_size(12)
                              .text_color(theme.text_muted)
                              .child(icon("envelope", 12))
                              .child(qui::text(q(task_source_name(*task.sourceFrom))).flex_1().min_w(0).truncate());
        // The line shows the sender, so the subject is offered only on hover, and only when there
        // is one to show.
        if (!lifted && task.sourceSubject && !task.sourceSubject->empty())
            std::move(source).tooltip(tooltip_for(q(*task.sourceSubject)));
        std::move(body).child(std::move(source));
    }
    return qui::into_element(std::move(body));
}

// Returns one of three things: the placeholder while this card is being dragged, the plain card,
// or the card wrapped in its landing animation if it was the last one moved. The first two carry
// the same element id and drag payload, so the drag keeps its source when the card gives way to
// the placeholder.
qui::AnyElement render_task_card(Shell& shell, TaskEditor& editor, const RankedTask& entry, qui::Window&) {
    const auto& [task, score] = entry;
    const CardSizes& sizes = *editor.card_sizes;
    const ViewRef<TaskEditor> ref = view_ref(shell, editor);
    const std::string id = task.id;
    // The payload is copied into the closure, so the preview shows the task as it was at this
    // render. The result is passed out through built because the ref callback itself returns
    // nothing.
    auto preview = [ref, payload = dragged_task(entry)](qui::Window& w) -> qui::AnyElement {
        qui::AnyElement built = nullptr;
        ref([&](Shell& s, TaskEditor& e) { built = build_drag_preview(s, e, payload, w); });
        return built;
    };
    if (editor.dragging_task_id == task.id)
        return qui::into_element(placeholder(task.id, sizes).on_drag(dragged_task(entry), preview));
    const Theme& theme = current_theme();
    const qui::Hsla strong = theme.border_strong, hover_shadow = theme.ink.alpha_mul(0.08f);
    // Only records which card the menu belongs to and where it opens. Both the right button and
    // the context menu event come here, and a second call just overwrites the anchor.
    const auto open_menu = [ref, id](QPointF at, qui::Window&) {
        ref([&](Shell& s, TaskEditor& e) {
            e.card_menu_anchor = CardMenuAnchor{id, at};
            s.redraw();
        });
    };
    qui::Div card = qui::div()
                        .id(card_id(id))
                        .track_focus(editor.card_focus[id])
                        .relative()
                        .flex()
                        .flex_col()
                        .gap(6)
                        .p(12)
                        .rounded(10)
                        .bg(theme.surface)
                        .border(1)
                        .border_color(theme.border)
                        .shadow({{theme.ink.alpha_mul(0.04f), 0, 1, 4, 0, false}})
                        .flex_shrink_0()
                        .cursor_pointer()
                        .hover([strong, hover_shadow](qui::StyleSetter& s) {
                            s.border_color(strong).shadow({{hover_shadow, 0, 1, 12, 0, false}});
                        })
                        .tooltip(tooltip_for(q(task_card_tooltip(entry, utc_now(), local_zone()))))
                        .on_click([ref, id](const qui::ClickEvent&, qui::Window&) {
                            ref([&](Shell& s, TaskEditor& e) {
                                // Closes a card menu left open, so that it does not stay behind
                                // the sheet.
                                e.card_menu_anchor.reset();
                                s.open_sheet(SheetKind::with_id(SheetKind::Kind::TaskDetail, id));
                            });
                        })
                        .on_mouse_down(qui::MouseButton::Right, [open_menu](const qui::MouseDownEvent& event, qui::Window& w) {
                            // Keeps the press from also reaching handlers of the elements around
                            // the card.
                            w.stop_propagation();
                            open_menu(event.position, w);
                        })
                        .on_context_menu(open_menu)
                        .on_drag(dragged_task(entry), preview)
                        .child(render_task_card_body(task, score.band));
    if (task.status == TaskStatus::done) std::move(card).opacity(0.7);
    card.interactivity().role = qui::AccessibleRole::ListItem;
    card.interactivity().accessible_name = q(task.title);
    // The stored move is not cleared here, so the card stays wrapped under the same animation name
    // until another move replaces it.
    const std::optional<MovedTask>& landed = editor.last_moved_task;
    if (!landed || landed->task_id != id) return qui::into_element(std::move(card));
    // The generation is part of the name because the same card can be moved again: "id#1" and
    // "id#2" give different keys, so the second landing is a new animation and not the finished
    // first one.
    const std::size_t key = std::hash<std::string>{}(id + "#" + std::to_string(landed->generation));
    const qui::Animation settle{std::chrono::milliseconds(100), qui::ease_out_cubic};
    return qui::into_element(qui::with_animation(std::move(card), "task-landed-" + std::to_string(key), settle,
                                                 [](qui::Div& e, double p) {
                                                     // Multiplies rather than assigns, so a finished card
                                                     // settles at its own 0.7 and not at 1. Halfway
                                                     // through, at p = 0.5, the card has half its final
                                                     // opacity and sits 3 px above its place.
                                                     e.style().opacity *= p;
                                                     e.style().inset.top = qui::px(-6 * (1 - p));
                                                 }));
}

void start_task_drag(TaskEditor& editor, Shell& shell, const std::string& task_id) {
    // build_drag_preview calls this whenever it builds the preview. Without the early return each
    // preview would request a redraw, which would build the next preview, for as long as the drag
    // lasts.
    if (editor.dragging_task_id == task_id && !editor.card_menu_anchor) return;
    editor.dragging_task_id = task_id;
    editor.card_menu_anchor.reset();
    shell.redraw();
}

// Works on a copy because the payload is const and its size is looked up only now. Building the
// preview is also what marks the drag as started, so this has an effect on the editor beyond
// drawing.
qui::AnyElement build_drag_preview(Shell& shell, TaskEditor& editor, const DraggedTask& payload, qui::Window&) {
    DraggedTask copy = payload;
    const CardSizes& sizes = *editor.card_sizes;
    if (const auto size = sizes.find(copy.id); size != sizes.end()) copy.card_size = size->second;
    start_task_drag(editor, shell, copy.id);
    return render_lifted_card(copy);
}

// Sets font, text size and text colour itself, which the card in the column does not. The measured
// height is a minimum, so the content can still grow the box.
qui::AnyElement render_lifted_card(const DraggedTask& dragged) {
    const Theme& theme = current_theme();
    qui::Div box = qui::div()
                       .flex()
                       .flex_col()
                       .gap(6)
                       .p(12)
                       .rounded(10)
                       .border(1)
                       .border_color(theme.accent.alpha_mul(0.45f))
                       .bg(theme.surface)
                       .shadow({{theme.ink.alpha_mul(0.10f), 0, 2, 12, 0, false}, {theme.ink.alpha_mul(0.16f), 0, 10, 48, 0, false}})
                       .font_family("Google Sans Flex")
                       .text_size(14)
                       .text_color(theme.text)
                       .child(render_task_card_body(dragged.task, dragged.band, true));
    if (dragged.card_size) std::move(box).w(dragged.card_size->width()).min_h(dragged.card_size->height());
    else std::move(box).w(kPreviewWidth);
    // Eases out steeply: at half time p is 1 - 0.5^5, about 0.97, so the card is already almost 3
    // px up and nearly opaque.
    const qui::Animation lift{std::chrono::milliseconds(90), [](double t) { return 1 - std::pow(1 - t, 5); }};
    return qui::into_element(qui::with_animation(std::move(box), "task-lift", lift, [](qui::Div& e, double p) {
        e.style().opacity = 0.9 + 0.1 * p;
        e.style().margin.top = qui::px(-3 * p);
    }));
}

// The payload holds the status from when the card was rendered, and that decides whether this is a
// move. A drop back on the same column ends the drag without a landing.
void drop_task_on_column(TaskEditor& editor, Shell& shell, TaskStatus column, const DraggedTask& payload) {
    editor.dragging_task_id.reset();
    if (payload.task.status != column) {
        // The new count makes this landing distinct from earlier ones of the same card. It is
        // recorded before the status is set, so a redraw caused by that change already finds it.
        editor.task_move_counter += 1;
        editor.last_moved_task = MovedTask{payload.id, editor.task_move_counter};
    }
    shell.set_task_status(payload.id, column);
    shell.redraw();
}

}  // namespace quillery
