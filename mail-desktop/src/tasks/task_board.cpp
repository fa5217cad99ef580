/*
 * Draws the to-do board: a toolbar, one column per status option and, while an anchor is set, a
 * card's menu. Each render takes one BoardLayout and hands it to every column, whose card list
 * builds cards from it on demand. The filter, sort order, dragged card and menu anchor live in the
 * TaskEditor. Handlers change them or the shell through a ViewRef and, where they do so here, ask
 * for a redraw, so the next render shows the result.
 */
#include "tasks/task_board.h"

#include "ui/accessible.h"
#include "core/ascii.h"
#include "i18n/qt_text.h"
#include "i18n/translator.h"
#include "qui/overlay.h"
#include "qui/scroll_bar.h"
#include "qui/text.h"
#include "qui/window.h"
#include "shell/shell_click.h"
#include "tasks/card_column_list.h"
#include "tasks/task_category_table.h"
#include "tasks/task_editor.h"
#include "tasks/task_options.h"
#include "tasks/task_tags.h"
#include "theme/theme.h"
#include "ui/button.h"
#include "ui/dropdown.h"
#include "ui/menu.h"
#include "ui/page_blocks.h"
#include "ui/segmented_control.h"
#include "ui/tooltip.h"

#include <algorithm>
#include <limits>

