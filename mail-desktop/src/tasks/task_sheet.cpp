/*
 * Builds the task sheet anew on each render from the state held in the editor. One draft is taken
 * at the start and handed to the title, the status, priority, estimate and label controls, the
 * source row and the score, while the due date, the notes and the input texts come from the editor
 * itself. Nothing here changes the task directly: click handlers get the shell and the editor back
 * through a view reference and call the setters, the save or the shell's sheet functions. Menus
 * are closures built later than the sheet, so they either copy the values they need or ask the
 * editor again.
 */
#include "tasks/task_sheet.h"

#include "ui/accessible.h"
#include "core/unicode.h"
#include "home/home_dates.h"
#include "i18n/dates.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "input/text_input_element_field.h"
#include "qui/text.h"
#include "shell/shell_click.h"
#include "tasks/due_calendar.h"
#include "tasks/due_time.h"
#include "tasks/score_explanation.h"
#include "tasks/task_editor.h"
#include "tasks/task_options.h"
#include "tasks/task_tags.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/chips.h"
#include "ui/dropdown.h"
#include "ui/menu.h"
#include "input/text_field.h"

#include <fmt/format.h>

#include <array>

namespace quillery {

namespace {

using Ref = ViewRef<TaskEditor>;

// Minutes, in menu order. Each number also ends an element id, so the values must differ from one
// another, and 0 is taken: it stands for no estimate there.
constexpr std::array<std::int64_t, 7> kEstimates{5, 10, 15, 30, 60, 120, 240};

// The dropdown comes back without a menu; the caller assigns one before rendering it. The width is
// that of the open menu, not of the button.
Dropdown sheet_dropdown(std::string id, QString label, std::string icon_name, float width) {
    Dropdown dropdown = new_dropdown(std::move(id), std::move(label), std::move(icon_name), ButtonVariant::Ghost,
                                     ButtonSize::Small, false);
    dropdown.menu_width = width;
    return dropdown;
}

// Returns the item unrendered, so that a caller can still add an icon or a coloured dot before
// calling render.
DropdownItem menu_item(const DropdownStateHandle& state, std::string id, QString label, bool selected,
                       ClickHandler click) {
    DropdownItem item;
    item.dropdown_state = state;
    item.id = std::move(id);
    item.label = std::move(label);
    item.selected = selected;
    item.on_click = std::move(click);
    return item;
}

// Focus is read on each render and decides the look: a focused field has a visible border, an idle
// one is transparent until hovered, so it reads as a heading. The 12 px pull to the left makes up
// for the field's inner padding and keeps the text near the column's edge.
qui::AnyElement title_field(Shell& shell, TaskEditor& editor, const TaskItem& task, qui::Window& window) {
    const Theme& theme = current_theme();
    const bool focused = editor.title_input->focus_handle.is_focused(window);
    const qui::Hsla subtle = theme.surface_subtle;
    qui::Div field = text_field(window, editor.title_input)
                         .id("task-title")
                         .ml(-12)
                         .py(5)
                         .px(11)
                         .bg(qui::hsla(0, 0, 0, 0))
                         .shadow({})
                         .font_weight(560)
                         .text_color(theme.text)
                         .border_color(focused ? theme.border_strong : qui::hsla(0, 0, 0, 0))
                         .on_click([focus = editor.title_input->focus_handle](const qui::ClickEvent&, qui::Window& w) {
                             // The handler sits on the whole box, so a click on the padding around
                             // the text focuses the input too.
                             w.focus(focus);
                         })
                         .child(stretching_input(window, editor.title_input));
    // The result of the call is dropped here and in the similar statements below: they rely on the
    // builder changing the object itself, which is why the variable is still used after std::move.
    if (!focused) std::move(field).hover([subtle](qui::StyleSetter& s) { s.bg(subtle); });
    qui::Div column = qui::div().flex().flex_col().flex_1().min_w(0).gap(4).child(std::move(field));
    // A new task has no creation to report yet, so the line appears only for one that already
    // exists.
    if (editor.is_existing) {
        const std::string when = date_time_label(std::chrono::time_point_cast<std::chrono::system_clock::duration>(task.createdAt));
        // The comparison is with the stored author word, not with a translation of it. The two
        // sentences take different arguments: only the time for one's own task, the name and then
        // the time for another author's.
        const std::string line = task.createdBy == "Tu" ? tr_args("Creato da te · %@", {when})
                                                        : tr_args("Creato da %@ · %@", {task.createdBy, when});
        std::move(column).child(qui::text(q(line)).id("task-created").text_size(12).text_color(theme.text_muted));
    }
    IconButton close{on_view(view_ref(shell, editor), [](Shell& s, TaskEditor&) { s.close_sheet(); }), t("Chiudi"), "xmark", "task-close", 30, 14};
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .items_start()
                                 .gap(8)
                                 .child(std::move(column))
                                 .child(qui::div().mt(4).child(
                                     accessible(close.render(window), qui::AccessibleRole::Button, t("Chiudi")))));
}

// A menu of one option per value, the current one selected: statuses and priorities.
template <class Value, std::size_t N, class Option, class Setter>
qui::AnyElement option_dropdown(Shell& shell, TaskEditor& editor, const char* id, const std::array<Option, N>& options,
                                const Option& current, Value Option::*value, Setter set, qui::Window& window) {
    // The closed button shows the text and icon of the option the draft has now, so it follows a
    // change at the next render.
    Dropdown dropdown = sheet_dropdown(id, t(current.text), current.icon, 220);
    const Ref ref = view_ref(shell, editor);
    // The options are captured by reference because both callers pass a table with static storage,
    // which outlives the menu; a local array must not be passed here. The id and the current value
    // are copied, since the arguments may be gone when the menu is built.
    dropdown.menu = [ref, id = std::string(id), &options, chosen = current.*value, value, set](
                        const DropdownStateHandle& state, qui::Window& w) {
        std::vector<qui::AnyElement> items;
        for (const Option& option : options) {
            DropdownItem item = menu_item(state, id + "-" + option.variant, t(option.text), option.*value == chosen,
                                          on_view(ref, [v = option.*value, set](Shell& s, TaskEditor& e) { set(e, s, v); }));
            item.icon = option.icon;
            items.push_back(item.render(w));
        }
        return items;
    };
    return dropdown.render(window);
}

// No estimate shows as a dash, which is different from an estimate of 0 minutes. The "%lld" in the
// key fits the 64-bit count passed to it.
QString estimate_text(std::optional<std::int64_t> minutes) {
    return minutes ? q(tr_args("%lld min", {*minutes})) : t("—");
}

qui::AnyElement estimate_dropdown(Shell& shell, TaskEditor& editor, const TaskItem& task, qui::Window& window) {
    Dropdown dropdown = sheet_dropdown("task-estimate", estimate_text(task.estimatedMinutes), "timer", 180);
    const Ref ref = view_ref(shell, editor);
    // Copied because the task is the draft local to render_task_sheet, which no longer exists when
    // the menu is built.
    const std::optional<std::int64_t> current = task.estimatedMinutes;
    dropdown.menu = [ref, current](const DropdownStateHandle& state, qui::Window& w) {
        std::vector<qui::AnyElement> items;
        // Compares optionals, so the dash is the selected item when there is no estimate. An
        // estimate outside the list, such as 45, still shows as "45 min" on the button but leaves
        // every item unselected.
        auto add = [&](std::optional<std::int64_t> minutes) {
            items.push_back(menu_item(state, "task-estimate-" + std::to_string(minutes.value_or(0)),
                                      estimate_text(minutes), minutes == current,
                                      on_view(ref, [minutes](Shell& s, TaskEditor& e) { set_task_estimate_field(e, s, minutes); }))
                                .render(w));
        };
        // The empty choice comes first and is how an estimate is cleared; its id is
        // "task-estimate-0".
        add(std::nullopt);
        for (std::int64_t minutes : kEstimates) add(minutes);
        return items;
    };
    return dropdown.render(window);
}

qui::AnyElement due_dropdown(Shell& shell, TaskEditor& editor, qui::Window& window) {
    // The label is worked out again at each render from the current time, so "Domani" turns into
    // "Oggi" at the first render after midnight in the local zone.
    Dropdown dropdown = sheet_dropdown("task-due", q(due_label(editor, utc_now(), local_zone())), "calendar", 296);
    const Ref ref = view_ref(shell, editor);
    dropdown.menu = [ref](const DropdownStateHandle& state, qui::Window& w) {
        std::vector<qui::AnyElement> rows;
        // Goes back to the editor when the menu is built, so the calendar shows the month and day
        // held at that moment and not those of the render that made the button. The rows are
        // filled by reference, so this counts on the callback running before the call returns; if
        // it does not run, the menu is empty.
        ref([&](Shell& s, TaskEditor& e) { rows = render_due_calendar(s, e, state, w); });
        return rows;
    };
    return dropdown.render(window);
}

// Offers one category as a menu item. The id and the label passed on click use the untranslated
// word, and only the visible name goes through the translator, so a change of language leaves both
// as they are.
qui::AnyElement category_item(const Ref& ref, const DropdownStateHandle& state, const CategoryLook& look,
                              const TaskItem& task, qui::Window& window) {
    bool selected = false;
    // Several labels can fall in the same category, and one is enough to select the item. The loop
    // therefore collects over all labels instead of keeping the result of the last one.
    for (const std::string& label : task.labels) selected |= task_category(label) == look.category;
    DropdownItem item = menu_item(state, "task-label-menu-" + std::string(look.word), t(std::string(look.name).c_str()),
                                  selected,
                                  on_view(ref, [label = std::string(look.word), category = look.category](Shell& s, TaskEditor& e) {
                                      toggle_label_category(e, s, label, category);
                                  }));
    item.leading = qui::into_element(qui::div().w(18).flex_shrink_0().flex().justify_center().child(
        qui::div().size(8).rounded(9999).bg(parse_hex_color(look.color, current_theme().text_muted))));
    return item.render(window);
}

// The category items, then the field for a label of one's own.
std::vector<qui::AnyElement> label_menu(const Ref& ref, const TaskEditor& editor, const DropdownStateHandle& state,
                                        qui::Window& w) {
    std::vector<qui::AnyElement> items;
    // The menu is built after the sheet, when the task may no longer be edited; it then has no
    // items. Below this line the optional can be dereferenced.
    if (!editor.task) return items;
    const TaskItem& edited = *editor.task;
    for (const CategoryLook& look : kCategoryLooks) items.push_back(category_item(ref, state, look, edited, w));
    items.push_back(qui::into_element(menu_separator()));
    IconButton plus{on_view(ref, [](Shell& s, TaskEditor& e) { add_custom_label(e, s); }), t("Aggiungi"), "plus", "task-add-label", 32, 13};
    // Escape in the label field is the field's own (it closes the sheet),
    // not the menu's, which would only close itself. The row hears the keys
    // of the menu focused as a whole too: those stay the menu's.
    std::weak_ptr<TextInput> field = editor.custom_label_input.shared();
    items.push_back(qui::into_element(qui::div()
                                          .flex()
                                          .flex_row()
                                          .items_center()
                                          .gap(6)
                                          .px(4)
                                          .pb(2)
                                          .on_key_down([field](const qui::KeyDownEvent& event, qui::Window& window) {
                                              // The input is held weakly, so this handler does not
                                              // keep it alive. Once it is gone, the lock gives
                                              // null and the key travels on unhandled.
                                              const auto input = field.lock();
                                              const qui::Keystroke& key = event.keystroke;
                                              // Only Escape without modifiers, pressed while the
                                              // input itself has the focus, is taken over; any
                                              // other key goes its normal way.
                                              if (!input || !input->focus_handle.is_focused(window) ||
                                                  key.key != "escape" || key.modifiers != qui::Modifiers{})
                                                  return;
                                              // Without this the same key press would go on to the
                                              // menu's handler as well.
                                              window.stop_propagation();
                                              input->escape();
                                          })
                                          .child(input_box(w, editor.custom_label_input, 32).id("task-custom-label"))
                                          .child(accessible(plus.render(w), qui::AccessibleRole::Button, t("Aggiungi")))));
    return items;
}

// The pills and the add button share one wrapping row, so the button follows the last label onto a
// new line when the width runs out.
qui::AnyElement labels_block(Shell& shell, TaskEditor& editor, const TaskItem& task, qui::Window& window) {
    const Ref ref = view_ref(shell, editor);
    qui::Div row = qui::div().flex().flex_row().flex_wrap().items_center().gap(6).py(2);
    for (const std::string& label : task.labels) {
        FilterPill chip;
        // The label itself makes the id, so the ids are distinct only as long as a task does not
        // hold the same label twice.
        chip.id = "task-label-" + label;
        chip.label = q(label_display_name(label));
        chip.dot = category_color(label);
        chip.trailing_icon = "xmark";
        // The whole pill is the click target, not just its cross. The label is copied into the
        // handler because the draft's list ends with this render.
        chip.on_click = on_view(ref, [label](Shell& s, TaskEditor& e) { toggle_task_label(e, s, label); });
        std::move(row).child(chip.render(window));
    }
    Dropdown add = sheet_dropdown("task-labels-add", t("Aggiungi"), "plus", 280);
    add.menu = [ref](const DropdownStateHandle& state, qui::Window& w) {
        std::vector<qui::AnyElement> items;
        ref([&](Shell&, TaskEditor& e) { items = label_menu(ref, e, state, w); });
        return items;
    };
    qui::Div holder = qui::div();
    // After a pill, the button moves 6 px left, which cancels the row's gap of 6 so that its own
    // padding alone makes the distance. With no labels the shift is left out, because
    // render_task_sheet then pulls the whole row 12 px left.
    if (!task.labels.empty()) std::move(holder).ml(-6);
    std::move(row).child(std::move(holder).child(add.render(window)));
    return qui::into_element(std::move(row));
}

// The task must have a source message, as its id is dereferenced for the click handler;
// render_task_sheet checks this before calling.
qui::AnyElement source_row(Shell& shell, TaskEditor& editor, const TaskItem& task, qui::Window& window) {
    const Theme& theme = current_theme();
    // Replaces a subject that is absent. One that is present but empty is caught where the text is
    // set, so both cases show the translated "Email" and not a blank row.
    const std::string subject = task.sourceSubject.value_or(tr("Email"));
    const QString label = t("Apri email");
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(8)
            .w_full()
            .child(qui::text(q(subject.empty() ? tr("Email") : subject))
                       .flex_1()
                       .min_w(0)
                       .truncate()
                       .text_size(13)
                       .text_color(theme.text_secondary))
            .child(accessible(Button("task-source", ButtonVariant::Ghost, ButtonSize::Small)
                                  .with_label(label)
                                  .with_icon("envelope")
                                  .on_click(on_view(view_ref(shell, editor), [id = *task.sourceMessageId](Shell& s, TaskEditor&) {
                                      open_task_source_message(s, id);
                                  }))
                                  .render(window),
                              qui::AccessibleRole::Button, label)));
}

