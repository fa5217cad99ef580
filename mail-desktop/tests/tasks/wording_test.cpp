/*
 * Checks the words and numbers shown for tasks: score reasons, points, label names and colours,
 * due texts and card tooltips. The expected texts are mostly Italian and come from the installed
 * catalog, which is shared by the whole process. Functions that depend on the date are given the
 * moment and the time zone as arguments, so those results do not hang on the machine's clock or
 * zone.
 */
#include "i18n/translator.h"
#include "tasks/new_task.h"
#include "tasks/score_explanation.h"
#include "tasks/task_card.h"
#include "tasks/task_tags.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillery {
namespace {

using namespace std::chrono_literals;

class Wording : public testing::Test {
protected:
    void SetUp() override { install_catalog(load_catalog("it")); }
    // One test switches to English, so Italian is put back for whatever runs next in the process.
    void TearDown() override { install_catalog(load_catalog("it")); }
};

TEST_F(Wording, ReasonsAreWordedFromTheirNumbersAndDates) {
    TaskItem due = new_task("t", "Tu");
    due.dueDate = UtcTime(date::sys_days(date::year{2026} / 3 / 5) + 10h);
    const TaskItem undated = new_task("t", "Tu");
    struct Case {
        std::string reason;
        const TaskItem* task;
        std::string expected;
    };
    // A reason is worded again only if its number can be read: "( 12" comes back as "(12", while
    // "tre" and a number too big for 64 bits leave the text as it was. For a due date the task
    // decides and not the text: "6/3" becomes "5 mar" from the task's own date, and stays "6/3"
    // when the task has none.
    const std::vector<Case> cases{
        {"Scaduto da 3 giorni", &undated, "Scaduto da 3 giorni"},
        {"Scaduto da tre giorni", &undated, "Scaduto da tre giorni"},
        {"Contatto abituale ( 12 email inviate)", &undated, "Contatto abituale (12 email inviate)"},
        {"Aspetta da 99999999999999999999 giorni", &undated, "Aspetta da 99999999999999999999 giorni"},
        {"Scade il 6/3", &due, "Scade il 5 mar"},
        {"Scade il 6/3", &undated, "Scade il 6/3"},
        {"Etichetta ", &undated, "Etichetta "},
        {"Etichetta Cliente", &undated, "Etichetta Cliente"},
        {"Priorità urgente", &undated, "Priorità urgente"},
    };
    for (const Case& c : cases) EXPECT_EQ(localize_score_reason(c.reason, *c.task), c.expected) << c.reason;
    install_catalog(load_catalog("en"));
    EXPECT_EQ(localize_score_reason("Scade il 6/3", due), tr_args("Scade il %@", {std::string("Mar 5")}));
}

TEST_F(Wording, CountedReasonsNeedTheWholeNumberBetweenPrefixAndSuffix) {
    EXPECT_EQ(match_count_reason("Veloce: circa 15 min", "Veloce: circa ", " min"), 15);
    EXPECT_EQ(match_count_reason("Veloce: circa -4 min", "Veloce: circa ", " min"), -4);
    // A lone sign or nothing between prefix and suffix is no count at all, which must not be
    // confused with zero.
    EXPECT_EQ(match_count_reason("Veloce: circa - min", "Veloce: circa ", " min"), std::nullopt);
    EXPECT_EQ(match_count_reason("Veloce: circa  min", "Veloce: circa ", " min"), std::nullopt);
    EXPECT_EQ(match_count_reason("ab", "a", "b"), std::nullopt);
    // The lowest 64-bit value has no positive counterpart, so reading the digits first and
    // negating afterwards would overflow.
    EXPECT_EQ(match_count_reason("Veloce: circa -9223372036854775808 min", "Veloce: circa ", " min"),
              std::numeric_limits<std::int64_t>::min());
}

TEST_F(Wording, PointsRoundHalfAwayFromZeroAndSaturate) {
    EXPECT_EQ(rounded_points(0.34 * 100), 34);
    // 0.125 * 100 is exactly 12.5 and goes up to 13; -2.5 further down goes away from zero to -3.
    EXPECT_EQ(rounded_points(0.125 * 100), 13);
    EXPECT_EQ(rounded_points(0.5 * 0.34 * 100), 17);
    EXPECT_EQ(rounded_points(-2.5), -3);
    // Converting NaN or a value out of range to an integer is undefined in C++, so both have to be
    // caught before the conversion: NaN gives 0 and 1e300 the largest value.
    EXPECT_EQ(rounded_points(std::nan("")), 0);
    EXPECT_EQ(rounded_points(1e300), std::numeric_limits<std::int64_t>::max());
}

TEST_F(Wording, LabelNamesAndColours) {
    install_theme(build_theme(false, 0));
    struct Case {
        std::string label;
        std::string name;
        std::string color;
    };
    // Labels outside the known categories share one grey and get a capital on each word, with
    // their spaces kept as they are. A leading "ß" becomes "SS", so a name can have more letters
    // than its label.
    const std::vector<Case> cases{
        {"fattura", "Fattura/Pagamento", "#E5484D"},  {"client", "Cliente", "#4C6FFF"},
        {"progetto alfa", "Progetto Alfa", "#8E8E98"}, {"  due  spazi ", "  Due  Spazi ", "#8E8E98"},
        {"ßtraße", "SStraße", "#8E8E98"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(label_display_name(c.label), c.name);
        EXPECT_EQ(category_color(c.label), parse_hex_color(c.color, qui::Hsla{})) << c.label;
    }
}

TEST_F(Wording, DueItemsFollowTheLocalDayWhileUrgencyFollowsTheInstant) {
    const date::time_zone* rome = date::locate_zone("Europe/Rome");
    // 23:30 in Rome on 10 June.
    const UtcTime now = UtcTime(date::sys_days(date::year{2026} / 6 / 10) + 21h + 30min);
    TaskItem t = new_task("t", "Tu");
    struct Case {
        UtcTime due;
        TaskStatus status;
        std::string text;
        DueUrgency urgency;
    };
    // One hour before 23:30 is still the same day, so the text says today although the task is
    // overdue; once done it is no longer urgent. 45 minutes later is 00:15 on the 11th, hence
    // tomorrow. The step from Soon to Later lies between 47 and 72 hours.
    const std::vector<Case> cases{
        {now - 1h, TaskStatus::todo, "Oggi", DueUrgency::Overdue},
        {now - 1h, TaskStatus::done, "Oggi", DueUrgency::Later},
        {now + 45min, TaskStatus::todo, "Domani", DueUrgency::Soon},  // past midnight
        {now + 47h, TaskStatus::todo, "12 giu", DueUrgency::Soon},
        {now + 72h, TaskStatus::todo, "13 giu", DueUrgency::Later},
        {now - 24h, TaskStatus::waiting, "Ieri", DueUrgency::Overdue},
    };
    for (const Case& c : cases) {
        t.dueDate = c.due;
        t.status = c.status;
        const DueItem item = due_item(t, now, rome);
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.urgency, c.urgency) << c.text;
    }
}

TEST_F(Wording, CardTooltipsAndSourceNames) {
    const date::time_zone* rome = date::locate_zone("Europe/Rome");
    const UtcTime now = UtcTime(date::sys_days(date::year{2026} / 6 / 10) + 9h);
    TaskItem t = new_task("Chiamare Luca", "Tu");
    EXPECT_EQ(task_card_tooltip({t, TaskScore{}}, now, rome), "Chiamare Luca");
    TaskScore score;
    score.score = 72;
    score.reasons = {"Scaduto da 3 giorni", "Priorità urgente"};
    // With reasons present, the line with the score and its reasons takes the place of the bare
    // title.
    EXPECT_EQ(task_card_tooltip({t, score}, now, rome), "Punteggio 72/100 · Scaduto da 3 giorni, Priorità urgente");
    // What a narrow card's meta row may cut is told on a line of its own.
    struct Case {
        std::optional<UtcTime> due;
        std::optional<std::int64_t> minutes;
        const char* second_line;
    };
    const Case cases[] = {
        {now + 24h, 30, "Scadenza: Domani · Tempo stimato: 30 min"},
        {std::nullopt, 240, "Tempo stimato: 240 min"},
        {now + 72h, std::nullopt, "Scadenza: 13 giu"},
    };
    for (const Case& c : cases) {
        t.dueDate = c.due;
        t.estimatedMinutes = c.minutes;
        EXPECT_EQ(task_card_tooltip({t, TaskScore{}}, now, rome), std::string("Chiamare Luca\n") + c.second_line);
    }
    // The name in front of the address wins; with an address alone, the part before the @ is used,
    // and a text without an address is returned whole.
    EXPECT_EQ(task_source_name("Marco Bellandi <marco@bellandi.it>"), "Marco Bellandi");
    EXPECT_EQ(task_source_name("non valido; luca@fontana.it"), "luca");
    EXPECT_EQ(task_source_name("nessun indirizzo"), "nessun indirizzo");
}

}  // namespace
}  // namespace quillery
