/*
 * Drives the task board and the task sheet through a test window, from mouse and key events to the
 * resulting state. Each BoardWindow seeds its own in-memory store with demo data, opens the tasks
 * section and draws it; a test then acts on elements found by id and checks the app's state, the
 * elements or the store. Tests that send input through the window's own helpers draw before
 * looking up what changed, while those using PlatformInput look straight after the input.
 */
#include "app/mail_app_options.h"
#include "demo/demo_seed.h"
#include "focus_walk.h"
#include "i18n/translator.h"
#include "qui/platform_input.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "tasks/task_editor.h"
#include "theme/theme.h"
#include "view_harness.h"

#include <QDir>
#include <fmt/format.h>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

struct BoardWindow {
    explicit BoardWindow(bool dark = false, QSize size = {1400, 1600})
        : harness(true, seeded_store(),
                  [dark](MailAppOptions& o) { o.preferences.appearance = dark ? Appearance::dark : Appearance::light; }),
          window(harness.app->root, size) {
        // The section is opened and drawn here, so a test can ask for the bounds of cards and
        // columns at once.
        app().shell.navigate(Section::tasks());
        window.draw();
    }
    // EXPECT_TRUE is used because the ASSERT_ macros only compile in functions returning void. A
    // failed seeding is reported, but the test goes on with whatever the store holds.
    static MailArchive seeded_store() {
        MailArchive store = memory_store();
        EXPECT_TRUE(seed_demo_data(store));
        return store;
    }
    AppParts& app() { return *harness.app; }
    // The reference points into the app's task list, so tests that go on to change the board copy
    // the task first. A missing status throws, which gtest reports as a failure of that test.
    const TaskItem& task_with(TaskStatus status) {
        for (const TaskItem& t : app().tasks)
            if (t.status == status) return t;
        throw std::runtime_error("no task with that status");
    }
    // Searches the current list by id at each call, so it sees the status after a move, wherever
    // the task now sits in the list.
    TaskStatus status_of(const std::string& id) {
        for (const TaskItem& t : app().tasks)
            if (t.id == id) return t.status;
        throw std::runtime_error("task gone");
    }
    // Presses on the card, moves past the drag threshold to `to`, and releases there.
    void drag(const std::string& card, QPointF to) {
        const QPointF from = window.centre_of(card);
        window.mouse_down_at(from);
        window.move_to(from + QPointF(12, 12));
        // A draw follows each step so that the next event meets the frame the previous one led to.
        window.draw();
        window.move_to(to);
        window.draw();
        window.mouse_up_at(to);
        window.draw();
    }
    // The drawn texts under the element `id`, joined by "|", in any layer of
    // the frame: the tooltip is painted in one of its own.
    std::string text_of(const std::string& id) {
        window.draw();
        std::string out;
        std::function<void(qui::Element&, bool)> walk = [&](qui::Element& e, bool inside) {
            // Once the id is met the flag holds for the whole subtree. It is passed by value, so
            // siblings of the matching element are not taken in.
            inside = inside || e.element_id() == id;
            if (auto* text = dynamic_cast<qui::Text*>(&e); text && inside) out += text->content().toStdString() + "|";
            for (auto& child : e.child_elements())
                if (child) walk(*child, inside);
        };
        for (qui::Element* layer : window.window().paint_layers())
            if (layer) walk(*layer, false);
        return out;
    }
    // Pictures go to "artefacts" under the working directory, which is created if needed. No
    // expectation reads them, so a change of look alone fails no test.
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    // Must stay declared before window: members are built in declaration order and window's
    // constructor needs harness.app. Destruction runs the other way, so the window goes before the
    // app it shows.
    ViewHarness harness;
    qui::testing::TestWindow window;
};