// Needs no draft: the text is drawn by the notes input, and the box adds only padding, background
// and the click that focuses it.
qui::AnyElement notes_field(const TaskEditor& editor, qui::Window& window) {
    const Theme& theme = current_theme();
    const bool focused = editor.notes_input->focus_handle.is_focused(window);
    const qui::Hsla subtle = theme.surface_subtle;
    qui::Div field = qui::div()
                         .id("task-notes")
                         .flex()
                         .flex_row()
                         .ml(-12)
                         .py(8)
                         .px(12)
                         .rounded(12)
                         .text_color(theme.text)
                         .cursor_text()
                         .hover([subtle](qui::StyleSetter& s) { s.bg(subtle); })
                         .on_click([focus = editor.notes_input->focus_handle](const qui::ClickEvent&, qui::Window& w) {
                             w.focus(focus);
                         })
                         .child(stretching_input(window, editor.notes_input));
    // While the input has the focus, the hover colour stays on even after the pointer has left the
    // box.
    if (focused) std::move(field).bg(subtle);
    return qui::into_element(std::move(field));
}

qui::Hsla band_color(int band) { return band_look(band).color; }

qui::AnyElement score_block(Shell& shell, TaskEditor& editor, const TaskItem& draft, qui::Window& window) {
    const Theme& theme = current_theme();
    // Scores the draft and not the stored task, so a changed status, priority or due date moves
    // the number before anything is saved.
    const TaskScore score = score_task(draft, task_score_context(shell, editor));
    const bool open = editor.why_open;
    const QString why = t(open ? "Nascondi" : "Perché?");
    qui::Div row = qui::div()
                       .id("task-score")
                       .flex()
                       .flex_row()
                       .items_center()
                       .gap(6)
                       .text_size(13)
                       .text_color(theme.text_muted)
                       .child(qui::text(t("Priorità calcolata")))
                       .child(qui::text(q(std::to_string(score.score))).id("task-score-value").font_weight(560).text_color(
                           band_color(score.band)))
                       .child(qui::text(QStringLiteral("·")))
                       .child(render_band_badge(score.band))
                       .child(qui::div().flex_1())
                       .child(qui::div().mr(-12).child(accessible(
                           Button("task-why", ButtonVariant::Ghost, ButtonSize::Small)
                               .with_label(why)
                               .with_trailing_icon(open ? "chevron.up" : "chevron.down")
                               .on_click(on_view(view_ref(shell, editor), [](Shell& s, TaskEditor& e) { toggle_score_explanation(e, s); }))
                               .render(window),
                           qui::AccessibleRole::Button, why)));
    qui::Div block = qui::div().flex().flex_col().gap(8).child(std::move(row));
    // The closed state ends here, so the factors and reasons are turned into elements only while
    // the explanation is open.
    if (!open) return qui::into_element(std::move(block));
    qui::Div factors = qui::div().flex().flex_col().gap(8);
    for (const ScoreFactor& factor : score.factors) std::move(factors).child(score_factor_row(factor));
    qui::Div panel = qui::div()
                         .id("task-why-panel")
                         .flex()
                         .flex_col()
                         .gap(12)
                         .p(12)
                         .rounded(16)
                         .bg(theme.surface_subtle)
                         .child(std::move(factors));
    // An empty row would still count as a child of the panel and add its 12 px gap, so it is left
    // out when there are no reasons.
    if (!score.reasons.empty()) {
        qui::Div reasons = qui::div().flex().flex_row().flex_wrap().gap_x(12).gap_y(4);
        // Adds the captions to the row it is given, so the row must exist before this call and
        // goes into the panel after it.
        render_reason_captions(reasons, score.reasons, draft, theme.text_secondary);
        std::move(panel).child(std::move(reasons));
    }
    // The 6 points are written into the text, not read from the score. If the scoring rule
    // changes, this sentence and its translations have to change with it.
    std::move(panel).child(
        qui::text(t("Il punteggio si ricalcola da solo: sale avvicinandosi alla scadenza e più a lungo la richiesta resta "
                    "in attesa. \"In corso\" aggiunge 6 punti, \"In attesa\" lo riduce perché dipende da altri."))
            .text_size(12)
            .text_color(theme.text_muted));
    return qui::into_element(std::move(block).child(std::move(panel)));
}

