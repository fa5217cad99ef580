/*
 * Builds small element trees in a TestWindow and reads them back through Qt's accessibility
 * interfaces: which nodes exist, how they nest, what they are called, what state they are in and
 * what their actions run. Tests draw first, then walk down from the window's interface, usually by
 * name. Events are caught by a sink that announce_accessibility_changes reports to; the sink is
 * not tied to a window, so tests that install one set it back to null before they end.
 */
#include "qui/accessibility.h"
#include "qui/accessible_actions.h"
#include "qui/div.h"
#include "qui/inline_part.h"
#include "qui/testing.h"
#include "qui/text.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

using namespace qui;
using qui::testing::TestWindow;
using qui::testing::view_of;

namespace {

// Draws before asking, so the tree answers for the view's latest elements. Tests keep the returned
// pointer and go on using it after later draws.
QAccessibleInterface* window_interface(TestWindow& t) {
    t.draw();
    return QAccessible::queryAccessibleInterface(t.window().native_window());
}

// The node below `parent` named `name`, searched depth first.
QAccessibleInterface* named(QAccessibleInterface* parent, const QString& name) {
    // A child is compared before its own subtree, and that subtree before the next sibling, so the
    // first match in document order wins when a name occurs twice. The name of `parent` itself is
    // not compared.
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (child->text(QAccessible::Name) == name) return child;
        if (QAccessibleInterface* found = named(child, name)) return found;
    }
    // Callers that use the result directly, such as the state and role lambdas further down, need
    // the name to be in the tree. Tests unsure of it check for null first.
    return nullptr;
}

// Serves as tooltip content. Nothing in it has a role or a set name, so the word "tip" can only
// reach a node through the tooltip's text.
class TextView : public View {
public:
    AnyElement render(Window&) override { return into_element(div().child(text("tip"))); }
};

TEST(Accessibility, TheApplicationListsTheWindowByItsTitle) {
    TestWindow t(view_of([](Window&) { return into_element(div().child(div().role(AccessibleRole::Button).child(text("Go")))); }));
    t.window().set_title("Inbox");
    QAccessibleInterface* window = window_interface(t);
    QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qGuiApp);
    ASSERT_NE(app, nullptr);
    bool listed = false;
    // Looks for the window anywhere among the application's children, so the test does not depend
    // on its index or on how many windows are listed.
    for (int i = 0; i < app->childCount(); ++i) listed = listed || app->child(i) == window;
    EXPECT_TRUE(listed);
    EXPECT_EQ(window->text(QAccessible::Name), "Inbox");
    // The link must hold in both directions: the application lists the window, and the window
    // names the application as its parent.
    EXPECT_EQ(window->parent(), app);
}

// The view is a plain box, the list, a padded plain box and then two rows. Neither plain box has a
// role, so the list must sit directly under the window and the rows directly under the list.
TEST(Accessibility, NodesNestAsTheirElementsAndPlainBoxesAreLeftOut) {
    TestWindow t(view_of([](Window&) {
        return into_element(div().child(
            div().id("list").role(AccessibleRole::List).accessible_name("Messages").child(div().p(4).children([] {
                // The lambda is called on the spot, so a loop can produce the rows that children()
                // takes as one vector.
                std::vector<AnyElement> rows;
                for (const char* name : {"Anna", "Bruno"})
                    rows.push_back(into_element(div().role(AccessibleRole::ListItem).child(text(name)).child(
                        div().role(AccessibleRole::Button).accessible_name(QString("Reply to ") + name))));
                return rows;
            }()))));
    }));
    QAccessibleInterface* window = window_interface(t);
    ASSERT_EQ(window->childCount(), 1);
    QAccessibleInterface* list = window->child(0);
    EXPECT_EQ(list->role(), QAccessible::List);
    // Two children, not one: the padded box between the list and its rows does not count as a
    // level.
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* bruno = list->child(1);
    // The row's label leaves out the text of the button inside it.
    EXPECT_EQ(bruno->text(QAccessible::Name), "Bruno");
    // Parent, child and index are separate calls on the interface and have to agree: child(1) of
    // the list is this row, its parent is the list, and its index there is 1.
    EXPECT_EQ(bruno->parent(), list);
    EXPECT_EQ(list->indexOfChild(bruno), 1);
    ASSERT_EQ(bruno->childCount(), 1);
    EXPECT_EQ(bruno->child(0)->text(QAccessible::Name), "Reply to Bruno");
    // The same node is the same interface in the next frame.
    t.window().notify();
    // The view lambda builds new elements for this frame, so the pointer taken before the redraw
    // can only match if the interface is kept for the node and not for the element object.
    t.draw();
    EXPECT_EQ(window->child(0)->child(1), bruno);
}

