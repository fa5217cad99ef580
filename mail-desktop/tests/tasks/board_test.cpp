/*
 * Checks without a window how tasks become a board: split into columns by status, narrowed by
 * labels and ordered by the chosen sort. Tasks are built around one fixed instant, kNow, and go
 * through layout_board with a score context holding the same instant. The result is reduced to
 * titles, either column by column or over the whole sorted list, and compared with the expected
 * order. The columns hold pointers, so a layout has to stay alive while they are read.
 */
#include "i18n/translator.h"
#include "tasks/new_task.h"
#include "tasks/task_board.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

using namespace std::chrono_literals;

// A fixed instant keeps ages and due distances the same on every run.
const UtcTime kNow = UtcTime(date::sys_days(date::year{2026} / 6 / 10) + 9h);

// Without an explicit creation time tasks share the same one, an hour before kNow, so a test that
// cares about age has to pass its own.
TaskItem task(std::string title, TaskStatus status, std::vector<std::string> labels = {},
              std::optional<UtcTime> due = std::nullopt, UtcTime created = kNow - 1h) {
    TaskItem t = new_task_at(std::move(title), "Tu", created);
    t.status = status;
    t.labels = std::move(labels);
    t.dueDate = due;
    return t;
}

std::vector<std::string> titles(const std::vector<const RankedTask*>& column) {
    std::vector<std::string> out;
    for (const RankedTask* entry : column) out.push_back(entry->first.title);
    return out;
}

std::vector<std::string> all_titles(const BoardLayout& layout) {
    std::vector<std::string> out;
    for (const RankedTask& entry : layout.sorted) out.push_back(entry.first.title);
    return out;
}

TEST(TaskBoard, ColumnsFollowTheStatusAndAnEmptyBoardHasFourEmptyColumns) {
    const TaskScoreContext context{{}, kNow};
    const BoardLayout empty = layout_board({}, {}, TaskSort::Priority, context);
    for (const auto& column : empty.columns) EXPECT_TRUE(column.empty());
    const std::vector<TaskItem> tasks{task("a", TaskStatus::todo), task("b", TaskStatus::waiting),
                                      task("c", TaskStatus::done), task("d", TaskStatus::doing)};
    const BoardLayout layout = layout_board(tasks, {}, TaskSort::Priority, context);
    EXPECT_EQ(titles(layout.columns[0]), std::vector<std::string>{"a"});
    EXPECT_EQ(titles(layout.columns[1]), std::vector<std::string>{"d"});
    EXPECT_EQ(titles(layout.columns[2]), std::vector<std::string>{"b"});
    EXPECT_EQ(titles(layout.columns[3]), std::vector<std::string>{"c"});
}

TEST(TaskBoard, LabelFiltersMatchAnyChosenLabelByteForByte) {
    const TaskScoreContext context{{}, kNow};
    const std::vector<TaskItem> tasks{task("fatto cliente", TaskStatus::done, {"cliente"}),
                                      task("Cliente maiuscolo", TaskStatus::todo, {"Cliente"}),
                                      task("fornitore", TaskStatus::todo, {"fornitore", "ordine"}),
                                      task("senza", TaskStatus::todo)};
    struct Case {
        std::set<std::string> filter;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases{
        {{"cliente"}, {"fatto cliente"}},  // only the done column has cards
        {{"Cliente"}, {"Cliente maiuscolo"}},
        {{"ordine", "Cliente"}, {"Cliente maiuscolo", "fornitore"}},
        {{"sparita"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> shown = all_titles(layout_board(tasks, c.filter, TaskSort::Recent, context));
        // Only membership matters here, so the titles are sorted first; the expected lists are
        // therefore in byte order, where capital C comes before f.
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, c.shown);
    }
    // Spellings that differ in case stay separate labels. The order is neither alphabetical, as
    // "ordine" precedes "fornitore", nor that of first appearance, as "Cliente" precedes
    // "cliente".
    EXPECT_EQ(board_labels(tasks), (std::vector<std::string>{"Cliente", "cliente", "ordine", "fornitore"}));
}

TEST(TaskBoard, SortOrdersKeepTheRankingForEqualKeys) {
    const TaskScoreContext context{{}, kNow};
    TaskItem mailed = task("da una mail della settimana scorsa", TaskStatus::todo, {}, std::nullopt, kNow - 1h);
    // Created an hour ago but from a mail a week old: the two dates disagree so that the Recent
    // sort shows which one it uses.
    mailed.sourceDate = kNow - 24h * 7;
    const std::vector<TaskItem> tasks{
        task("senza scadenza vecchio", TaskStatus::todo, {}, std::nullopt, kNow - 48h),
        task("scade dopodomani", TaskStatus::todo, {}, kNow + 48h, kNow - 30h),
        mailed,
        task("scade domani", TaskStatus::todo, {}, kNow + 24h, kNow - 20h),
        task("senza scadenza nuovo", TaskStatus::todo, {}, std::nullopt, kNow - 2h),
    };
    const auto ranked = all_titles(layout_board(tasks, {}, TaskSort::Priority, context));
    // The Priority sort must add nothing of its own to the order rank_tasks gives.
    EXPECT_EQ(ranked, all_titles(BoardLayout{rank_tasks(tasks, context), {}}));
    const auto by_due = all_titles(layout_board(tasks, {}, TaskSort::DueDate, context));
    ASSERT_EQ(by_due.size(), 5u);
    EXPECT_EQ(by_due[0], "scade domani");
    EXPECT_EQ(by_due[1], "scade dopodomani");
    // The three without a due date come last, in ranking order.
    std::vector<std::string> undated;
    // Collected from the ranked list, so the comparison below fails if sorting by due date
    // reshuffles tasks that have none.
    for (const std::string& title : ranked)
        if (!title.starts_with("scade ")) undated.push_back(title);
    EXPECT_EQ(std::vector<std::string>(by_due.begin() + 2, by_due.end()), undated);
    const auto recent = all_titles(layout_board(tasks, {}, TaskSort::Recent, context));
    // Ages run 2 h, 20 h, 30 h, 48 h, then 7 days. The mailed task would come first by its
    // creation time, so its source date is what counts.
    EXPECT_EQ(recent, (std::vector<std::string>{"senza scadenza nuovo", "scade domani", "scade dopodomani",
                                                "senza scadenza vecchio", "da una mail della settimana scorsa"}));
}

TEST(TaskBoard, FilterTitles) {
    install_catalog(load_catalog("it"));
    EXPECT_EQ(label_filter_title({}), "Tutte le etichette");
    // A label the catalogue knows gets its display name; an unknown one is capitalised word by
    // word with its double space kept; several give just their number.
    EXPECT_EQ(label_filter_title({"fattura"}), "Fattura/Pagamento");
    EXPECT_EQ(label_filter_title({"progetto  alfa"}), "Progetto  Alfa");
    EXPECT_EQ(label_filter_title({"a", "b", "c"}), "3 etichette");
}

}  // namespace
}  // namespace quillery