// The stretching spacer separates the two sides: delete, if present, stays on the left, while
// cancel and save keep to the right even for a new task, which has no delete button. Whether save
// is enabled is decided at each render by can_save_task.
qui::AnyElement footer(Shell& shell, TaskEditor& editor, qui::Window& window) {
    const bool existing = editor.is_existing;
    qui::Div row = qui::div().flex().flex_row().items_center().gap(8).py(16).px(24);
    // The visible label and the accessible name come from the same translated text, so they cannot
    // drift apart.
    auto button = [&](const char* id, const char* label, ButtonVariant variant, ButtonSize size, bool disabled,
                      ClickHandler click) {
        const QString text = t(label);
        return accessible(Button(id, variant, size).with_label(text).set_disabled(disabled).on_click(std::move(click)).render(window),
                          qui::AccessibleRole::Button, text);
    };
    if (existing)
        std::move(row).child(button("task-delete", "Elimina", ButtonVariant::Danger, ButtonSize::Small, false,
                                    on_view(view_ref(shell, editor), [](Shell& s, TaskEditor& e) {
                                        // The task is looked up again at the click, since it may
                                        // have been cleared after the render. The click only opens
                                        // a confirmation sheet with the task's id; nothing is
                                        // deleted here.
                                        if (e.task)
                                            s.open_sheet(SheetKind::confirmation(ConfirmKind::delete_task(e.task->id)));
                                    })));
    return qui::into_element(
        std::move(row)
            .child(qui::div().flex_1())
            .child(button("task-cancel", "Annulla", ButtonVariant::Secondary, ButtonSize::Medium, false,
                          on_view(view_ref(shell, editor), [](Shell& s, TaskEditor&) { s.close_sheet(); })))
            .child(button("task-save", existing ? "Salva" : "Crea to-do", ButtonVariant::Primary, ButtonSize::Medium,
                          !can_save_task(editor), on_view(view_ref(shell, editor), [](Shell& s, TaskEditor& e) { save_task_editor(e, s); }))));
}

}  // namespace