// Shows the order of precedence for a name: one set by the view beats the shown text, shown text
// beats the tooltip, and the tooltip is the last resort. A tooltip that is not needed as the name
// becomes the description instead; once used as the name, it is not repeated there.
TEST(Accessibility, NamesComeFromTheViewTheLabelOrTheTooltip) {
    const auto tip = [](Window&) -> AnyView { return std::make_shared<TextView>(); };
    TestWindow t(view_of([&](Window&) {
        return into_element(div()
                                .child(div().role(AccessibleRole::Button).accessible_name("Set").child(text("shown")))
                                .child(div().role(AccessibleRole::Button).child(text("Label")).tooltip(tip))
                                .child(div().role(AccessibleRole::Button).tooltip(tip)));
    }));
    QAccessibleInterface* window = window_interface(t);
    ASSERT_EQ(window->childCount(), 3);
    const struct {
        QString name, description;
    } expected[] = {{"Set", ""}, {"Label", "tip"}, {"tip", ""}};
    // The index is streamed into each check so that a failure tells which of the three buttons it
    // concerns.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window->child(i)->text(QAccessible::Name), expected[i].name) << i;
        EXPECT_EQ(window->child(i)->text(QAccessible::Description), expected[i].description) << i;
    }
}

TEST(Accessibility, RolesAndStatesReachTheBridge) {
    FocusHandle focus;
    TestWindow t(view_of([&](Window& w) {
        // Focus is taken while rendering, before the elements are built, so the text input that
        // tracks this handle already has it when its state is read.
        focus.focus(w);
        return into_element(
            div()
                .flex_col()
                .child(div().role(AccessibleRole::Switch).accessible_name("switch").accessible_checked(true))
                .child(div().role(AccessibleRole::ToggleButton).accessible_name("toggle").accessible_checked(true))
                .child(div().role(AccessibleRole::RadioButton).accessible_name("radio").accessible_checked(false))
                .child(div().role(AccessibleRole::Button).accessible_name("off").accessible_disabled(true))
                .child(div().role(AccessibleRole::MenuItem).accessible_name("item").accessible_selected(true))
                .child(div().role(AccessibleRole::Button).accessible_name("menu").accessible_expanded(false))
                .child(div().role(AccessibleRole::Dialog).accessible_name("sheet"))
                .child(div().role(AccessibleRole::TextInput).accessible_name("focused").track_focus(focus))
                .child(div().flex_col().h(10).overflow_y_scroll().child(div().h(30).flex_shrink_0()).child(
                    div().role(AccessibleRole::Link).accessible_name("hidden").h(10).flex_shrink_0())));
    }));
    QAccessibleInterface* window = window_interface(t);
    // Both lambdas search the tree again on each call and use the result without a null check, so
    // the name passed must match one given in the view above.
    const auto state = [&](const char* name) { return named(window, name)->state(); };
    const auto role = [&](const char* name) { return named(window, name)->role(); };
    // A switch is reported to Qt as a check box; that it can be checked, and is, comes through the
    // state flags.
    EXPECT_EQ(role("switch"), QAccessible::CheckBox);
    EXPECT_TRUE(state("switch").checkable && state("switch").checked);
    // One accessible_checked(true) on a toggle button has to set two flags, checked and pressed.
    EXPECT_TRUE(state("toggle").checked && state("toggle").pressed);
    EXPECT_EQ(role("radio"), QAccessible::RadioButton);
    // Passing false is not the same as passing nothing: the radio button is still checkable, just
    // not checked now.
    EXPECT_TRUE(state("radio").checkable && !state("radio").checked);
    EXPECT_TRUE(state("off").disabled);
    EXPECT_TRUE(state("item").selectable && state("item").selected);
    // The same holds for accessible_expanded(false), which yields a node that can expand and is
    // currently collapsed.
    EXPECT_TRUE(state("menu").expandable && state("menu").collapsed);
    EXPECT_EQ(role("sheet"), QAccessible::Dialog);
    // The view sets only the role and a name on the sheet, so the modal flag must follow from the
    // Dialog role.
    EXPECT_TRUE(state("sheet").modal);
    EXPECT_TRUE(state("focused").focusable && state("focused").focused);
    EXPECT_EQ(role("hidden"), QAccessible::Link);
    // The scrolling box is 10 high and the link comes after a 30 high spacer, so it spans 30 to 40
    // of the content while 0 to 10 shows. Without flex_shrink_0 on both, layout could squeeze them
    // into the visible part. The link stays in the tree, marked as offscreen.
    EXPECT_TRUE(state("hidden").offscreen);
    EXPECT_FALSE(state("switch").offscreen);
}

