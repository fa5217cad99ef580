/*
 * Runs the task editor through the shell: a sheet is opened, its inputs are filled or sent events,
 * a save is made, and the outcome is read from the store, the editor and the open sheet. Each test
 * makes its own Editor, so no task or sheet carries over between tests. A sheet has to be opened
 * before the inputs are filled, since opening a new one resets them. Tests that look up a stored
 * task take its id from the editor before the save.
 */
#include "home/home_dates.h"
#include "shell/main_window_requests.h"
#include "tasks/new_task.h"
#include "tasks/task_editor.h"
#include "testing/store_probe.h"
#include "view_harness.h"

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

struct Editor {
    ViewHarness h{true};
    AppParts& app() { return *h.app; }
    TaskEditor& ed() { return h.app->task_editor; }
    void open_new() { app().shell.open_sheet(SheetKind::of(SheetKind::Kind::NewTask)); }
    void title(const std::string& text) { ed().title_input->set_input_text(text); }
    void time(const std::string& text) { ed().time_input->set_input_text(text); }
    // Reads from the store and not from the editor, so it tells what a save really wrote. The task
    // table has to be readable, which is why the test that drops it looks at the editor instead.
    std::optional<TaskItem> stored(const std::string& id) {
        auto tasks = app().store.load_tasks(true);
        for (const TaskItem& task : *tasks)
            if (task.id == id) return task;
        return std::nullopt;
    }
    // Subtracting the start of the local day leaves the time since local midnight. In a zone one
    // hour ahead of UTC, 06:05 UTC becomes 07:05 local and prints as "07:05".
    std::string local_hm(UtcTime moment) {
        const auto local = local_zone()->to_local(date::floor<std::chrono::seconds>(moment));
        const date::hh_mm_ss<std::chrono::seconds> hms(local - date::floor<date::days>(local));
        return fmt::format("{:02}:{:02}", hms.hours().count(), hms.minutes().count());
    }
};