// Compares calendar days in the given zone, which must not be null once a due date is set. Only
// today and tomorrow get a word of their own; other days, past ones included, appear as a date.
std::string due_label(const TaskEditor& editor, UtcTime now, const date::time_zone* zone) {
    if (!editor.has_due) return tr("Nessuna");
    const std::string typed = editor.time_input->input_text();
    const auto time = parse_due_time(typed);
    // A time that parses is padded to two digits, so 9 hours and 5 minutes give "09:05". Text that
    // does not parse is shown as typed, without the surrounding spaces, so the label stays in step
    // with the field while the user is still typing.
    const std::string time_text =
        time ? fmt::format("{:02}:{:02}", time->hours, time->minutes) : std::string(unicode::trim(typed));
    // The conversion to local time has to come before the cut to whole days. At 23:30 UTC on 4
    // March a zone one hour ahead already reads 00:30 on 5 March, so today is the 5th; cutting
    // first would give the 4th.
    const date::year_month_day today(date::floor<date::days>(zone->to_local(date::floor<std::chrono::seconds>(now))));
    if (editor.due_date == today) return tr_args("Oggi, %@", {time_text});
    // A year_month_day cannot have days added to it, so the sum goes through sys_days, which also
    // carries over month and year ends: 31 December plus one day is 1 January of the next year.
    if (editor.due_date == date::year_month_day(date::sys_days(today) + date::days(1)))
        return tr_args("Domani, %@", {time_text});
    std::string day = date_label(current_language(), editor.due_date);
    // The year is added only when it differs from the current one: with today in 2026, a due date
    // in March 2027 reads "5 mar 2027, 18:00", while one in 2026 has no year.
    if (editor.due_date.year() != today.year()) day += " " + std::to_string(static_cast<int>(editor.due_date.year()));
    return day + ", " + time_text;
}