// A kit piece drawn later, as a dropdown's trigger is.
struct SortButton {
    // The id, role and text exist only once this has run. Whatever was set on the component's own
    // element before then has to be carried over to the div returned here.
    AnyElement render(Window&) { return into_element(div().id("sort").role(AccessibleRole::Button).child(text("Newest"))); }
};

// Sets accessible details on the element that wraps SortButton, before its render has produced
// anything, and expects to find them on the rendered button's node.
TEST(Accessibility, WhatIsToldOfAComponentReachesTheElementItRendersTo) {
    TestWindow t(view_of([](Window&) {
        AnyElement trigger = into_element(SortButton{});
        trigger->interactivity().accessible.expanded = false;
        trigger->interactivity().accessible.has_popup = true;
        trigger->interactivity().accessible.description = "Order";
        return into_element(div().child(std::move(trigger)));
    }));
    QAccessibleInterface* sort = named(window_interface(t), "Newest");
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(sort->role(), QAccessible::Button);
    // The role checked above comes from render, these flags from the wrapper, so both sources must
    // meet on one node. Setting expanded to false gives expandable and collapsed together.
    EXPECT_TRUE(sort->state().expandable && sort->state().collapsed && sort->state().hasPopup);
    EXPECT_EQ(sort->text(QAccessible::Description), "Order");
}

