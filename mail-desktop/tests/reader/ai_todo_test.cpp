// The AI to-do from the model's answer to the filled-in new-task sheet: the
// task built from a suggestion or from the message alone, its due date
// window, the date line the prompt gets, and the job's end in the window.
#include "i18n/translator.h"
#include "reader/ai_todo.h"
#include "tasks/task_editor_state.h"
#include "view_harness.h"

#include <date/date.h>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// The zone belongs to the library's database, so callers must not delete it; locate_zone throws
// when the name is unknown.
const date::time_zone* rome() { return date::locate_zone("Europe/Rome"); }

// Takes wall clock time in Rome and gives UTC, so the same hour moves with summer time: 18:00 on 9
// March 2025 is 17:00 UTC, on 30 March it is 16:00 UTC. to_sys throws for a local time that the
// clock change skips or repeats.
UtcTime rome_time(date::year_month_day day, std::chrono::minutes at) {
    return std::chrono::time_point_cast<UtcTime::duration>(rome()->to_sys(date::local_days{day} + at));
}

// Noon on Monday 10 March 2025 in Rome, 11:00 UTC. The due date cases and the prompt's date line
// are all worked out from this moment.
const UtcTime kNow = rome_time(date::year{2025} / 3 / 10, 12h);

// The id, sender and address come back in the task's source fields. The date lies two hours before
// kNow, so a task that took the mail's date as its creation time would fail the createdAt check.
MailMessage message_with(std::string subject) {
    MailMessage m;
    m.id = "f|7";
    m.accountId = "a";
    m.subject = std::move(subject);
    m.fromName = "Giulia Neri";
    m.fromAddress = "giulia@cliente.it";
    m.date = kNow - 2h;
    return m;
}

TEST(AiTodo, DueDatesFromYesterdayToAYearAheadAtSixInTheEvening) {
    struct Case {
        std::string due;
        // Unset means the suggested date is dropped: the task is still made, but without a due
        // date.
        std::optional<UtcTime> expected;
    };
    // Counted from 10 March 2025, the window runs from one day back to 366 days on, both ends
    // included. Each end has a case just inside and one just outside. A date not written
    // year-month-day is dropped like one out of range.
    const std::vector<Case> cases{
        {"2025-03-09", rome_time(date::year{2025} / 3 / 9, 18h)},  // yesterday stays
        {"2025-03-08", std::nullopt},                              // two days ago
        {"2026-03-11", rome_time(date::year{2026} / 3 / 11, 18h)},  // 366 days ahead
        {"2026-03-12", std::nullopt},
        {"2025-03-30", rome_time(date::year{2025} / 3 / 30, 18h)},  // the day the clocks go forward
        {"10/03/2025", std::nullopt},
    };
    for (const Case& c : cases) {
        // The fields go by position: title, notes, labels, due date, priority, estimated minutes.
        TaskSuggestion suggestion{"Preparare il preventivo", "", {}, c.due, std::nullopt, std::nullopt};
        EXPECT_EQ(task_from_ai_result(message_with("Richiesta"), suggestion, kNow, rome()).dueDate, c.expected) << c.due;
    }
}

