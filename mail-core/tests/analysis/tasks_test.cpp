/*
 * Pins down how tasks are created, linked to a message, matched to label categories, scored and
 * ranked. Apart from one check of new_task, the moment is passed in as a fixed value, both to the
 * task and to the scoring context, so that scores and texts can be compared exactly. The scoring
 * tests start from a plain task and an empty context and change a few fields at a time. Reasons
 * are Italian texts compared whole, so a change of wording or order fails here.
 */
#include "tasks/new_task.h"
#include "tasks/task_category.h"
#include "tasks/task_score.h"

#include <date/date.h>
#include <date/tz.h>
#include <gtest/gtest.h>

namespace quillery {
namespace {

using namespace std::chrono_literals;

// A fixed moment in the middle of a local day, so that "today" and
// "tomorrow" do not depend on the machine's time zone.
UtcTime local_noon() {
    const auto local = date::local_days{date::year{2025} / 3 / 4} + 12h;
    // to_sys throws for a local time that a clock change skips or repeats; noon is well clear of
    // the usual night-time changes.
    return date::current_zone()->to_sys(local);
}

TaskItem task_at(UtcTime now) { return new_task_at("Richiamare", "Tu", now); }

// The empty braces stand for the sent-mail counts, so a sender is unknown until a test adds a
// count.
TaskScoreContext context_at(UtcTime now) { return TaskScoreContext{{}, now}; }

TEST(NewTask, DefaultsAndSortOrder) {
    // The tail of 999,999 ns is just short of a millisecond, which tells cutting to milliseconds
    // apart from rounding.
    const UtcTime t = date::sys_days{date::year{2025} / 3 / 4} + 8h + 15min + 999'999ns;
    const TaskItem task = task_at(t);
    EXPECT_EQ(task.id.size(), 36u);
    EXPECT_EQ(task.status, TaskStatus::todo);
    EXPECT_EQ(task.priority, TaskPriority::normal);
    EXPECT_TRUE(task.notes.empty());
    EXPECT_TRUE(task.labels.empty());
    EXPECT_FALSE(task.dueDate || task.estimatedMinutes || task.sourceMessageId || task.sourceFrom);
    EXPECT_EQ(task.createdAt, task.updatedAt);
    const TaskItem later = task_at(t + 1500ms);
    EXPECT_DOUBLE_EQ(later.sortOrder - task.sortOrder, 1.5);
    // sortOrder holds seconds since the epoch, cut to the millisecond: 08:15:00.000999999 gives
    // the same number as 08:15:00.
    EXPECT_DOUBLE_EQ(task.sortOrder, static_cast<double>((t - 999'999ns).time_since_epoch().count()) / 1e9);
    EXPECT_NE(new_task("a", "Tu").id, new_task("a", "Tu").id);
}

TEST(NewTask, SourceMessage) {
    MailMessage message;
    message.id = "f|7";
    message.accountId = "acc";
    message.subject = "Preventivo";
    message.fromAddress = "Mario@Example.com";
    message.date = local_noon();
    // Without a sender name the address stands alone, in lower case.
    TaskItem task = with_source_message(task_at(local_noon()), message);
    EXPECT_EQ(task.sourceFrom, "mario@example.com");
    EXPECT_EQ(task.sourceMessageId, "f|7");
    EXPECT_EQ(task.accountId, "acc");
    EXPECT_EQ(task.sourceSubject, "Preventivo");
    EXPECT_EQ(task.sourceDate, message.date);
    message.fromName = "Mario Rossi";
    // A second call replaces the earlier sender; the name keeps its case while the address is
    // lowered.
    EXPECT_EQ(with_source_message(task, message).sourceFrom, "Mario Rossi <mario@example.com>");
}

// The label is compared as a whole after trimming, no-break space included, and without regard to
// case. A known word inside a longer label, as in "fatture 2024", is not enough.
TEST(TaskCategory, WholeWordsOnly) {
    EXPECT_EQ(task_category("Preventivi"), TaskCategory::quote);
    EXPECT_EQ(task_category("  quote "), TaskCategory::quote);
    EXPECT_EQ(task_category("FATTURA/PAGAMENTO"), TaskCategory::payment);
    EXPECT_EQ(task_category("\u00A0Riunione"), TaskCategory::appointment);
    EXPECT_FALSE(task_category("fatture 2024"));
    EXPECT_FALSE(task_category(""));
    EXPECT_FALSE(task_category("clients"));
    EXPECT_EQ(task_category_label(TaskCategory::payment), "pagamento");
}

TEST(TaskScore, PlainTaskAndFactors) {
    const UtcTime now = local_noon();
    const TaskScore s = score_task(task_at(now), context_at(now));
    // Urgency adds 0.15 * 34 = 5.1 and the second factor 12.9, which makes 18; the other three add
    // nothing for a plain task.
    EXPECT_EQ(s.score, 18);
    EXPECT_EQ(s.band, 4);
    EXPECT_TRUE(s.reasons.empty());
    ASSERT_EQ(s.factors.size(), 5u);
    EXPECT_EQ(s.factors[0], (ScoreFactor{"Urgenza", 0.15, 0.34}));
    EXPECT_DOUBLE_EQ(s.factors[1].value, 0.43);
    EXPECT_EQ(s.factors[4].name, "Rapidità");
}

TEST(TaskScore, DueDates) {
    const UtcTime now = local_noon();
    struct Case {
        std::chrono::milliseconds due_in;
        std::string reason;
        // Zero means that the score is not compared, only the reason.
        std::int64_t score;
    };
    // Overdue time counts begun days of 24 hours, so 25 hours late reads as 2 days. Due times
    // ahead go by the local calendar: 13 hours after noon is 01:00, already tomorrow. The sums use
    // 13 for the 12.9 of the second factor, as the total is rounded.
    const Case cases[] = {
        {-30min, "Scaduto", 60},  // 34 + 12.9 + overdue 13
        {-25h, "Scaduto da 2 giorni", 34 + 13 + 16},
        {-24h * 5, "Scaduto da 5 giorni", 34 + 13 + 20},
        {0ms, "Scade oggi", 34 + 13},
        {13h, "Scade domani", 0},
        {48h + 30min, "Scade il 6 Mar", 0},
    };
    for (const auto& c : cases) {
        TaskItem task = task_at(now);
        task.dueDate = now + c.due_in;
        const TaskScore s = score_task(task, context_at(now));
        ASSERT_FALSE(s.reasons.empty()) << c.reason;
        EXPECT_EQ(s.reasons[0], c.reason);
        if (c.score > 0) {
            EXPECT_EQ(s.score, c.score) << c.reason;
        }
    }
}

TEST(TaskScore, UrgentOverduePaymentAndDone) {
    const UtcTime now = local_noon();
    TaskItem task = task_at(now);
    task.priority = TaskPriority::urgent;
    task.labels = {"Fattura"};
    task.dueDate = now - 24h * 4;
    TaskScore s = score_task(task, context_at(now));
    EXPECT_EQ(s.score, 82);
    EXPECT_EQ(s.band, 1);
    EXPECT_EQ(s.reasons, (std::vector<std::string>{"Scaduto da 4 giorni", "Priorità urgente", "Etichetta Fattura/Pagamento"}));
    // The task is still urgent and overdue, yet being done brings the score from 82 down to 20.
    task.status = TaskStatus::done;
    s = score_task(task, context_at(now));
    EXPECT_EQ(s.score, 20);
    EXPECT_EQ(s.band, 4);
}

TEST(TaskScore, LabelsRelationshipWaitingAndQuickness) {
    const UtcTime now = local_noon();
    TaskItem task = task_at(now);
    // One label reason is given even with several labels, and here the payment label supplies it.
    task.labels = {"Fattura", " MEETING ", "varie"};
    EXPECT_EQ(score_task(task, context_at(now)).reasons, std::vector<std::string>{"Etichetta Fattura/Pagamento"});
    task.labels = {"ordine", "internal"};
    EXPECT_TRUE(score_task(task, context_at(now)).reasons.empty());

    task = task_at(now);
    task.sourceFrom = "Mario Rossi <Mario@Example.com>";
    TaskScoreContext ctx = context_at(now);
    // The key is the bare lower-case address, so the lookup has to take it out of "Name <address>"
    // and lower it first.
    ctx.sentCounts["mario@example.com"] = 2;
    TaskScore s = score_task(task, ctx);
    EXPECT_TRUE(s.reasons.empty());
    // The value is log2(1 + sent) / 5. Three mails give 0.4 and are the first count here to earn a
    // reason; 40 would give about 1.07 and is capped at 1.
    EXPECT_DOUBLE_EQ(s.factors[2].value, std::log2(3.0) / 5.0);
    ctx.sentCounts["mario@example.com"] = 3;
    EXPECT_EQ(score_task(task, ctx).reasons, std::vector<std::string>{"Contatto abituale (3 email inviate)"});
    ctx.sentCounts["mario@example.com"] = 40;
    EXPECT_DOUBLE_EQ(score_task(task, ctx).factors[2].value, 1.0);

    // Waiting time counts full days, so 3 days and 1 hour reads as 3, unlike overdue time, which
    // rounds up.
    task = task_at(now - 24h * 3 - 1h);
    EXPECT_EQ(score_task(task, context_at(now)).reasons, std::vector<std::string>{"Aspetta da 3 giorni"});
    // The message date takes precedence over the creation date, which is still more than three
    // days back.
    task.sourceDate = now - 24h;
    EXPECT_TRUE(score_task(task, context_at(now)).reasons.empty());

    const std::pair<std::int64_t, double> estimates[] = {{10, 1.0}, {11, 0.5}, {30, 0.5}, {31, 0.0}, {0, 1.0}};
    for (auto [minutes, value] : estimates) {
        TaskItem quick = task_at(now);
        quick.estimatedMinutes = minutes;
        s = score_task(quick, context_at(now));
        EXPECT_DOUBLE_EQ(s.factors[4].value, value) << minutes;
    }
    task = task_at(now);
    // Zero minutes is an estimate like any other, not a missing one.
    task.estimatedMinutes = 0;
    EXPECT_EQ(score_task(task, context_at(now)).reasons, std::vector<std::string>{"Veloce: circa 0 min"});
}

TEST(TaskScore, StatusesAndReasonLimit) {
    const UtcTime now = local_noon();
    TaskItem task = task_at(now - 24h * 10);
    task.status = TaskStatus::waiting;
    task.priority = TaskPriority::high;
    TaskScore s = score_task(task, context_at(now));
    EXPECT_EQ(s.reasons, (std::vector<std::string>{"Priorità alta", "In attesa di altri"}));
    // Time spent waiting for others does not add to the age factor, although the task is ten days
    // old.
    EXPECT_DOUBLE_EQ(s.factors[3].value, 0.0);

    task.status = TaskStatus::doing;
    task.labels = {"cliente"};
    task.estimatedMinutes = 5;
    task.dueDate = now + 1h;
    s = score_task(task, context_at(now));
    // Three reasons are kept: due date, priority and age come first, and the five-minute estimate
    // no longer gets a place.
    EXPECT_EQ(s.reasons.size(), 3u);
    EXPECT_EQ(s.reasons[0], "Scade oggi");
    EXPECT_EQ(s.reasons[1], "Priorità alta");
    EXPECT_EQ(s.reasons[2], "Aspetta da 10 giorni");
}

TEST(RankTasks, ScoreThenDueDateThenCreation) {
    const UtcTime now = local_noon();
    TaskItem no_due = task_at(now - 1h);
    no_due.id = "no-due";
    TaskItem later = task_at(now);
    later.id = "later";
    later.dueDate = now + 24h * 40;
    TaskItem sooner = task_at(now);
    sooner.id = "sooner";
    sooner.dueDate = now + 24h * 39;
    TaskItem urgent = task_at(now);
    urgent.id = "urgent";
    urgent.priority = TaskPriority::urgent;
    TaskItem old = task_at(now - 2h);
    old.id = "old";
    // The input has later before sooner and no_due before old, so keeping the given order would
    // fail. With equal scores the earlier due date wins, tasks without one follow, and among those
    // the older goes first.
    const auto ranked = rank_tasks({no_due, later, sooner, urgent, old}, context_at(now));
    std::vector<std::string> ids;
    for (const auto& [task, score] : ranked) {
        ids.push_back(task.id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"urgent", "sooner", "later", "old", "no-due"}));
}

}  // namespace
}  // namespace quillery