// Runs accessible actions by name and checks that the same handlers run as for the mouse,
// including what happens when another element lies on top.
TEST(Accessibility, PressAndToggleRunWhatAClickRuns) {
    std::vector<std::string> ran;
    bool checked = false;
    FocusHandle focus;
    TestWindow t(view_of([&](Window&) {
        // The returned handler outlives this call, so it holds its own copy of `what`. It refers
        // to `ran` directly, which lives as long as the test.
        const auto record = [&](std::string what) { return [&ran, what](const ClickEvent&, Window&) { ran.push_back(what); }; };
        return into_element(
            div()
                .relative()
                .child(div().w(40).h(20).role(AccessibleRole::Button).accessible_name("send").on_click(record("send")))
                .child(div().w(40).h(20).role(AccessibleRole::ListItem).accessible_name("row").on_mouse_down(
                    MouseButton::Left, [&](const MouseDownEvent&, Window&) { ran.push_back("row"); }))
                .child(div().w(40).h(20).role(AccessibleRole::Switch).accessible_name("switch").accessible_checked(checked)
                           .on_click([&](const ClickEvent&, Window& w) { checked = !checked, w.notify(); }))
                .child(div().w(40).h(20).role(AccessibleRole::TextInput).accessible_name("entry").track_focus(focus))
                // Covered by the box drawn after it, as a sheet's backdrop covers the page.
                .child(div().relative().w(40).h(20).child(
                    div().size_full().role(AccessibleRole::Button).accessible_name("covered").on_click(record("covered"))).child(
                    div().absolute().inset_0().on_click([](const ClickEvent&, Window&) {}))));
    }));
    QAccessibleInterface* window = window_interface(t);
    // doAction does not report whether anything ran, so the checks below look at the effects: the
    // `ran` list, the checked state and the focus.
    const auto act = [&](const char* name, const QString& action) { named(window, name)->actionInterface()->doAction(action); };
    EXPECT_EQ(named(window, "send")->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    act("send", QAccessibleActionInterface::pressAction());
    // The row has no click handler, only one for the left button going down, and a press must
    // still reach it.
    act("row", QAccessibleActionInterface::pressAction());
    // The box drawn last fills the same area and has a click handler of its own, so this press
    // must add nothing: `ran` ends with two entries after three presses.
    act("covered", QAccessibleActionInterface::pressAction());
    EXPECT_EQ(ran, (std::vector<std::string>{"send", "row"}));

    // A switch offers toggle in place of press, although its handler is set with on_click like the
    // button's.
    EXPECT_EQ(named(window, "switch")->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    act("switch", QAccessibleActionInterface::toggleAction());
    // The handler only flips `checked` and calls notify. The node's state follows from the value
    // given to accessible_checked, so it is up to date only after the view has been built again.
    t.draw();
    EXPECT_TRUE(named(window, "switch")->state().checked);

    // The entry has no mouse handler. Its action has to move the window's real focus, which is why
    // the result is read from the FocusHandle.
    act("entry", QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE(focus.is_focused(t.window()));
}

// Separates having a click handler from being pressable for assistive technology, then uses
// pressables_without_node to list elements that look clickable but have no node to press.
TEST(Accessibility, TextIsReadNotPressedAndEveryClickableThingIsInTheTree) {
    const auto nothing = [](const ClickEvent&, Window&) {};
    TestWindow t(view_of([&](Window&) {
        return into_element(
            div()
                .flex_col()
                // A link named by the paragraph inside it.
                .child(div().id("link").role(AccessibleRole::Link).cursor_pointer().on_click(nothing).child(
                    text("Open the offer").role(AccessibleRole::StaticText)))
                // A paragraph whose click opens the link under the pointer.
                .child(text("Read the terms").id("paragraph").role(AccessibleRole::StaticText).cursor_pointer().on_click(nothing))
                // A dropdown's trigger: the wrapper takes the click, the button inside is the node.
                .child(div().id("trigger").cursor_pointer().on_click(nothing).child(div().role(AccessibleRole::Button).child(text("Sort"))))
                // Drawn as clickable, left out of the tree.
                .child(div().id("forgotten").size(20).cursor_pointer().on_click(nothing))
                // Takes clicks without looking clickable (stops them from reaching what is under it).
                .child(div().id("shield").size(20).on_click(nothing)));
    }));
    QAccessibleInterface* window = window_interface(t);
    // The link has no name of its own; it is found by the text of the paragraph inside it.
    QAccessibleInterface* link = named(window, "Open the offer");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    QAccessibleInterface* paragraph = named(window, "Read the terms");
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->role(), QAccessible::StaticText);
    // The paragraph has the same handler and pointer cursor as the link, yet lists no action,
    // because its role is StaticText.
    EXPECT_TRUE(paragraph->actionInterface()->actionNames().isEmpty());
    std::vector<std::string> left_out;
    for (const Element* e : pressables_without_node(t.window())) left_out.push_back(e->element_id());
    // Only "forgotten" is listed. The link is a node itself, the trigger is covered by the button
    // inside it, and the shield does not set the pointer cursor.
    EXPECT_EQ(left_out, std::vector<std::string>{"forgotten"});
}

// Covers parts of a single text that act as links: their place in the tree, their geometry and
// text range, and their press and focus actions.
TEST(Accessibility, LinksAmongTheWordsOfATextAreNodesOfTheirOwn) {
    // The line break falls inside the second link, so its name, written with a space, differs from
    // this text by one character but has the same length.
    const QString words = "Read the terms before you write\nto our office";
    std::vector<std::string> pressed;
    // The vector is shared with the text element, so the FocusHandle read from it later is the one
    // that the focus action changes.
    auto parts = std::make_shared<std::vector<InlinePart>>();
    const auto part = [&](const char* name, const char* first_word, const char* who, const char* target) {
        // Only the first word is searched for, since the full name of the second link does not
        // occur in the text because of the line break. "the" is found at 5 and "the terms" has 9
        // characters, giving 5 to 14; "write" is at 26 and its name has 19, giving 26 to 45.
        const int begin = static_cast<int>(words.indexOf(first_word));
        parts->push_back({name, AccessibleRole::Link, begin, begin + static_cast<int>(strlen(name)),
                          [&pressed, who](Window&) { pressed.push_back(who); }, {}, target});
    };
    part("the terms", "the", "terms", "https://example.org/terms");
    part("write to our office", "write", "office", "mailto:office@example.org");  // on two lines
    TestWindow t(view_of([&](Window&) {
        return into_element(div().p(10).child(div().w(200).child(
            text(words).id("paragraph").role(AccessibleRole::StaticText).cursor_pointer().inline_parts(parts))));
    }));
    t.render();
    QAccessibleInterface* window = window_interface(t);
    // The paragraph's name has a space where its text has a line break, so the search must use the
    // changed string.
    QAccessibleInterface* paragraph = named(window, QString(words).replace('\n', ' '));
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->role(), QAccessible::StaticText);
    ASSERT_EQ(paragraph->childCount(), 2);
    const QRect text_rect = paragraph->rect();
    for (int i = 0; i < 2; ++i) {
        QAccessibleInterface* link = paragraph->child(i);
        EXPECT_EQ(link->role(), QAccessible::Link);
        EXPECT_EQ(link->text(QAccessible::Name), (*parts)[static_cast<std::size_t>(i)].name);
        EXPECT_EQ(link->parent(), paragraph);
        EXPECT_EQ(paragraph->indexOfChild(link), i);
        EXPECT_TRUE(text_rect.contains(link->rect())) << i;
        EXPECT_FALSE(link->rect().isEmpty()) << i;
        EXPECT_TRUE(link->state().focusable);
        // Hit testing takes the same coordinates that rect() gives: the centre of a link's
        // rectangle must lead back to that link.
        EXPECT_EQ(paragraph->childAt(link->rect().center().x(), link->rect().center().y()), link);
        EXPECT_EQ(link->actionInterface()->actionNames(),
                  (QStringList{QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::setFocusAction()}));
        // Where it leads, as a link and as its description (a bridge without links reads that).
        const InlinePart& shown = (*parts)[static_cast<std::size_t>(i)];
        QAccessibleHyperlinkInterface* hyperlink = link->hyperlinkInterface();
        ASSERT_NE(hyperlink, nullptr) << i;
        EXPECT_EQ(hyperlink->anchor(), shown.name);
        EXPECT_EQ(hyperlink->anchorTarget(), shown.target);
        // The indices count characters of the paragraph's text, with the end excluded, so end
        // minus start is the length. For the second link, 26 to 45 cuts out "write\nto our
        // office", which equals the name once the break is a space.
        EXPECT_EQ(words.mid(hyperlink->startIndex(), hyperlink->endIndex() - hyperlink->startIndex()).replace('\n', ' '),
                  shown.name);
        EXPECT_EQ(link->text(QAccessible::Description), shown.target);
    }
    // Only the parts are hyperlinks. The paragraph around them must not pass for one.
    EXPECT_EQ(paragraph->hyperlinkInterface(), nullptr);
    // The second part is broken by the line break, so it takes up one rectangle on each of two
    // lines.
    EXPECT_EQ(inline_part_rects(*t.find("paragraph"), (*parts)[1]).size(), 2u);

    // Pressed in reverse order, so the recorded order shows that each child runs its own handler.
    paragraph->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    paragraph->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, (std::vector<std::string>{"office", "terms"}));

    std::vector<QString> focused;
    // The sink refers to a local vector, so it has to be removed before this test returns.
    set_accessible_event_sink([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus) focused.push_back(event.accessibleInterface()->text(QAccessible::Name));
    });
    announce_accessibility_changes(t.window());
    // Changes are announced both before this action and after the redraw, and over the two calls
    // exactly one focus event is expected, naming the part rather than the paragraph.
    paragraph->child(1)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
    EXPECT_TRUE((*parts)[1].focus.is_focused(t.window()));
    t.draw();
    announce_accessibility_changes(t.window());
    set_accessible_event_sink(nullptr);
    EXPECT_TRUE(paragraph->child(1)->state().focused);
    EXPECT_FALSE(paragraph->child(0)->state().focused);
    EXPECT_EQ(focused, std::vector<QString>{"write to our office"});
}

