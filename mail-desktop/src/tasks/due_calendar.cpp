/*
 * Builds the rows of the due-date menu from the editor's state and does the date arithmetic behind
 * the month grid. render_due_calendar reads calendar_month, has_due and due_date, asks
 * calendar_weeks for the days and turns each into a day_cell. A click goes through the ViewRef to
 * shift_calendar_month, pick_due_day or remove_due_date, which are handed the shell and the editor
 * at that moment. The time field and the removal item follow the grid only while a due date is
 * set.
 */
#include "tasks/due_calendar.h"

#include "ui/accessible.h"
#include "home/home_dates.h"
#include "i18n/dates.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/text.h"
#include "shell/shell.h"
#include "tasks/due_time.h"
#include "tasks/task_editor.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/menu.h"
#include "input/text_field.h"

#include <fmt/format.h>

namespace quillery {

namespace {

// The most rows a month can need: 31 days starting on a Sunday take 6 + 31 = 37 cells, which is
// more than five rows of seven.
constexpr std::size_t kMaxWeeks = 6;

qui::AnyElement header(Shell& shell, TaskEditor& editor, qui::Window& window) {
    // Makes one handler per arrow with its number of months bound in. The ViewRef is captured by
    // value because the click comes after this function has returned.
    auto shift = [ref = view_ref(shell, editor)](int months) {
        return stopping_propagation([ref, months](const qui::ClickEvent&, qui::Window&) {
            ref([&](Shell& s, TaskEditor& e) { shift_calendar_month(e, s, months); });
        });
    };
    IconButton prev{shift(-1), std::nullopt, "chevron.left", "task-cal-prev", 28, 12};
    IconButton next{shift(1), std::nullopt, "chevron.right", "task-cal-next", 28, 12};
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .px(8)
            .pb(6)
            .child(qui::text(q(calendar_title(current_language(), editor.calendar_month)))
                       .id("task-cal-title")
                       .flex_1()
                       .font_weight(560))
            .child(accessible(prev.render(window), qui::AccessibleRole::Button, q(tr("Mese precedente"))))
            .child(accessible(next.render(window), qui::AccessibleRole::Button, q(tr("Mese successivo")))));
}

qui::AnyElement weekday_row() {
    const Theme& theme = current_theme();
    qui::Div row = qui::div().flex().flex_row().py(4);
    for (const std::string& name : short_weekday_names(current_language()))
        std::move(row).child(qui::div().flex_1().flex().justify_center().child(
            qui::text(q(name)).text_size(12).text_color(theme.text_muted)));
    return qui::into_element(std::move(row));
}

// The chosen day's look wins over today's, and today's over the dimming of other months, so a
// chosen today is white on accent. Comparing month numbers without the year is enough, since the
// grid reaches no further than the months next to the shown one.
qui::AnyElement day_cell(const ViewRef<TaskEditor>& ref, date::year_month_day day, unsigned shown_month,
                         std::optional<date::year_month_day> chosen, date::year_month_day today) {
    const Theme& theme = current_theme();
    qui::Div cell = qui::div()
                        .id(calendar_day_id(day))
                        .size(30)
                        .rounded(9999)
                        .flex()
                        .items_center()
                        .justify_center()
                        .text_size(13)
                        .cursor_pointer()
                        .on_click(stopping_propagation([ref, day](const qui::ClickEvent&, qui::Window&) {
                            ref([&](Shell& s, TaskEditor& e) { pick_due_day(e, s, day); });
                        }));
    qui::Hsla color = theme.text;
    int weight = 380;
    // An empty optional equals no day, so without a due date no cell is filled.
    if (chosen == day) {
        color = theme.white;
        weight = 560;
        std::move(cell).bg(theme.accent);
    } else {
        if (day == today) {
            color = theme.accent;
            weight = 560;
        } else if (static_cast<unsigned>(day.month()) != shown_month) {
            color = theme.text_muted.alpha_mul(0.6f);
        }
        // Copied so that the hover callback holds no reference to the theme. The chosen cell gets
        // no hover colour, which would hide its accent fill.
        const qui::Hsla hover = theme.surface_hover;
        std::move(cell).hover([hover](qui::StyleSetter& s) { s.bg(hover); });
    }
    // The visible text is only the day's number, so the accessible name has to supply the rest of
    // the date.
    cell.interactivity().role = qui::AccessibleRole::Button;
    cell.interactivity().accessible_name = q(date_label(current_language(), day));
    return qui::into_element(std::move(cell).child(
        qui::text(q(std::to_string(static_cast<unsigned>(day.day())))).font_weight(weight).text_color(color)));
}

qui::AnyElement time_row(const TaskEditor& editor, qui::Window& window) {
    const Theme& theme = current_theme();
    return qui::into_element(
        qui::div()
            .flex()
            .flex_row()
            .items_center()
            .gap(8)
            .px(12)
            .child(qui::text(q(tr("Orario"))).flex_1().text_size(13).text_color(theme.text_secondary))
            .child(qui::div().id("task-time").w(84).child(input_box(window, editor.time_input, 32))));
}

}  // namespace