TEST(AiTodo, ASuggestionOrTheMessageAloneMakeTheTask) {
    // Texts such as the creator's name and the missing subject depend on the installed language,
    // so the test picks one rather than rely on what ran before.
    install_catalog(load_catalog("it"));
    const TaskSuggestion suggestion{"Inviare il preventivo a Giulia", "Entro venerdì",
                                    {"cliente", "preventivo"},         std::nullopt,
                                    "high",                            45};
    const TaskItem task = task_from_ai_result(message_with("Richiesta"), suggestion, kNow, rome());
    EXPECT_EQ(task.title, "Inviare il preventivo a Giulia");
    EXPECT_EQ(task.createdBy, "Quillery AI");
    EXPECT_EQ(task.notes, "Entro venerdì");
    EXPECT_EQ(task.priority, TaskPriority::high);
    EXPECT_EQ(task.labels, (std::vector<std::string>{"cliente", "preventivo"}));
    EXPECT_EQ(task.estimatedMinutes, 45);
    EXPECT_EQ(task.sourceMessageId, "f|7");
    EXPECT_EQ(task.sourceFrom, "Giulia Neri <giulia@cliente.it>");
    EXPECT_EQ(task.createdAt, kNow);
    // Each known word maps to its own priority, and a suggestion without one gets normal.
    for (const auto& [word, priority] : std::vector<std::pair<std::optional<std::string>, TaskPriority>>{
             {"urgent", TaskPriority::urgent}, {"low", TaskPriority::low}, {"normal", TaskPriority::normal},
             {std::nullopt, TaskPriority::normal}}) {
        TaskSuggestion s = suggestion;
        s.priority = word;
        EXPECT_EQ(task_from_ai_result(message_with("x"), s, kNow, rome()).priority, priority);
    }
    // Without a suggestion the subject becomes the title, with the blanks around it trimmed, and
    // the creator is the user ("Tu") instead of the AI.
    const TaskItem plain = task_from_ai_result(message_with("  Fattura di marzo "), std::nullopt, kNow, rome());
    EXPECT_EQ(plain.title, "Fattura di marzo");
    EXPECT_EQ(plain.createdBy, "Tu");
    EXPECT_EQ(plain.priority, TaskPriority::normal);
    EXPECT_FALSE(plain.dueDate);
    EXPECT_EQ(plain.sourceMessageId, "f|7");
    install_catalog(load_catalog("en"));
    // A subject of blanks alone trims to nothing, so the title falls back to the catalog's text,
    // here in English.
    EXPECT_EQ(task_from_ai_result(message_with(" "), std::nullopt, kNow, rome()).title, "(no subject)");
    install_catalog(load_catalog("it"));
}

TEST(AiTodo, ThePromptGetsTodayInEnglish) {
    // The Italian catalog may still be installed from the test before, yet the day and month names
    // must come out in English.
    EXPECT_EQ(todo_today_text(kNow, rome()), "Monday 10 March 2025 (2025-03-10)");
    // A one-digit day stays unpadded in the words (1 March) and is padded in the ISO form (03-01).
    // 23:30 in Rome is 22:30 UTC.
    EXPECT_EQ(todo_today_text(rome_time(date::year{2025} / 3 / 1, 23h + 30min), rome()),
              "Saturday 1 March 2025 (2025-03-01)");
}

TEST(AiTodo, TheJobEndsInTheNewTaskSheetOrAnErrorToast) {
    install_catalog(load_catalog("it"));
    ViewHarness harness;
    harness.settle();
    AppParts& app = *harness.app;
    const MailMessage message = message_with("Ordine 42");
    // No model on this machine: the start fails with the engine's own text.
    create_ai_todo(app.reader, app, message);
    // A failed start must leave no pending id, since a pending one turns later requests away.
    EXPECT_FALSE(app.reader.todo_pending_id);
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->text, "Impossibile creare il to-do: Modello locale non disponibile.");
    EXPECT_EQ(app.toast->kind, ToastKind::Error);
    EXPECT_FALSE(app.sheet);
    // While one runs a second request does nothing.
    app.reader.todo_pending_id = "f|1";
    // Clears the first failure's toast, so that a toast after the next call could only come from
    // that call. The pending id is another message's, which shows that the guard holds for any
    // running job.
    app.toast.reset();
    create_ai_todo(app.reader, app, message);
    EXPECT_FALSE(app.toast);
    // An answer without an action: the notice, then the sheet with the subject as title.
    finish_ai_todo(app.reader, app, message, std::string("NONE"));
    // The pending id was "f|1" and the answer is for "f|7", so finishing clears it without
    // comparing the two.
    EXPECT_FALSE(app.reader.todo_pending_id);
    ASSERT_TRUE(app.toast);
    EXPECT_EQ(app.toast->text, "L'AI non ha trovato azioni in questa email: completa tu il to-do.");
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.sheet->kind, SheetKind::Kind::NewTask);
    // The task is optional, so the ASSERT has to come before the reads through it below.
    ASSERT_TRUE(app.task_editor.task);
    EXPECT_EQ(app.task_editor.task->title, "Ordine 42");
    EXPECT_EQ(app.task_editor.task->createdBy, "Tu");
    EXPECT_TRUE(app.store.load_tasks(true).value().empty());  // nothing stored before the user saves
    // The sheet is still open from the last answer; a new one replaces the task in the editor. The
    // answer is read as labelled lines, one field on each.
    finish_ai_todo(app.reader, app, message, std::string("TITLE: Spedire l'ordine 42\nPRIORITY: urgent"));
    EXPECT_EQ(app.task_editor.task->title, "Spedire l'ordine 42");
    EXPECT_EQ(app.task_editor.task->priority, TaskPriority::urgent);
}

}  // namespace
}  // namespace quillery::test