// Compares the nodes marked focusable with the places where the tab key stops, including nodes
// whose click handler sits on a box around or inside them.
TEST(Accessibility, ControlsTheKeyboardStopsAtAreFocusableAndTheirFocusIsAnnounced) {
    const auto nothing = [](const ClickEvent&, Window&) {};
    TestWindow t(view_of([&](Window&) {
        return into_element(
            div()
                .flex_col()
                .child(div().role(AccessibleRole::Button).accessible_name("Archive").w(60).h(20).on_click(nothing))
                .child(div().role(AccessibleRole::Button).accessible_name("Delete").w(60).h(20).on_click(nothing))
                // A dropdown's trigger: the box around the button takes the click and the keyboard's stop.
                .child(div().w(60).h(20).on_click(nothing).child(div().role(AccessibleRole::Button).accessible_name("Sort")))
                // A node around the box that takes the click.
                .child(div().role(AccessibleRole::Button).accessible_name("Later").child(div().w(60).h(20).on_click(nothing)))
                .child(div().role(AccessibleRole::Label).accessible_name("Note").w(60).h(20)));
    }));
    QAccessibleInterface* window = window_interface(t);
    // Listed in the order of the view, which is also the order expected from the tab key.
    const std::vector<QString> stops{"Archive", "Delete", "Sort", "Later"};
    for (const QString& name : stops) EXPECT_TRUE(named(window, name)->state().focusable) << name.toStdString();
    // The note has a role and a size but no click handler, so it is not a stop.
    EXPECT_FALSE(named(window, "Note")->state().focusable);

    std::vector<QString> focused;
    set_accessible_event_sink([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus) focused.push_back(event.accessibleInterface()->text(QAccessible::Name));
    });
    announce_accessibility_changes(t.window());
    for (const QString& name : stops) {
        t.press("tab");
        announce_accessibility_changes(t.window());
        // Checks the four names after each tab, so focus left behind on the previous control would
        // fail as well as focus missing on the new one.
        for (const QString& other : stops)
            EXPECT_EQ(named(window, other)->state().focused, other == name) << other.toStdString() << " at " << name.toStdString();
    }
    set_accessible_event_sink(nullptr);
    // Comparing whole lists also rules out extra events: one per tab, and none from the
    // announcement made before the first tab.
    EXPECT_EQ(focused, stops);
}