TEST(TaskEditor, ANewTaskStartsEmptyDueTomorrowAtSixButWithoutADueDate) {
    Editor e;
    e.open_new();
    ASSERT_TRUE(e.ed().task);
    EXPECT_EQ(e.ed().task->createdBy, "Tu");
    EXPECT_EQ(e.ed().title_input->text(), "");
    EXPECT_EQ(e.ed().time_input->text(), "18:00");
    // The date and the time are filled in as a proposal. While has_due is false they are not
    // applied, so the task saved below gets no due date.
    EXPECT_FALSE(e.ed().has_due);
    EXPECT_FALSE(e.ed().is_existing);
    const auto tomorrow = date::floor<date::days>(local_zone()->to_local(date::floor<std::chrono::seconds>(utc_now() + 24h)));
    EXPECT_EQ(e.ed().due_date, date::year_month_day(tomorrow));
    // The title is still empty, which alone blocks the save.
    EXPECT_FALSE(can_save_task(e.app().task_editor));
    e.title("  Chiamare Luca  ");
    const std::string id = e.ed().task->id;
    save_task_editor(e.app().task_editor, e.app());
    EXPECT_FALSE(e.app().sheet);
    const auto saved = e.stored(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Chiamare Luca");
    EXPECT_FALSE(saved->dueDate);
}

TEST(TaskEditor, SaveRulesForTitlesTimesAndDueDates) {
    struct Case {
        const char* title;
        bool has_due;
        const char* time;
        bool can_save;
        std::optional<std::string> stored_time;  // local HH:MM of the stored due date
    };
    // The time counts only together with a due date: "24:00" blocks the save when has_due is true
    // and is ignored when it is false. A title of nothing but spaces is as good as an empty one.
    const std::vector<Case> cases{
        {"Pagare", true, "7.5", true, "07:05"},   {"Pagare", true, "0930", true, "09:30"},
        {"Pagare", true, "9", true, "09:00"},     {"Pagare", true, "24:00", false, {}},
        {"Pagare", true, "", false, {}},          {"Pagare", false, "24:00", true, {}},
        {"   ", false, "18:00", false, {}},       {"", true, "18:00", false, {}},
    };
    for (const Case& c : cases) {
        // A new editor for each row, because a refused save leaves its sheet open and would reach
        // into the next row.
        Editor e;
        e.open_new();
        e.title(c.title);
        e.time(c.time);
        e.ed().has_due = c.has_due;
        const std::string id = e.ed().task->id;
        EXPECT_EQ(can_save_task(e.app().task_editor), c.can_save) << c.title << " / " << c.time;
        // Called even when can_save_task says no, to show that the save itself refuses and writes
        // nothing.
        save_task_editor(e.app().task_editor, e.app());
        const auto saved = e.stored(id);
        EXPECT_EQ(saved.has_value(), c.can_save);
        EXPECT_EQ(e.app().sheet.has_value(), !c.can_save) << "a refused save keeps the sheet open";
        if (!saved) continue;
        ASSERT_EQ(saved->dueDate.has_value(), c.stored_time.has_value());
        if (c.stored_time) {
            EXPECT_EQ(e.local_hm(*saved->dueDate), *c.stored_time);
        }
    }
}

TEST(TaskEditor, EnterInTheTitleSavesWithoutTheLineBreakAndNotesKeepTheirSpaces) {
    Editor e;
    e.open_new();
    const std::string id = e.ed().task->id;
    // The notes go in first, since the title change below saves and closes the sheet at once.
    e.ed().notes_input->set_input_text("  prima riga\nseconda  ");
    e.ed().title_input->set_input_text("Richiamare\nil cliente");  // a paste of two lines, or Enter
    // No save is called here: handling this event takes the line break out and saves. The break is
    // removed and not replaced by a space, so the two lines join as "Richiamareil".
    e.ed().title_input->emit_event(InputEvent::Changed);
    const auto saved = e.stored(id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->title, "Richiamareil cliente");
    EXPECT_EQ(saved->notes, "  prima riga\nseconda  ");
    EXPECT_FALSE(e.app().sheet);
}

TEST(TaskEditor, CustomLabelsAreTrimmedLowerCasedAndMappedToTheirCategoryWord) {
    Editor e;
    e.open_new();
    struct Step {
        const char* typed;
        std::vector<std::string> labels;
        const char* left_in_field;
    };
    // The rows run in order on one editor, so each label list is the state left by the rows above
    // it. An entry that was dealt with empties the field, even if its label was already there; an
    // ignored one stays as typed.
    const std::vector<Step> steps{
        {" Cliente ", {"cliente"}, ""},
        {"Customer", {"cliente"}, ""},             // maps to cliente, already there
        {"cliente", {"cliente"}, "cliente"},       // exactly present: nothing happens
        {"   ", {"cliente"}, "   "},
        {"Invoice", {"cliente", "pagamento"}, ""},
        {"Progetto Alfa", {"cliente", "pagamento", "progetto alfa"}, ""},
    };
    for (const Step& step : steps) {
        e.ed().custom_label_input->set_input_text(step.typed);
        e.ed().custom_label_input->emit_event(InputEvent::Submit);
        EXPECT_EQ(e.ed().task->labels, step.labels) << step.typed;
        EXPECT_EQ(e.ed().custom_label_input->text(), step.left_in_field) << step.typed;
    }
}

TEST(TaskEditor, CategoryItemsRemoveOneLabelOfTheirCategoryAtATime) {
    Editor e;
    e.open_new();
    // Both "fattura" and "pagamento" belong to the payment category. The first toggle takes out
    // "fattura", the second "pagamento"; the third finds none of the category left and adds
    // "pagamento" at the end.
    e.ed().task->labels = {"fattura", "urgente", "pagamento"};
    toggle_label_category(e.app().task_editor, e.app(), "pagamento", TaskCategory::payment);
    EXPECT_EQ(e.ed().task->labels, (std::vector<std::string>{"urgente", "pagamento"}));
    toggle_label_category(e.app().task_editor, e.app(), "pagamento", TaskCategory::payment);
    EXPECT_EQ(e.ed().task->labels, (std::vector<std::string>{"urgente"}));
    toggle_label_category(e.app().task_editor, e.app(), "pagamento", TaskCategory::payment);
    EXPECT_EQ(e.ed().task->labels, (std::vector<std::string>{"urgente", "pagamento"}));
    // This toggle goes by the exact label and leaves other labels alone.
    toggle_task_label(e.app().task_editor, e.app(), "urgente");
    EXPECT_EQ(e.ed().task->labels, (std::vector<std::string>{"pagamento"}));
}

TEST(TaskEditor, MonthShiftsCarryIntoTheYearAndPickingADayMovesTheCalendar) {
    Editor e;
    e.open_new();
    using date::year_month_day;
    // The calendar month is held as the first day of that month, so these values can be compared
    // with it directly.
    auto month = [](int y, unsigned m) { return year_month_day(date::year{y} / date::month{m} / 1); };
    struct Case {
        year_month_day from;
        int shift;
        year_month_day to;
    };
    // The last row goes back over more than one year: 12 of the 15 months lead from March 2026 to
    // March 2025, the other 3 to December 2024.
    const std::vector<Case> cases{{month(2027, 1), 1, month(2027, 2)},
                                  {month(2026, 12), 1, month(2027, 1)},
                                  {month(2027, 1), -1, month(2026, 12)},
                                  {month(2026, 3), -15, month(2024, 12)}};
    for (const Case& c : cases) {
        e.ed().calendar_month = c.from;
        shift_calendar_month(e.app().task_editor, e.app(), c.shift);
        EXPECT_EQ(e.ed().calendar_month, c.to);
    }
    e.ed().calendar_month = month(2026, 4);
    // A short form that must outlive both picks and the removal below: the field keeps what was
    // typed and is not rewritten as 09:05.
    e.time("9:5");
    // The calendar shows April while the picked day is in March, so the pick has to move it.
    pick_due_day(e.app().task_editor, e.app(), date::year{2026} / 3 / 30);
    EXPECT_TRUE(e.ed().has_due);
    EXPECT_EQ(e.ed().calendar_month, month(2026, 3));
    remove_due_date(e.app().task_editor, e.app());
    EXPECT_FALSE(e.ed().has_due);
    pick_due_day(e.app().task_editor, e.app(), date::year{2026} / 3 / 31);
    EXPECT_EQ(e.ed().time_input->text(), "9:5");
}

TEST(TaskEditor, DoneStatusSetsCompletionOnceAndLeavingDoneClearsIt) {
    Editor e;
    e.open_new();
    e.title("Spedire il pacco");
    const std::string id = e.ed().task->id;
    set_task_status_field(e.app().task_editor, e.app(), TaskStatus::done);
    save_task_editor(e.app().task_editor, e.app());
    const auto first = e.stored(id);
    ASSERT_TRUE(first && first->completedAt);
    e.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::TaskDetail, id));
    EXPECT_TRUE(e.ed().is_existing);
    // Saving a done task again with no change of status must keep the first completion time and
    // not set a new one.
    save_task_editor(e.app().task_editor, e.app());
    EXPECT_EQ(e.stored(id)->completedAt, first->completedAt);
    e.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::TaskDetail, id));
    set_task_status_field(e.app().task_editor, e.app(), TaskStatus::doing);
    save_task_editor(e.app().task_editor, e.app());
    EXPECT_FALSE(e.stored(id)->completedAt);
}