TEST(BoardWindow, DraggingACardToAnotherColumnMovesItAndMarksTheLanding) {
    BoardWindow w;
    // A copy, because the drag changes the task in the list and its id is still needed afterwards.
    const TaskItem doing = w.task_with(TaskStatus::doing);
    const std::uint64_t before = w.app().task_editor.task_move_counter;
    // The target point is worked out before the drag starts, as arguments are evaluated before the
    // call.
    w.drag("task-card-" + doing.id, w.window.centre_of("tasks-column-done"));
    EXPECT_EQ(w.status_of(doing.id), TaskStatus::done);
    EXPECT_FALSE(w.app().task_editor.dragging_task_id);
    ASSERT_TRUE(w.app().task_editor.last_moved_task);
    EXPECT_EQ(w.app().task_editor.last_moved_task->task_id, doing.id);
    EXPECT_EQ(w.app().task_editor.task_move_counter, before + 1);
    // Read back from the store and not from the app's list, to show that the move was saved,
    // completion time included.
    auto stored = w.app().store.load_tasks(true);
    const auto it = std::find_if(stored->begin(), stored->end(), [&](const TaskItem& t) { return t.id == doing.id; });
    // Must stop the test here, since the next check dereferences the iterator.
    ASSERT_NE(it, stored->end());
    EXPECT_TRUE(it->completedAt);
    // Back to "In corso": the completion goes, the counter moves on.
    w.drag("task-card-" + doing.id, w.window.centre_of("tasks-column-doing"));
    EXPECT_EQ(w.status_of(doing.id), TaskStatus::doing);
    EXPECT_EQ(w.app().task_editor.task_move_counter, before + 2);
    w.keep_png("board-light");
}

TEST(BoardWindow, DropsOnTheOwnColumnOrOutsideEveryColumnChangeNothing) {
    BoardWindow w;
    const TaskItem todo = w.task_with(TaskStatus::todo);
    // The revision is noted before the drop, so an unchanged value afterwards shows that a drop on
    // the card's own column did not count as a change.
    const std::uint64_t revision = w.app().data_revision;
    w.drag("task-card-" + todo.id, w.window.centre_of("tasks-column-todo"));
    EXPECT_EQ(w.status_of(todo.id), TaskStatus::todo);
    EXPECT_FALSE(w.app().task_editor.last_moved_task);
    EXPECT_EQ(w.app().data_revision, revision) << "no store write";
    // Released over the page header: the placeholder goes at the next frame.
    const QPointF from = w.window.centre_of("task-card-" + todo.id);
    w.window.mouse_down_at(from);
    w.window.move_to(from + QPointF(20, 20));
    w.window.draw();
    EXPECT_EQ(w.app().task_editor.dragging_task_id, todo.id) << "the lifted card was made";
    const QRectF doing = *w.window.bounds("tasks-column-doing");
    // A point 20 pixels above the top edge of a column, so over none of them.
    const QPointF toolbar(doing.center().x(), doing.top() - 20);
    w.window.move_to(toolbar);
    EXPECT_EQ(w.app().task_editor.dragging_task_id, todo.id) << "the lifted card follows the pointer";
    w.window.mouse_up_at(toolbar);
    w.window.draw();
    // An ended drag must clear the id even when no column took the card, or the board would go on
    // treating it as lifted.
    EXPECT_FALSE(w.app().task_editor.dragging_task_id);
    EXPECT_EQ(w.status_of(todo.id), TaskStatus::todo);
}

