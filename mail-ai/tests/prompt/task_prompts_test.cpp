/*
 * Checks the prompts for tasks and summaries, and the parsers that turn loose model answers into
 * fixed values. Text helpers for cutting and language names come first, then task answers, summary
 * points and finally the finished requests. The parsers are expected to drop a value they cannot
 * use and keep the rest of the answer.
 */
#include <gtest/gtest.h>

#include "prompt/prompt_text.h"
#include "prompt/task_prompts.h"

namespace quillery {
namespace {

// Five accented letters take ten bytes but count as five characters, so they fit. The ellipsis is
// added on top of the limit, giving six characters.
TEST(PromptText, TruncateCountsCharacters) {
    EXPECT_EQ(truncate_chars("àèìòù", 5), "àèìòù");
    EXPECT_EQ(truncate_chars("àèìòùx", 5), "àèìòù…");
    EXPECT_EQ(truncate_chars("", 0), "");
}

TEST(PromptText, LanguageTablesFallBackToEnglish) {
    EXPECT_EQ(language_name("pt-BR"), "Portuguese (Brazil)");
    EXPECT_EQ(todo_label("fr"), "À faire :");
    EXPECT_EQ(language_name("en"), "English");
    EXPECT_EQ(language_name("sv"), "English");
    EXPECT_EQ(todo_label("sv"), "To do:");
}

// Keys are found behind bold marks and bullets, and values are cut down to their useful part: the
// weekday goes, "High!" becomes "high", and "about 15 min" becomes 15. Three label names give two
// labels, in lower case.
TEST(TaskAnswer, FullAnswerIsParsed) {
    const auto task = parse_task_answer(
        "**TITLE:** Send the quote to Rossi\nNOTES: 3 chairs\n- DUE: 2026-03-04 (Wednesday)\nPRIORITY: High!\n"
        "LABELS: Cliente; preventivo / ordine\nMINUTES: about 15 min");
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title, "Send the quote to Rossi");
    EXPECT_EQ(task->notes, "3 chairs");
    EXPECT_EQ(task->due, "2026-03-04");
    EXPECT_EQ(task->priority, "high");
    EXPECT_EQ(task->labels, (std::vector<std::string>{"cliente", "preventivo"}));
    EXPECT_EQ(task->minutes, 15);
}

// A line saying none cancels the whole answer, whatever its case, even with a full stop and after
// a valid title.
TEST(TaskAnswer, NoneAnywhereMeansNoTask) {
    EXPECT_FALSE(parse_task_answer("NONE"));
    EXPECT_FALSE(parse_task_answer("TITLE: Pay the invoice\nNone."));
}

TEST(TaskAnswer, UnkeyedLineBecomesTheTitle) {
    EXPECT_EQ(parse_task_answer("Call Marco back\nPRIORITY: low")->title, "Call Marco back");
    // A lone line this short is not accepted as a title, so there is no task.
    EXPECT_FALSE(parse_task_answer("Go!"));
    // A DUE of none is not taken and is the first line remembered.
    const auto task = parse_task_answer("DUE: none\nPRIORITY: critical");
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title, "DUE: none");
    EXPECT_FALSE(task->priority);
}

// Minutes are clamped to 2 to 240, so 0 becomes 2 and 500 becomes 240. Dates must be
// year-month-day with dashes. "lowest" passes as low, while an unknown priority is left empty.
TEST(TaskAnswer, FieldValuesAreNormalised) {
    struct Case {
        std::string line;
        std::optional<std::int64_t> minutes;
        std::optional<std::string> due;
        std::optional<std::string> priority;
    };
    const Case cases[] = {
        {"MINUTES: 0", 2, {}, {}},       {"MINUTES: 1", 2, {}, {}},          {"MINUTES: 500", 240, {}, {}},
        {"MINUTES: soon", {}, {}, {}},   {"DUE: 04-03-2026", {}, {}, {}},     {"DUE: 2026/03/04", {}, {}, {}},
        {"PRIORITY: lowest", {}, {}, "low"}, {"PRIORITY: critical", {}, {}, {}},
    };
    for (const Case& c : cases) {
        // The fixed title makes a task exist in each case, so a refused field shows up as an empty
        // value and not as a missing task.
        const auto task = parse_task_answer("TITLE: Check the order\n" + c.line);
        ASSERT_TRUE(task) << c.line;
        EXPECT_EQ(task->minutes, c.minutes) << c.line;
        EXPECT_EQ(task->due, c.due) << c.line;
        EXPECT_EQ(task->priority, c.priority) << c.line;
    }
}

// Numbers, stars and dashes at the start become one bullet sign, while to-do labels lose theirs.
// "123." stays plain text, and the empty line disappears.
TEST(SummaryPoints, BulletsAreUnifiedAndLabelsKept) {
    EXPECT_EQ(format_summary_points("1) Marco asks for a quote\n* **Deadline** Friday\n\nÀ faire : reply\n"
                                    "- Da fare: rispondere\nplain line\n123. not a bullet"),
              "• Marco asks for a quote\n• Deadline Friday\nÀ faire : reply\nDa fare: rispondere\nplain line\n"
              "123. not a bullet");
}

TEST(TaskPrompts, RequestsCarryTheirLimitsAndUntrustedMail) {
    const auto todo = task_extraction_request("Anna <a@x.it>", "Ordine", "  body  ", "it", "2026-03-01");
    // The mail body is trimmed. The date goes in because the model has no other way to resolve
    // words such as "tomorrow".
    EXPECT_EQ(todo.prompt, "Today is 2026-03-01.\nFrom: Anna <a@x.it>\nSubject: Ordine\n\nbody");
    EXPECT_EQ(todo.max_tokens, 200U);
    EXPECT_EQ(todo.context_tokens, 3072U);
    EXPECT_EQ(todo.seed, 0x51525921U);
    EXPECT_NE(todo.system.find("Always write in Italian, whatever"), std::string::npos);
    EXPECT_NE(todo.system.find("LABELS: <1 or 2 of: cliente, preventivo, pagamento,"), std::string::npos);
    EXPECT_TRUE(todo.system.ends_with("answer only NONE."));
    // The 4000 characters exceed the limit for a summary, so the prompt must end with 3500 of them
    // and the ellipsis.
    const auto summary = email_summary_request("a@x.it", "S", std::string(4000, 'b'), "ja");
    EXPECT_NE(summary.system.find("\"やること： <action>\""), std::string::npos);
    EXPECT_EQ(summary.max_tokens, 320U);
    EXPECT_FLOAT_EQ(summary.temperature, 0.2F);
    EXPECT_TRUE(summary.prompt.ends_with(std::string(3500, 'b') + "…"));
}

}  // namespace
}  // namespace quillery
