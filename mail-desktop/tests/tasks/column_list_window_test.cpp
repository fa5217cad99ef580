/*
 * Checks a long task column in a drawn window: which cards it builds while scrolling, how a drag
 * out of it behaves, and when cards are measured and the ranking worked out again. LongColumn
 * seeds a store, opens the tasks section and draws once, so a test can ask for positions straight
 * away. The scrolling checks set two lists of element ids side by side: the order given by
 * current_board_layout and the cards found as children of the scroll list. After a pointer move or
 * a saved task the tests draw before they read again.
 */
#include "qui/testing.h"
#include "tasks/board_layout.h"
#include "tasks/new_task.h"
#include "view_harness.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Must be more than a 1400 by 900 window can show, or the check that far cards stay unbuilt fails.
constexpr int kCards = 60;
const std::string kTodo = "tasks-column-scroll-todo";

std::string long_title(int i) {
    return fmt::format("Attività {}: preparare l'offerta completa per il cliente con tutti i dettagli del progetto", i);
}
// Indexes 0, 3, 6 and so on get the wrapping title, so card 0 is tall and card 1 is short; the
// measuring test compares those two.
std::string title(int i) { return i % 3 == 0 ? long_title(i) : fmt::format("Attività {}", i); }

// Sixty open tasks in "Da fare", every third with a title that wraps, ranked
// in the order they were made.
struct LongColumn {
    LongColumn() : harness(true, seeded_store()), window(harness.app->root, {1400, 900}) {
        app().shell.navigate(Section::tasks());
        window.draw();
    }
    static MailArchive seeded_store() {
        MailArchive store = memory_store();
        // Task i is made i seconds after a start one day back, so the times differ and still lie
        // in the past: the last is 59 seconds after the start.
        const UtcTime start = utc_now() - std::chrono::hours(24);
        for (int i = 0; i < kCards; ++i)
            EXPECT_TRUE(store.upsert_task(
                new_task_at(title(i), "Tu", start + std::chrono::seconds(i))));
        return store;
    }
    AppParts& app() { return *harness.app; }
    // The status serves as the index into the layout's columns, and the prefix matches the element
    // ids of the cards, so the result can be passed to the window's lookups.
    std::vector<std::string> column(TaskStatus status) {
        std::vector<std::string> ids;
        for (const RankedTask* entry : current_board_layout(app(), app().task_editor)->columns[static_cast<std::size_t>(status)])
            ids.push_back("task-card-" + entry->first.id);
        return ids;
    }
    // The cards the column has built, top to bottom.
    std::vector<std::string> built(const std::string& list) {
        std::vector<std::string> ids;
        for (const auto& child : window.find(list)->child_elements()) ids.push_back(child->element_id());
        return ids;
    }
    void scroll_to_end(const std::string& list) {
        // Cards measured on the way down correct the estimate the first scroll went by.
        for (int i = 0; i < 4; ++i) window.scroll(list, QPointF(0, -100000));
    }
    // Each built card starts 8 px below the one before it.
    void expect_stacked(const std::vector<std::string>& ids) {
        for (std::size_t i = 1; i < ids.size(); ++i)
            EXPECT_NEAR(window.bounds(ids[i])->top(), window.bounds(ids[i - 1])->bottom() + 8, 0.5) << ids[i];
    }
    // The harness is declared first because members are built in this order and the window takes
    // its root from the harness.
    ViewHarness harness;
    qui::testing::TestWindow window;
};

TEST(CardColumnList, ScrollingALongColumnBuildsTheCardsInViewInRankOrder) {
    LongColumn c;
    const std::vector<std::string> order = c.column(TaskStatus::todo);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kCards));
    const std::vector<std::string> top = c.built(kTodo);
    ASSERT_GE(top.size(), 5u);
    ASSERT_LT(top.size(), order.size()) << "the cards far below the view are not built";
    EXPECT_EQ(top, std::vector<std::string>(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(top.size())));
    c.expect_stacked(top);
    EXPECT_NEAR(c.window.bounds(order[0])->top(), c.window.bounds(kTodo)->top() + 4, 0.5);

    c.scroll_to_end(kTodo);
    const std::vector<std::string> end = c.built(kTodo);
    ASSERT_FALSE(end.empty());
    EXPECT_EQ(end.back(), order.back());
    EXPECT_EQ(std::find(end.begin(), end.end(), order.front()), end.end());
    // Find where the built run starts in the ranking and demand everything from there to the end,
    // so a gap or a swapped card fails.
    const auto first = std::find(order.begin(), order.end(), end.front());
    EXPECT_EQ(end, std::vector<std::string>(first, order.end()));
    c.expect_stacked(end);
    EXPECT_NEAR(c.window.bounds(order.back())->bottom(), c.window.bounds(kTodo)->bottom() - 4, 0.5)
        << "the last card rests on the bottom padding";
}