TEST(BoardWindow, TheCardMenuMovesOpensAndClosesAndAClickOpensTheSheet) {
    BoardWindow w(true);
    const TaskItem waiting = w.task_with(TaskStatus::waiting);
    w.window.click("task-card-" + waiting.id, qui::MouseButton::Right);
    w.window.draw();
    ASSERT_TRUE(w.window.find("task-menu"));
    EXPECT_TRUE(w.window.find("task-menu-move-Todo"));
    // The entry that opens the source message exists only for tasks that have one, so the
    // expectation follows the seeded task instead of assuming either case.
    EXPECT_EQ(static_cast<bool>(w.window.find("task-menu-open")), waiting.sourceMessageId.has_value());
    w.keep_png("board-menu-dark");
    w.window.click("task-menu-move-Todo");
    w.window.draw();
    EXPECT_EQ(w.status_of(waiting.id), TaskStatus::todo);
    EXPECT_FALSE(w.window.find("task-menu"));
    // The card now sits in another column, but its id comes from the task, so the same lookup
    // still finds it.
    w.window.click("task-card-" + waiting.id, qui::MouseButton::Right);
    w.window.draw();
    const QRectF done = *w.window.bounds("tasks-column-done");
    w.window.click_at(QPointF(done.center().x(), done.bottom() - 20));  // a press outside the menu
    w.window.draw();
    EXPECT_FALSE(w.app().task_editor.card_menu_anchor);
    w.window.click("task-card-" + waiting.id);
    // Stops the test if no sheet opened, because the next line reads through it.
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(w.app().sheet->kind, SheetKind::Kind::TaskDetail);
    w.window.draw();
    EXPECT_TRUE(w.window.find("task-delete"));
    w.keep_png("task-sheet-dark");
}

// The menu hangs over the board: opening it moves nothing under it.
TEST(BoardWindow, AnOpenCardMenuLeavesTheColumnsWhereTheyWere) {
    BoardWindow w;
    const std::vector<std::string> columns{"tasks-column-todo", "tasks-column-doing", "tasks-column-waiting",
                                           "tasks-column-done"};
    std::vector<QRectF> before;
    // A column that is not found is stored as an empty rectangle, which the loop below rejects.
    for (const std::string& id : columns) before.push_back(w.window.bounds(id).value_or(QRectF()));
    w.window.click("task-card-" + w.task_with(TaskStatus::todo).id, qui::MouseButton::Right);
    w.window.draw();
    ASSERT_TRUE(w.window.find("task-menu"));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Without this check a column missing both before and after would compare equal and pass.
        EXPECT_FALSE(before[i].isEmpty()) << columns[i];
        EXPECT_EQ(w.window.bounds(columns[i]).value_or(QRectF()), before[i]) << columns[i];
    }
}

TEST(BoardWindow, AClickOnACardsRightEdgeOpensItOverTheColumnsScrollBar) {
    BoardWindow w(false, {1080, 640});
    const qui::Element* column = w.window.find("tasks-column-scroll-todo");
    ASSERT_TRUE(column);
    // With nothing to scroll there would be no bar beside the card and the click would prove
    // nothing, so the small window size matters.
    ASSERT_GT(column->interactivity_if_any()->scroll->max_offset.y(), 0) << "the column scrolls, so it has a bar";
    std::optional<QRectF> card;
    for (const TaskItem& task : w.app().tasks)
        if (const auto shown = w.window.bounds("task-card-" + task.id);
            !card && task.status == TaskStatus::todo && shown && column->geometry().clip.contains(*shown))
            card = shown;
    ASSERT_TRUE(card);
    qui::testing::PlatformInput input(w.window.window());
    // Two pixels inside the right edge, where the scroll bar lies over the card: the click has to
    // reach the card all the same.
    input.click(QPointF(card->right() - 2, card->center().y()));
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(w.app().sheet->kind, SheetKind::Kind::TaskDetail);
}

TEST(BoardWindow, EscapeClosesTheCardMenuTheBoardHoldsNoFocusIn) {
    BoardWindow w;
    // The focus is put on the app's own handle, outside the board, so Escape has to reach the menu
    // without help from a focused card.
    w.window.window().focus(w.app().focus);
    qui::testing::PlatformInput input(w.window.window());
    const TaskItem todo = w.task_with(TaskStatus::todo);
    input.click("task-card-" + todo.id, Qt::RightButton);
    ASSERT_TRUE(w.window.find("task-menu"));
    input.key("escape");
    EXPECT_FALSE(w.app().task_editor.card_menu_anchor);
    EXPECT_FALSE(w.window.find("task-menu"));
}