namespace quillery {

namespace {

using Ref = ViewRef<TaskEditor>;

// Sorts labels that are no known category last. 99 has to stay above every category's enum value
// for that to hold.
int category_rank(const std::string& label) {
    const auto category = task_category(label);
    return category ? static_cast<int>(*category) : 99;
}

// Builds one row of the label filter menu. The action changes only the editor; the redraw is added
// here, so callers need not ask for it. Without a dot colour the row gets no leading element.
qui::AnyElement label_menu_item(const DropdownStateHandle& menu, const Ref& ref, std::string id, QString text,
                                bool selected, std::optional<qui::Hsla> dot, std::function<void(TaskEditor&)> action,
                                qui::Window& window) {
    DropdownItem item;
    item.dropdown_state = menu;
    item.id = std::move(id);
    item.label = std::move(text);
    item.selected = selected;
    if (dot)
        item.leading = qui::into_element(qui::div().w(18).flex_shrink_0().flex().justify_center().child(
            qui::div().size(8).rounded(9999).bg(*dot)));
    item.on_click = on_view(ref, [action = std::move(action)](Shell& s, TaskEditor& e) {
        action(e);
        s.redraw();
    });
    return item.render(window);
}

std::vector<qui::AnyElement> render_task_label_menu(const DropdownStateHandle& menu, const std::vector<std::string>& labels,
                                                    const std::set<std::string>& filter, const Ref& ref,
                                                    qui::Window& window) {
    std::vector<qui::AnyElement> items;
    // An empty filter stands for all labels, so this row is selected when nothing is chosen, and
    // clicking it clears the set.
    items.push_back(label_menu_item(menu, ref, "tasks-labels-all", t("Tutte le etichette"), filter.empty(), std::nullopt,
                                    [](TaskEditor& e) { e.label_filter.clear(); }, window));
    items.push_back(qui::into_element(menu_separator()));
    for (const std::string& label : labels)
        items.push_back(label_menu_item(menu, ref, "tasks-label-" + label, q(label_display_name(label)),
                                        filter.contains(label), category_color(label),
                                        [label](TaskEditor& e) {
                                            auto& chosen = e.label_filter;
                                            // Toggles the label: erase returns 0 when it was not
                                            // in the set, and only then is it inserted. Removing
                                            // the last one leaves the set empty, which brings back
                                            // all labels.
                                            if (!chosen.erase(label)) chosen.insert(label);
                                        },
                                        window));
    return items;
}

qui::AnyElement toolbar(Shell& shell, TaskEditor& editor, qui::Window& window) {
    const Ref ref = view_ref(shell, editor);
    // The last argument is true while a filter is set, and the title comes from the same set, so
    // the button tells that the board is filtered even with its menu closed.
    Dropdown labels = new_dropdown("tasks-labels", q(label_filter_title(editor.label_filter)), "tag",
                                   ButtonVariant::Secondary, ButtonSize::Small, !editor.label_filter.empty());
    labels.menu_width = 240;
    // Runs when the menu is built, so labels and ticks come from the snapshot and filter of that
    // moment and not from those the toolbar was drawn with. The ViewRef is captured by value
    // because the shell and editor references belong to this call.
    labels.menu = [ref](const DropdownStateHandle& menu, qui::Window& w) {
        std::vector<qui::AnyElement> items;
        ref([&](Shell& s, TaskEditor& e) {
            items = render_task_label_menu(menu, board_labels(s.snapshot().tasks), e.label_filter, ref, w);
        });
        return items;
    };
    const std::vector<std::pair<TaskSort, QString>> options{
        {TaskSort::Priority, t("Priorità")}, {TaskSort::DueDate, t("Scadenza")}, {TaskSort::Recent, t("Recenti")}};
    qui::Div sort = qui::div().id("tasks-sort").tooltip(tooltip_for(t("Ordina per"))).child(
        segmented_control<TaskSort>("tasks-sort-segmented", editor.board_sort, options,
                                    [ref](const TaskSort& value, qui::Window&) {
                                        // Only the choice is stored here. The redraw leads back to
                                        // render_tasks_board, which asks for the layout again.
                                        ref([&](Shell& s, TaskEditor& e) {
                                            e.board_sort = value;
                                            s.redraw();
                                        });
                                    }));
    return qui::into_element(qui::div()
                                 .flex()
                                 .flex_row()
                                 .items_center()
                                 .gap(8)
                                 .child(labels.render(window))
                                 .child(qui::div().flex_1().min_w(16))
                                 .child(std::move(sort)));
}

qui::AnyElement empty_column_body(const StatusOption& option, std::string id) {
    const Theme& theme = current_theme();
    return qui::into_element(qui::div().id(std::move(id)).flex_1().min_h(0).overflow_y_scroll().child(
        qui::div().flex().flex_col().pt(4).pb(4).pl(2).pr(qui::kScrollBarStrip).child(
            qui::div().min_h(80).px(12).flex().items_center().justify_center().child(
                qui::text(t(option.column_empty)).text_size(13).text_color(theme.text_muted).text_center()))));
}

// Only the cards in view are built, so a long column costs no more per frame than a short one.
qui::AnyElement column_body(Shell& shell, TaskEditor& editor, const StatusOption& option,
                            const std::shared_ptr<const BoardLayout>& layout, std::string id, qui::Window& window) {
    // The status's enum value is the column's index in the layout, here and in the two callbacks
    // below, so changing the enum's values means changing how the layout is filled.
    const auto status = static_cast<std::size_t>(option.status);
    const std::vector<const RankedTask*>& entries = layout->columns[status];
    if (entries.empty()) return empty_column_body(option, std::move(id));
    // Hashed once for the column and passed into each card's digest: the same task worded in
    // another language can wrap differently, and a height measured before must not be reused for
    // it.
    const std::uint64_t language = std::hash<std::string>{}(current_language());
    std::vector<std::uint64_t> contents;
    contents.reserve(entries.size());
    // One digest per entry in the same order, since the list names a card by its index alone. The
    // render and size callbacks look that index up in the same column.
    for (const RankedTask* entry : entries) contents.push_back(task_card_content(*entry, language));
    // Holds the layout itself and not the entries reference: the list calls this after column_body
    // has returned, and the shared pointer keeps the column's vector alive until then.
    auto render = [ref = view_ref(shell, editor), layout, status](std::size_t index, qui::Window& w) -> qui::AnyElement {
        // The ViewRef's callback hands nothing back, so the card is passed out through this
        // variable; it stays null if the callback does not run.
        qui::AnyElement card = nullptr;
        ref([&](Shell& s, TaskEditor& e) { card = render_task_card(s, e, *layout->columns[status][index], w); });
        return card;
    };
    // Kept in the window's element state because the list itself is made anew on each render and
    // would otherwise forget its measurements.
    auto heights = window.element_state<CardHeights>("task-card-heights", [] { return std::make_shared<CardHeights>(); });
    CardColumnList list =
        CardColumnList(std::move(id), std::move(contents), std::move(render), std::move(heights))
            .flex_1()
            .min_h(0)
            .gap(8)
            .pt(4)
            .pb(4)
            .pl(2)
            // The cards keep clear of the scroll bar, which would take their clicks.
            .pr(qui::kScrollBarStrip);
    // The dragged card stays the drag's source however far its column scrolls.
    const auto& dragged = editor.dragging_task_id;
    // An empty dragging_task_id equals no id, so without a drag the search runs to the end and no
    // card is kept.
    const auto source = std::find_if(entries.begin(), entries.end(),
                                     [&](const RankedTask* entry) { return dragged == entry->first.id; });
    // The dragged card is found in its own column only; the other columns keep nothing extra.
    if (source != entries.end()) std::move(list).keep_built(static_cast<std::size_t>(source - entries.begin()));
    // A lifted card and the place it leaves keep the size the card was laid out at.
    std::move(list).on_card_laid_out([sizes = editor.card_sizes, layout, status](std::size_t index, QSizeF size) {
        (*sizes)[layout->columns[status][index]->first.id] = size;
    });
    return qui::into_element(std::move(list));
}

// Lays out one status column: heading, count and card list, with the whole column as the drop
// target, so a card can be dropped on the heading or below the last card too. A flex basis of 0
// and no minimum width let the columns share the width whatever their content.
qui::AnyElement render_task_column(Shell& shell, TaskEditor& editor, const StatusOption& option,
                                   const std::shared_ptr<const BoardLayout>& layout, qui::Window& window) {
    const Theme& theme = current_theme();
    const Ref ref = view_ref(shell, editor);
    // Shared by the ids of the column, its count and its scrolling list, so that they differ from
    // one column to the next.
    const std::string key = ascii::to_lower(option.variant);
    // Counts the same vector that column_body lists, so the heading covers the cards scrolled out
    // of view as well.
    const std::size_t count = layout->columns[static_cast<std::size_t>(option.status)].size();
    qui::Div column = qui::div()
                          .id("tasks-column-" + key)
                          .flex()
                          .flex_col()
                          .flex_1()
                          .flex_basis(qui::px(0))
                          .min_w(0)
                          .h_full()
                          .gap(12)
                          // The right side's room is the cards' list's, for its scroll bar.
                          .pt(8)
                          .pb(8)
                          .pl(8)
                          .rounded(16)
                          .bg(theme.surface_subtle)
                          .border(1)
                          .border_color(theme.border.alpha_mul(0.6f))
                          .on_drop<DraggedTask>([ref, status = option.status](const DraggedTask& payload, qui::Window&) {
                              // The status is bound by value per column, so the drop handler knows
                              // its target without looking at the pointer's position.
                              ref([&](Shell& s, TaskEditor& e) { drop_task_on_column(e, s, status, payload); });
                          })
                          .child(qui::div()
                                     .flex()
                                     .flex_row()
                                     .items_baseline()
                                     .gap(6)
                                     .pt(2)
                                     .px(4)
                                     .child(qui::text(t(option.text)).text_size(15).font_weight(560).text_color(theme.text))
                                     .child(qui::text(q(std::to_string(count)))
                                                .id("tasks-count-" + key)
                                                .text_size(13)
                                                .text_color(theme.text_muted)))
                          .child(column_body(shell, editor, option, layout, "tasks-column-scroll-" + key, window));
    // Copied out of the theme, so that the drag-over callback keeps no reference to it.
    const qui::Hsla soft = theme.accent_soft, line = theme.accent.alpha_mul(0.55f);
    std::move(column).drag_over([soft, line](qui::StyleSetter& s) { s.bg(soft).border_color(line); });
    column.interactivity().role = qui::AccessibleRole::List;
    column.interactivity().accessible_name = t(option.text);
    return qui::into_element(std::move(column));
}

// Builds the menu of the card named by the anchor, or null when there is none to show. The anchor
// holds just an id and a position, so the task is looked up again on each render and the menu
// follows its current status.
qui::AnyElement card_menu(Shell& shell, TaskEditor& editor, qui::Window& window) {
    const auto& anchor = editor.card_menu_anchor;
    if (!anchor) return nullptr;
    const std::vector<TaskItem>& tasks = shell.snapshot().tasks;
    const auto task = std::find_if(tasks.begin(), tasks.end(), [&](const TaskItem& t) { return t.id == anchor->task_id; });
    // The task can leave the snapshot while its menu is open; then no menu is drawn.
    if (task == tasks.end()) return nullptr;
    const Ref ref = view_ref(shell, editor);
    // The handlers need their own copy of the id: task points into the snapshot's vector, which
    // may have changed by the time of the click.
    const std::string id = task->id;
    // Wraps an item's action so that choosing it also closes the menu. The anchor is cleared
    // before the action runs, so a sheet opened by it does not find the menu still set.
    auto closing = [ref](std::function<void(Shell&)> then) {
        return on_view(ref, [then = std::move(then)](Shell& s, TaskEditor& e) {
            e.card_menu_anchor.reset();
            then(s);
            s.redraw();
        });
    };
    qui::Div panel = dropdown_panel(220).id("task-menu").child(menu_section_label(t("Sposta in")));
    for (const StatusOption& option : kStatusOptions) {
        DropdownItem item;
        // The variant keeps its case here, unlike in the column ids, where it is lowered.
        item.id = std::string("task-menu-move-") + option.variant;
        item.label = t(option.text);
        // Marks the present status. That row stays clickable and sets the same status again.
        item.selected = option.status == task->status;
        item.on_click = closing([id, status = option.status](Shell& s) { s.set_task_status(id, status); });
        std::move(panel).child(item.render(window));
    }
    // Only a task with a source message gets this item. The message id is copied into the handler,
    // which may run after the snapshot has changed.
    if (task->sourceMessageId) {
        DropdownItem open;
        open.id = "task-menu-open";
        open.label = t("Apri email");
        open.icon = "envelope";
        open.on_click = closing([source = *task->sourceMessageId](Shell& s) { open_task_source_message(s, source); });
        std::move(panel).child(menu_separator()).child(open.render(window));
    }
    DropdownItem remove;
    remove.id = "task-menu-delete";
    remove.label = t("Elimina");
    remove.icon = "trash";
    remove.destructive = true;
    // Nothing is deleted here: the item opens a confirmation sheet that carries the task's id.
    remove.on_click = closing([id](Shell& s) { s.open_sheet(SheetKind::confirmation(ConfirmKind::delete_task(id))); });
    std::move(panel).child(menu_separator()).child(remove.render(window));
    const auto close_menu = [ref] {
        ref([](Shell& s, TaskEditor& e) {
            // Both the layer's dismissal and a press outside the panel call this. Whichever comes
            // second finds no anchor and asks for no further redraw.
            if (!e.card_menu_anchor) return;
            e.card_menu_anchor.reset();
            s.redraw();
        });
    };
    // Escape closes it, and so does a key that would close the window under it (Ctrl+W).
    std::move(panel)
        .layer({.dismiss = [close_menu](qui::Window&) { close_menu(); }})
        .on_mouse_down_out([close_menu](const qui::MouseDownEvent&, qui::Window&) { close_menu(); });
    qui::Deferred layer =
        qui::deferred(qui::anchored().position(anchor->position).snap_to_window_with_margin(8).child(std::move(panel)))
            .with_priority(2);
    // Out of the board's flow: an open menu takes no gap from the columns.
    layer.style().position = qui::Position::Absolute;
    return qui::into_element(std::move(layer));
}

}  // namespace

// Collects the labels in use, each once. The set leaves them in byte order, and the stable sort
// then moves known categories to the front without disturbing that order among equals: two unknown
// labels "Zeta" and "Alfa" end up as Alfa, Zeta after the categories.
std::vector<std::string> board_labels(const std::vector<TaskItem>& tasks) {
    std::set<std::string> distinct;
    for (const TaskItem& task : tasks) distinct.insert(task.labels.begin(), task.labels.end());
    std::vector<std::string> labels(distinct.begin(), distinct.end());
    std::stable_sort(labels.begin(), labels.end(), [](const std::string& a, const std::string& b) {
        return category_rank(a) < category_rank(b);
    });
    return labels;
}

// No label reads as all of them, one gives its display name, and more give a count: three chosen
// labels fill the template with 3.
std::string label_filter_title(const std::set<std::string>& filter) {
    if (filter.empty()) return tr("Tutte le etichette");
    if (filter.size() == 1) return label_display_name(*filter.begin());
    return tr_args("%lld etichette", {static_cast<std::int64_t>(filter.size())});
}

// The stale drag mark has to go before the columns are built, because column_body reads it to
// decide which card to keep built.
qui::AnyElement render_tasks_board(Shell& shell, TaskEditor& editor, qui::Window& window) {
    // A drag released anywhere but on a column leaves no dragged-card mark.
    if (editor.dragging_task_id && !window.is_dragging()) editor.dragging_task_id.reset();
    const Theme& theme = current_theme();
    // Fetched once for all columns, so that they show one and the same state of the board. The
    // lists' callbacks share ownership of it and can use it after this function returns.
    const std::shared_ptr<const BoardLayout> layout = current_board_layout(shell, editor);
    qui::Div columns = qui::div().flex().flex_row().flex_1().min_h(0).gap(12).items_stretch();
    for (const StatusOption& option : kStatusOptions)
        std::move(columns).child(
            render_task_column(shell, editor, option, layout, window));
    const QString add = t("Nuovo to-do");
    qui::AnyElement new_task = accessible(Button("tasks-new", ButtonVariant::Primary, ButtonSize::Medium)
                                              .with_label(add)
                                              .with_icon("plus")
                                              .on_click(on_view(view_ref(shell, editor), [](Shell& s, TaskEditor&) {
                                                  // Only requests the sheet; the board itself adds no
                                                  // task.
                                                  s.open_sheet(SheetKind::of(SheetKind::Kind::NewTask));
                                              }))
                                              .render(window),
                                          qui::AccessibleRole::Button, add);
    return qui::into_element(qui::div()
                                 .id("tasks-board")
                                 .relative()
                                 .flex()
                                 .flex_col()
                                 .size_full()
                                 .gap(24)
                                 .pt(56)
                                 .px(24)
                                 .pb(16)
                                 .bg(theme.background)
                                 .child(page_header(t("To-do"), t("Le azioni nate dalle email, in ordine di importanza."),
                                                    std::move(new_task)))
                                 .child(toolbar(shell, editor, window))
                                 .child(std::move(columns))
                                 .child(card_menu(shell, editor, window)));
}

}  // namespace quillery