// What assistive technology is told, recorded in place of the platform bridge
// (which an offscreen application does not have).
std::vector<std::pair<QAccessible::Event, QString>>& announced() {
    // Created at the first call and kept until the program ends, so a sink without captures can
    // reach it. Entries pile up until a test clears them.
    static std::vector<std::pair<QAccessible::Event, QString>> events;
    return events;
}

TEST(Accessibility, ChangesBetweenFramesAreAnnounced) {
    set_accessible_event_sink([](QAccessibleEvent& event) {
        QAccessibleInterface* iface = event.accessibleInterface();
        // An event may come without an interface; it is then recorded under an empty name instead
        // of being dropped.
        announced().emplace_back(event.type(), iface ? iface->text(QAccessible::Name) : QString());
    });
    // One flag drives both the switch and the row's selection, so a single frame has to announce
    // two kinds of change.
    bool on = false;
    std::optional<QString> toast;
    FocusHandle focus;
    TestWindow t(view_of([&](Window&) {
        Div root = div().child(div().role(AccessibleRole::Switch).accessible_name("sync").accessible_checked(on))
                       .child(div().role(AccessibleRole::ListItem).accessible_name("row").accessible_selected(on))
                       .child(div().role(AccessibleRole::TextInput).accessible_name("search").track_focus(focus));
        // The child is added to `root` itself, so the call's result can be dropped and `root`
        // returned below. Without a toast there is no notification node at all.
        if (toast) std::move(root).child(div().role(AccessibleRole::Notification).accessible_name(*toast));
        return into_element(std::move(root));
    }));
    // What the window does after each frame while a screen reader listens.
    const auto frame = [&] {
        // The view reads plain local variables that the window cannot watch, so it must be told to
        // build again before the draw.
        t.window().notify();
        t.draw();
        announce_accessibility_changes(t.window());
    };
    toast = "Welcome";
    frame();
    // A window that opens with a toast tells it, as the access banner does.
    EXPECT_EQ(std::count(announced().begin(), announced().end(), std::pair(QAccessible::Alert, QString("Welcome"))), 1);
    // Drops what the first frame announced, so the counts below cover only the next two frames.
    announced().clear();
    on = true;
    toast = "Sent";
    focus.focus(t.window());
    frame();
    toast = "Archived";
    // Only the toast's text differs in this frame. The counts of 1 for the switch, the row and the
    // focus therefore also show that unchanged things are not announced again.
    frame();
    set_accessible_event_sink(nullptr);
    const auto seen = [](QAccessible::Event type, const char* name) {
        return std::count(announced().begin(), announced().end(), std::pair(type, QString(name)));
    };
    EXPECT_EQ(seen(QAccessible::StateChanged, "sync"), 1);
    EXPECT_EQ(seen(QAccessible::SelectionAdd, "row"), 1);
    EXPECT_EQ(seen(QAccessible::Focus, "search"), 1);
    EXPECT_EQ(seen(QAccessible::Alert, "Sent"), 1);
    // The notification stays in the same place and only its name changes from "Sent" to
    // "Archived", which must still count as a new alert.
    EXPECT_EQ(seen(QAccessible::Alert, "Archived"), 1);
}