// From the keyboard alone: Shift+F10 or the Menu key on a focused card opens
// its menu under it, the arrows walk "Sposta in", Enter moves the task (the
// focus going along with it) and Escape closes back to the card.
TEST(BoardWindow, TheCardMenuOpensFromTheKeyboardAndIsWalkedByIt) {
    for (const char* key : {"shift-f10", "menu"}) {
        SCOPED_TRACE(key);
        // Built anew for each key, since the first pass moves the waiting task and the second
        // needs it back in its column.
        BoardWindow w;
        qui::Window& window = w.window.window();
        qui::testing::PlatformInput input(window);
        const TaskItem waiting = w.task_with(TaskStatus::waiting);
        const std::string card = "task-card-" + waiting.id;
        // The handle is taken before the move and used again after it, which is how the test can
        // tell that the focus stayed with the same card.
        const qui::FocusHandle card_focus = window.focus_handle_of(*w.window.find(card));
        window.focus_by_keyboard(card_focus);
        input.key(key);
        ASSERT_TRUE(w.app().task_editor.card_menu_anchor);
        // With no pointer position to go by, the menu hangs from the card's bottom left corner.
        EXPECT_EQ(w.app().task_editor.card_menu_anchor->position, w.window.bounds(card)->bottomLeft());
        input.key("escape");
        EXPECT_FALSE(w.window.find("task-menu"));
        EXPECT_TRUE(card_focus.is_focused(window)) << "Escape gives the card its focus back";

        input.key(key);
        input.key("down");
        ASSERT_EQ(window.focused_element()->element_id(), "task-menu-move-Todo");
        input.key("enter");
        EXPECT_EQ(w.status_of(waiting.id), TaskStatus::todo);
        EXPECT_FALSE(w.window.find("task-menu"));
        EXPECT_TRUE(card_focus.is_focused(window)) << "the focus follows the card to its new column";
        EXPECT_TRUE(w.window.find(card)->bounds().intersects(*w.window.bounds("tasks-column-todo")));
    }
}

TEST(BoardWindow, TheColumnUnderADraggedCardIsHighlightedUntilTheDrop) {
    BoardWindow w;
    qui::testing::PlatformInput input(w.window.window());
    const TaskItem todo = w.task_with(TaskStatus::todo);
    const Theme& theme = current_theme();
    // Looks the column up at each call instead of keeping a pointer, so it reads the background of
    // the current frame.
    const auto background = [&](const char* column) { return w.window.find(column)->style().background; };
    const std::string card = "task-card-" + todo.id;
    // Measured before the press, while the card is still in its place.
    const double card_height = w.window.bounds(card)->height();
    input.press(input.centre_of(card));
    input.move(input.centre_of("tasks-column-waiting"));
    EXPECT_DOUBLE_EQ(w.window.bounds(card)->height(), card_height) << "the place the card left keeps its size";
    EXPECT_EQ(background("tasks-column-waiting"), theme.accent_soft);
    // Checked in both directions: the highlight must follow the pointer and also leave the column
    // it was over before.
    EXPECT_EQ(background("tasks-column-doing"), theme.surface_subtle);
    input.move(input.centre_of("tasks-column-doing"));
    EXPECT_EQ(background("tasks-column-doing"), theme.accent_soft);
    EXPECT_EQ(background("tasks-column-waiting"), theme.surface_subtle);
    w.keep_png("board-drag-over-light");
    input.release(input.centre_of("tasks-column-doing"));
    EXPECT_EQ(w.status_of(todo.id), TaskStatus::doing);
    // The drop must take the highlight away too, not just move the task.
    EXPECT_EQ(background("tasks-column-doing"), theme.surface_subtle);
}