std::string calendar_title(std::string_view language, date::year_month_day month) {
    return fmt::format("{} {}", upper_first_char(month_name(language, static_cast<unsigned>(month.month()))),
                       static_cast<int>(month.year()));
}

std::vector<std::array<date::year_month_day, 7>> calendar_weeks(date::year_month_day month) {
    const date::sys_days first = date::sys_days(month.year() / month.month() / 1);
    const date::sys_days last = date::sys_days(month.year() / month.month() / date::last);
    // c_encoding counts Sunday as 0; adding 6 modulo 7 makes Monday 0 and Sunday 6. 1 December
    // 2026 is a Tuesday, so (2 + 6) % 7 = 1 and the grid starts on 30 November.
    const unsigned since_monday = (date::weekday(first).c_encoding() + 6) % 7;
    date::sys_days start = first - date::days(since_monday);
    std::vector<std::array<date::year_month_day, 7>> weeks;
    while (weeks.size() < kMaxWeeks) {
        std::array<date::year_month_day, 7> week;
        for (int d = 0; d < 7; ++d) week[static_cast<std::size_t>(d)] = date::year_month_day(start + date::days(d));
        weeks.push_back(week);
        start += date::days(7);
        // Start is already the next Monday here. For December 2026 it reaches 4 January after five
        // rows and the loop ends; a 28-day February that starts on a Monday ends after four.
        if (start > last) break;
    }
    return weeks;
}

std::string calendar_day_id(date::year_month_day day) {
    return fmt::format("task-cal-{:04}-{:02}-{:02}", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                       static_cast<unsigned>(day.day()));
}

std::vector<qui::AnyElement> render_due_calendar(Shell& shell, TaskEditor& editor, const DropdownStateHandle& menu,
                                                 qui::Window& window) {
    const ViewRef<TaskEditor> ref = view_ref(shell, editor);
    // due_date counts only while has_due is set; otherwise its value is ignored.
    const std::optional<date::year_month_day> chosen =
        editor.has_due ? std::optional(editor.due_date) : std::nullopt;
    // The moment is moved to the local zone before it is cut to a day. Cutting first would give
    // the UTC date: at 23:30 UTC, a zone one hour ahead is already in the next day.
    const date::year_month_day today(
        date::floor<date::days>(local_zone()->to_local(date::floor<std::chrono::seconds>(utc_now()))));
    std::vector<qui::AnyElement> rows;
    rows.push_back(header(shell, editor, window));
    rows.push_back(weekday_row());
    const unsigned shown = static_cast<unsigned>(editor.calendar_month.month());
    for (const auto& week : calendar_weeks(editor.calendar_month)) {
        qui::Div row = qui::div().flex().flex_row();
        for (const date::year_month_day& day : week)
            std::move(row).child(qui::div().flex_1().flex().justify_center().py(1).child(
                day_cell(ref, day, shown, chosen, today)));
        rows.push_back(qui::into_element(std::move(row)));
    }
    if (!chosen) return rows;
    rows.push_back(qui::into_element(menu_separator()));
    rows.push_back(time_row(editor, window));
    // An empty field does not parse either, so it shows the notice too.
    if (!parse_due_time(editor.time_input->text()))
        rows.push_back(qui::into_element(qui::div().px(12).pt(6).child(invalid_time_notice())));
    rows.push_back(qui::into_element(menu_separator()));
    DropdownItem remove;
    remove.dropdown_state = menu;
    remove.id = "task-due-remove";
    remove.icon = "xmark";
    remove.label = q(tr("Rimuovi scadenza"));
    remove.on_click = [ref](const qui::ClickEvent&, qui::Window&) {
        ref([](Shell& s, TaskEditor& e) { remove_due_date(e, s); });
    };
    rows.push_back(remove.render(window));
    return rows;
}

}  // namespace quillery