qui::AnyElement task_property_block(const std::string& label, bool pull_left, qui::AnyElement content) {
    // The zero basis and zero minimum width let the value take what the label cell leaves and
    // shrink below its content, which a long subject needs in order to be truncated. The minimum
    // height of 36 equals the label cell's, so both line up on a one-line row.
    qui::Div value = qui::div().flex().flex_row().items_center().flex_1().flex_basis(qui::px(0)).min_w(0).min_h(36);
    if (pull_left) std::move(value).ml(-12);
    // Aligned to the top, so the label stays beside the first line when the labels wrap over
    // several lines.
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_start()
            .child(qui::div().w(110).h(36).flex_shrink_0().flex().items_center().child(
                qui::text(q(label)).text_size(13).text_color(current_theme().text_muted)))
            .child(std::move(value).child(std::move(content))));
}

// For values that are a single ghost button, whose padding calls for the pull to the left.
qui::AnyElement task_property_row(const std::string& label, qui::AnyElement control) {
    return task_property_block(label, true, std::move(control));
}

qui::AnyElement render_task_sheet(Shell& shell, TaskEditor& editor, qui::Window& window) {
    const std::optional<TaskItem> draft = editor_task_draft(editor, local_zone());
    // Without an edited task there is nothing to draw, but the box keeps the same id and the
    // sheet's width, so the sheet does not collapse.
    if (!draft) return qui::into_element(qui::div().id("task-sheet").w(kTaskSheetWidth));
    const Theme& theme = current_theme();
    qui::Div grid = qui::div()
                        .flex()
                        .flex_col()
                        .child(task_property_row(tr("Stato"), option_dropdown(shell, editor, "task-status", kStatusOptions,
                                                                              status_option(draft->status),
                                                                              &StatusOption::status, set_task_status_field,
                                                                              window)))
                        .child(task_property_row(tr("Priorità"),
                                                 option_dropdown(shell, editor, "task-priority", kPriorityOptions,
                                                                 priority_option(draft->priority), &PriorityOption::priority,
                                                                 set_task_priority_field, window)))
                        .child(task_property_row(tr("Scadenza"), due_dropdown(shell, editor, window)));
    // The typed time matters only when a due date is set, so without one the notice stays away
    // whatever the field holds. Its 110 px indent equals the label cell's width and puts it under
    // the due button.
    if (editor.has_due && !parse_due_time(editor.time_input->text()))
        std::move(grid).child(qui::div().pl(110).pb(4).child(invalid_time_notice()));
    // Added in a separate step so that the notice about the time falls directly below the due row.
    // The labels block is pulled left only when it has no pills, because then its first element is
    // the padded add button.
    std::move(grid)
        .child(task_property_row(tr("Tempo stimato"), estimate_dropdown(shell, editor, *draft, window)))
        .child(task_property_block(tr("Etichette"), draft->labels.empty(), labels_block(shell, editor, *draft, window)));
    // Tasks that do not come from a message have no such row. The check also guards source_row,
    // which dereferences the id, and the value is not pulled left because it starts with plain
    // text.
    if (draft->sourceMessageId)
        std::move(grid).child(task_property_block(tr("Email"), false, source_row(shell, editor, *draft, window)));
    qui::Div body = qui::div()
                        .flex()
                        .flex_col()
                        .gap(16)
                        .pt(16)
                        .pb(16)
                        .px(24)
                        .child(title_field(shell, editor, *draft, window))
                        .child(std::move(grid))
                        .child(notes_field(editor, window))
                        .child(score_block(shell, editor, *draft, window));
    // The divider and the footer stay outside the padded body, so the line runs across the full
    // width of the sheet and the footer sets its own padding.
    return qui::into_element(qui::div()
                                 .id("task-sheet")
                                 .flex()
                                 .flex_col()
                                 .w_full()
                                 .rounded(20)
                                 .child(std::move(body))
                                 .child(qui::div().h(1).w_full().bg(theme.border))
                                 .child(footer(shell, editor, window)));
}

}  // namespace quillery