TEST(BoardWindow, SortAndLabelFilterControls) {
    BoardWindow w;
    w.window.click("tasks-sort-segmented-2");
    EXPECT_EQ(w.app().task_editor.board_sort, TaskSort::Recent);
    w.window.click("tasks-labels-button");
    w.window.draw();
    ASSERT_TRUE(w.window.find("tasks-labels-all"));
    w.window.click("tasks-label-fornitore");
    w.window.draw();
    EXPECT_EQ(w.app().task_editor.label_filter, std::set<std::string>{"fornitore"});
    EXPECT_FALSE(w.window.find("tasks-labels-all")) << "a choice closes the menu";
    for (const TaskItem& t : w.app().tasks) {
        // Worked out for each task and compared with whether its card is drawn, so the loop
        // catches both a tagged card left out and an untagged one left in.
        const bool tagged = std::find(t.labels.begin(), t.labels.end(), "fornitore") != t.labels.end();
        EXPECT_EQ(static_cast<bool>(w.window.find("task-card-" + t.id)), tagged) << t.title;
    }
    w.window.click("tasks-labels-button");
    w.window.draw();
    w.window.click("tasks-labels-all");
    w.window.draw();
    // An empty set stands for no filter, so the "all" entry clears the set and does not list every
    // label.
    EXPECT_TRUE(w.app().task_editor.label_filter.empty());
    EXPECT_FALSE(w.window.find("tasks-labels-all"));
}

// At the smallest window, resting the pointer on a card names its due day
// and estimate in words.
TEST(BoardWindow, ANarrowCardsTooltipTellsItsDueDayAndEstimate) {
    BoardWindow w(false, {1080, 640});
    const TaskItem* shown = nullptr;
    // Needs a task with both an estimate and a due date, not done, whose card is drawn. The loop
    // does not stop at a match, so the last one is used.
    for (const TaskItem& t : w.app().tasks)
        if (t.estimatedMinutes && t.dueDate && t.status != TaskStatus::done && w.window.find("task-card-" + t.id)) shown = &t;
    ASSERT_TRUE(shown);
    // Built with the same translation key as the card's text, so the check holds in whichever
    // language is installed.
    const std::string minutes = tr_args("%lld min", {*shown->estimatedMinutes});
    w.window.advance_clock(std::chrono::milliseconds(0));
    w.window.hover("task-card-" + shown->id);
    // The tooltip waits for the pointer to rest, so the window's clock is moved on by 600 ms
    // instead of sleeping.
    w.window.advance_clock(std::chrono::milliseconds(600));
    w.window.draw();
    const std::string tooltip = w.text_of("tooltip-label");
    EXPECT_NE(tooltip.find(tr("Tempo stimato") + ": " + minutes), std::string::npos) << tooltip;
    // Only the label is looked for here; the day after it is not compared.
    EXPECT_NE(tooltip.find(tr("Scadenza") + ": "), std::string::npos) << tooltip;
    w.keep_png("board-narrow-card-tooltip");
}

// At the smallest window a card's meta row goes on to a second line rather
// than cut its due day or estimate: each is as wide as on a wide board.
TEST(BoardWindow, ACardsDueDayAndEstimateShowWholeAtTheSmallestWindow) {
    BoardWindow wide, narrow(false, {1080, 640});
    int checked = 0;
    for (const TaskItem& t : narrow.app().tasks)
        for (const TaskItem& same : wide.app().tasks) {
            // The two windows are seeded separately, so tasks are paired by title and each side is
            // looked up with its own id.
            if (same.title != t.title) continue;
            const auto card = narrow.window.bounds("task-card-" + t.id);
            for (const std::string item : {"task-due-", "task-estimate-"}) {
                const auto shown = narrow.window.bounds(item + t.id), whole = wide.window.bounds(item + same.id);
                // Cards without a due date or an estimate have no such element, so those pairs are
                // passed over.
                if (!card || !shown || !whole) continue;
                ++checked;
                EXPECT_DOUBLE_EQ(shown->width(), whole->width()) << item << t.title;
                // The item must also end at least 12 pixels before the card's right edge, since a
                // full width alone would not show that it stays inside.
                EXPECT_LE(shown->right(), card->right() - 12) << item << t.title;
            }
        }
    // Guards against a run in which nearly everything was passed over. Items are counted, not
    // cards, so a card with both a due day and an estimate adds two.
    EXPECT_GE(checked, 6);
    narrow.keep_png("board-narrow-cards");
}