TEST(TaskEditor, APendingTaskFillsTheSheetOnceAndADueDateShowsInLocalTime) {
    Editor e;
    TaskItem prepared = new_task("Rispondere a Giulia", "Quillery AI");
    prepared.notes = "dal messaggio";
    prepared.labels = {"cliente"};
    // 23:30 UTC is already the next day in Rome.
    prepared.dueDate = UtcTime(date::sys_days(date::year{2027} / 1 / 14) + 23h + 30min);
    ASSERT_TRUE(queue_new_task_sheet(e.h.app->shell.weak_shell(), prepared));
    ASSERT_TRUE(e.app().sheet);
    EXPECT_EQ(e.ed().title_input->text(), "Rispondere a Giulia");
    EXPECT_EQ(e.ed().task->labels, prepared.labels);
    EXPECT_TRUE(e.ed().has_due);
    EXPECT_EQ(e.ed().due_date, date::year{2027} / 1 / 15);
    EXPECT_EQ(e.ed().time_input->text(), "00:30");
    // The prepared task was used up by the first sheet, so an ordinary new sheet must come up
    // empty.
    e.open_new();
    EXPECT_EQ(e.ed().title_input->text(), "");
    EXPECT_FALSE(e.ed().has_due);
}

TEST(TaskEditor, MainWindowRequestsReplaceTheOpenSheetAndFailOnceTheWindowIsGone) {
    Editor e;
    ASSERT_TRUE(queue_new_task_sheet(e.h.app->shell.weak_shell(), new_task("Prima", "Quillery AI")));
    ASSERT_TRUE(queue_new_task_sheet(e.h.app->shell.weak_shell(), new_task("Seconda", "Quillery AI")));
    EXPECT_EQ(e.ed().title_input->text(), "Seconda");
    ASSERT_TRUE(open_ai_setup_on_main_window(e.h.app->shell.weak_shell()));
    ASSERT_TRUE(e.app().sheet);
    EXPECT_EQ(e.app().sheet->kind, SheetKind::Kind::AiSetup);

    // The inner scope destroys the second harness, so this weak pointer outlives its shell and
    // both requests must return false.
    std::weak_ptr<Shell> gone;
    {
        Editor other;
        gone = other.h.app->shell.weak_shell();
    }
    EXPECT_FALSE(queue_new_task_sheet(gone, new_task("Persa", "Quillery AI")));
    EXPECT_FALSE(open_ai_setup_on_main_window(gone));
}