TEST(Accessibility, WhatChangesOnceAScreenReaderConnectsIsTold) {
    std::vector<QString> focused;
    set_accessible_event_sink([&](QAccessibleEvent& event) {
        if (event.type() == QAccessible::Focus) focused.push_back(event.accessibleInterface()->text(QAccessible::Name));
    });
    FocusHandle first, second;
    TestWindow t(view_of([&](Window&) {
        return into_element(div()
                                .child(div().role(AccessibleRole::TextInput).accessible_name("first").track_focus(first))
                                .child(div().role(AccessibleRole::TextInput).accessible_name("second").track_focus(second)));
    }));
    // Drawn before the bridge comes up, as a window opening with the program is.
    first.focus(t.window());
    t.draw();
    // Turned on after the first frame, with "first" already focused, to play the part of a screen
    // reader that connects late.
    QAccessible::setActive(true);
    second.focus(t.window());
    t.draw();
    // The only announcement in this test. It must report the move to "second" even though no
    // earlier call was made, and must not report "first", which had focus before activation.
    announce_accessibility_changes(t.window());
    // This switch belongs to the whole application, so it is turned off again for the tests that
    // follow.
    QAccessible::setActive(false);
    set_accessible_event_sink(nullptr);
    EXPECT_EQ(focused, std::vector<QString>{"second"});
}

}  // namespace