TEST(TaskSheetWindow, ANewTaskIsTypedDatedAndCreatedFromTheSheet) {
    BoardWindow w;
    w.window.click("tasks-new");
    w.window.draw();
    EXPECT_TRUE(w.window.find("task-save"));
    // A task that is not saved yet has nothing to delete, unlike the sheet opened from a card.
    EXPECT_FALSE(w.window.find("task-delete"));
    EXPECT_TRUE(w.app().task_editor.title_input->focus_handle.is_focused(w.window.window()));
    w.window.render();  // the focused input takes typing once painted
    w.window.type("Chiamare la tipografia");
    w.window.click("task-due-button");
    w.window.draw();
    // A reference, so the checks after each click see the editor's current values.
    const auto& editor = w.app().task_editor;
    // The editor holds a date even before one is chosen, and the calendar cell is addressed by it.
    // Month and day are padded to two digits: 14 March 2026 gives task-cal-2026-03-14.
    const std::string day = "task-cal-" + fmt::format("{:04}-{:02}-{:02}", static_cast<int>(editor.due_date.year()),
                                                      static_cast<unsigned>(editor.due_date.month()),
                                                      static_cast<unsigned>(editor.due_date.day()));
    w.window.click(day);
    w.window.draw();
    EXPECT_TRUE(editor.has_due);
    EXPECT_TRUE(w.window.find("task-time"));
    w.keep_png("task-calendar-light");
    w.window.click("task-due-remove");
    w.window.draw();
    EXPECT_FALSE(editor.has_due);
    // Counted just before saving, so the difference comes from the save alone.
    const std::size_t before = w.app().tasks.size();
    w.window.click("task-save");
    EXPECT_FALSE(w.app().sheet);
    EXPECT_EQ(w.app().tasks.size(), before + 1);
}

// Escape in any of the sheet's fields closes the sheet, also in the label
// field that sits in the labels menu.
TEST(TaskSheetWindow, EscapeInTheCustomLabelFieldClosesTheSheet) {
    BoardWindow w;
    w.window.click("tasks-new");
    w.window.draw();
    w.window.click("task-labels-add-button");
    w.window.draw();
    w.window.click("task-custom-label");
    w.window.render();
    // The focus has to be in the field itself: with it on the menu around the field, Escape would
    // close only the menu.
    EXPECT_TRUE(w.app().task_editor.custom_label_input->focus_handle.is_focused(w.window.window()));
    w.window.type("progetto");
    w.window.press("escape");
    w.window.draw();
    // A single Escape takes down both the menu and the sheet under it.
    EXPECT_FALSE(w.app().sheet);
    EXPECT_FALSE(w.window.find("task-custom-label"));
}

// Opened by Enter, the labels menu holds the focus itself, not the label
// field inside it: Escape closes the menu alone, back to its trigger.
TEST(TaskSheetWindow, EscapeInTheLabelsMenuOpenedByKeyClosesTheMenuAlone) {
    BoardWindow w;
    qui::Window& window = w.window.window();
    qui::testing::PlatformInput input(window);
    w.window.click("tasks-new");
    // Tabs until the trigger has the focus, at most 20 times, so a trigger that cannot be reached
    // ends in the failed assertion below and not in an endless loop.
    for (int tab = 0; tab < 20 && focused_element_id(window) != "task-labels-add-trigger"; ++tab) input.key("tab");
    ASSERT_EQ(focused_element_id(window), "task-labels-add-trigger");
    input.key("enter");
    ASSERT_TRUE(w.window.find("task-custom-label"));
    input.key("escape");
    EXPECT_TRUE(w.app().sheet) << "the sheet stays open";
    EXPECT_FALSE(w.window.find("task-custom-label"));
    // The focus must return to where the menu was opened from, so that the keyboard can carry on
    // from there.
    EXPECT_EQ(focused_element_id(window), "task-labels-add-trigger");
}

}  // namespace
}  // namespace quillery::test