TEST(TaskEditor, AFailedStoreWriteKeepsTheSheetOpenWithTheEdits) {
    Editor e;
    e.open_new();
    e.title("Pagare la fattura");
    // With the table gone the next task write fails, which is the way to reach the error path of
    // the save.
    ASSERT_TRUE(StoreProbe::with_connection(*e.h.store, [](sql::Connection& c) -> Result<void> {
        return c.run("DROP TABLE task", {});
    }));
    save_task_editor(e.app().task_editor, e.app());
    ASSERT_TRUE(e.app().toast);
    EXPECT_EQ(e.app().toast->kind, ToastKind::Error);
    ASSERT_TRUE(e.app().sheet);
    EXPECT_EQ(e.app().sheet->kind, SheetKind::Kind::NewTask);
    ASSERT_TRUE(e.ed().task);
    EXPECT_EQ(e.ed().title_input->text(), "Pagare la fattura");
}

TEST(TaskEditor, EscapeInAnyInputClosesTheSheetAndKeepsTheEditor) {
    Editor e;
    // Pointers to members let the same steps run for each input; the braced list needs them to be
    // of one type. The sheet is opened anew each round because Escape has closed it.
    for (auto input : {&TaskEditor::title_input, &TaskEditor::notes_input, &TaskEditor::custom_label_input,
                       &TaskEditor::time_input}) {
        e.open_new();
        e.title("Bozza");
        (e.ed().*input)->emit_event(InputEvent::Escape);
        EXPECT_FALSE(e.app().sheet);
        EXPECT_TRUE(e.ed().task);
    }
}

}  // namespace
}  // namespace quillery::test