TEST(CardColumnList, ADragFromAScrolledColumnLandsAndKeepsItsSourceBuilt) {
    LongColumn c;
    c.scroll_to_end(kTodo);
    const std::string card = c.column(TaskStatus::todo).back();
    const std::string id = card.substr(std::string("task-card-").size());
    const QPointF from = c.window.centre_of(card);
    c.window.mouse_down_at(from);
    // Moving 12 px each way with the button down turns the press into a drag, which the assertion
    // below confirms before the scroll.
    c.window.move_to(from + QPointF(12, 12));
    c.window.draw();
    ASSERT_EQ(c.app().task_editor.dragging_task_id, id);
    // Scrolled back to the top, the placeholder stays the drag's source.
    for (int i = 0; i < 4; ++i) c.window.scroll(kTodo, QPointF(0, 100000));
    // The dragged card is last in the ranking, far outside the view at the top, and would not be
    // built there if it were not the drag's source.
    EXPECT_TRUE(c.window.find(card));
    EXPECT_EQ(c.built(kTodo).front(), c.column(TaskStatus::todo).front());
    const QPointF done = c.window.centre_of("tasks-column-done");
    c.window.move_to(done);
    c.window.draw();
    c.window.mouse_up_at(done);
    c.window.draw();
    EXPECT_FALSE(c.app().task_editor.dragging_task_id);
    ASSERT_TRUE(c.app().task_editor.last_moved_task);
    EXPECT_EQ(c.app().task_editor.last_moved_task->task_id, id);
    EXPECT_EQ(c.built("tasks-column-scroll-done"), std::vector<std::string>{card});
    EXPECT_EQ(c.column(TaskStatus::todo).size(), static_cast<std::size_t>(kCards - 1));
}

TEST(CardColumnList, ACardIsMeasuredAgainWhenItsTextChanges) {
    LongColumn c;
    const std::vector<std::string> order = c.column(TaskStatus::todo);
    const std::string id = order[1].substr(std::string("task-card-").size());
    const double short_height = c.window.bounds(order[1])->height();
    EXPECT_GT(c.window.bounds(order[0])->height(), short_height) << "a wrapped title makes a taller card";
    auto retitle = [&](std::string title) {
        // Edit a copy and save it through the shell; an assertion that fails in here leaves the
        // lambda, not the test.
        TaskItem task = *std::find_if(c.app().tasks.begin(), c.app().tasks.end(), [&](const TaskItem& t) { return t.id == id; });
        task.title = std::move(title);
        ASSERT_TRUE(c.app().shell.save_task(task));
        c.window.draw();
    };
    retitle(long_title(1));
    EXPECT_GT(c.window.bounds(order[1])->height(), short_height + 10);
    c.expect_stacked(c.built(kTodo));
    retitle("Breve");
    EXPECT_NEAR(c.window.bounds(order[1])->height(), short_height, 0.5);
    c.expect_stacked(c.built(kTodo));
}

TEST(CardColumnList, TheRankingIsKeptUntilTheDataTheFilterOrTheSortChange) {
    LongColumn c;
    const auto first = current_board_layout(c.app(), c.app().task_editor);
    EXPECT_EQ(current_board_layout(c.app(), c.app().task_editor), first);
    c.app().task_editor.board_sort = TaskSort::Recent;
    const auto sorted = current_board_layout(c.app(), c.app().task_editor);
    EXPECT_NE(sorted, first);
    // Task 59 was made last, and 59 % 3 is 2, so its title is the short one.
    EXPECT_EQ(sorted->columns[0].front()->first.title, title(kCards - 1)) << "newest first";
    // The long titles contain this word, yet the filter leaves nothing: it goes by labels, not by
    // title text.
    c.app().task_editor.label_filter = {"cliente"};
    const auto filtered = current_board_layout(c.app(), c.app().task_editor);
    EXPECT_TRUE(filtered->sorted.empty());
    c.app().task_editor.label_filter.clear();
    ++c.app().data_revision;
    EXPECT_NE(current_board_layout(c.app(), c.app().task_editor), filtered);
}

}  // namespace
}  // namespace quillery::test
