// The window's own shortcuts and the focus around an open layer, through the
// window's own key events: under a confirmation or an open menu Ctrl+W closes
// that layer (as Escape does) and Ctrl+N and Ctrl+Q wait; with no layer open
// they act as before. When a layer closes with no sheet below (the palette,
// a confirmation that changed the page) the focus is on a drawn element with
// its ring, and Tab goes on from there.
#include "../app/focus_walk.h"
#include "app/actions.h"
#include "composer/composer.h"
#include "demo_input.h"
#include "qui/app.h"
#include "qui/window.h"

#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace quillery::testing {
namespace {

using quillery::test::focused_element_id;

// Whether the focus is on an element the last frame drew, with its ring.
bool focus_drawn_with_ring(const qui::Window& window) {
    const qui::Element* focused = window.focused_element();
    return focused && !focused->geometry().clip.isEmpty() && window.focus_ring() &&
           window.focus_ring()->element_id == focused_element_id(window);
}

std::string label_id(MailApp& app, const std::string& name) {
    for (const MailLabel& label : app.labels)
        if (label.name == name) return label.id;
    ADD_FAILURE() << "no label " << name;
    return {};
}

// Tabs until the element has the focus.
void reach(qui::testing::PlatformInput& input, const qui::Window& window, const std::string& id) {
    for (int i = 0; i < 60 && focused_element_id(window) != id; ++i) input.key("tab");
    ASSERT_EQ(focused_element_id(window), id);
}

// Counts what reaches the application's handler of an action instead of
// running it: quitting would end the test's program, closing the main
// window would take the window the test drives.
// The next program registers the handlers again.
struct ActionCounter {
    explicit ActionCounter(std::string_view action) {
        qui::App::get().on_action(std::string(action), [count = count](const qui::Action&, qui::Window&) { ++*count; });
    }
    int asked() const { return *count; }
    std::shared_ptr<int> count = std::make_shared<int>(0);
};

TEST(LayerKeys, UnderTheLabelsDeleteConfirmationCtrlWClosesItAndCtrlNAndCtrlQWait) {
    DemoProgram program("settings:Labels", "en");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    auto input = input_of(program, window);
    ActionCounter quit(actions::Quit), close(actions::CloseWindow);
    const std::string remove = "label-delete-" + label_id(app, "Clienti");
    reach(input, window, remove);
    input.key("enter");
    ASSERT_TRUE(app.sheet && app.sheet->kind == SheetKind::Kind::Confirm);

    input.key("ctrl-n");
    EXPECT_EQ(program.windows().size(), 1u) << "no composer opens under the confirmation";
    input.key("ctrl-q");
    EXPECT_EQ(quit.asked(), 0);
    EXPECT_TRUE(app.sheet) << "the confirmation stays";

    input.key("ctrl-w");
    EXPECT_FALSE(app.sheet) << "Ctrl+W closed the confirmation";
    EXPECT_EQ(close.asked(), 0) << "and not the window";
    EXPECT_FALSE(label_id(app, "Clienti").empty()) << "nothing was deleted";
    EXPECT_EQ(focused_element_id(window), remove);
    EXPECT_EQ(ring_of(window), remove);

    // With no layer open, the shortcuts act as before.
    input.key("ctrl-q");
    EXPECT_EQ(quit.asked(), 1);
    input.key("ctrl-n");
    EXPECT_EQ(program.windows().size(), 2u) << "Ctrl+N opened a composer";
    input.key("ctrl-w");
    EXPECT_EQ(close.asked(), 1) << "Ctrl+W closes the main window";
}

// A new mail with a recipient, a subject and a body, and the composer's window.
struct WrittenMail {
    explicit WrittenMail(DemoProgram& program) : window(*program.windows().back()) {
        composer = std::dynamic_pointer_cast<Composer>(window.root_view());
        auto input = typing_input_of(program, window);
        input.type("luca@esempio.it");
        input.key("tab");  // takes the address
        input.key("tab");
        input.type("Preventivo");
        input.key("tab");
        input.type("Ecco il preventivo.");
    }
    qui::Window& window;
    std::shared_ptr<Composer> composer;
};

TEST(LayerKeys, InAComposerCtrlWClosesTheOpenSendLaterMenuAndAsksNothing) {
    DemoProgram program("compose", "it");
    ASSERT_TRUE(program.opened());
    ASSERT_EQ(program.windows().size(), 2u);
    WrittenMail mail(program);
    ASSERT_TRUE(mail.composer);
    qui::Window& window = mail.window;
    ASSERT_EQ(mail.composer->snapshot().subject, "Preventivo");
    auto input = input_of(program, window);
    ActionCounter quit(actions::Quit);
    reach(input, window, "composer-later-trigger");
    input.key("enter");
    ASSERT_TRUE(program.has(window, "dropdown-panel")) << "Più tardi is open";

    input.key("ctrl-n");
    EXPECT_EQ(program.windows().size(), 2u) << "no other composer opens under the menu";
    input.key("ctrl-q");
    EXPECT_EQ(quit.asked(), 0);
    EXPECT_TRUE(program.has(window, "dropdown-panel"));

    input.key("ctrl-w");
    EXPECT_FALSE(program.has(window, "dropdown-panel")) << "Ctrl+W closed Più tardi";
    EXPECT_FALSE(mail.composer->dialog) << "and asked nothing";
    EXPECT_TRUE(window.native_window()->isVisible());
    EXPECT_EQ(focused_element_id(window), "composer-later-trigger");
    EXPECT_EQ(ring_of(window), "composer-later-trigger");

    // With nothing open, Ctrl+W asks whether to keep the draft, as before;
    // under that question it closes the question.
    input.key("ctrl-w");
    ASSERT_TRUE(mail.composer->dialog);
    EXPECT_TRUE(std::holds_alternative<composer_dialog::SaveDraftPrompt>(*mail.composer->dialog));
    input.key("ctrl-w");
    EXPECT_FALSE(mail.composer->dialog);
    EXPECT_TRUE(window.native_window()->isVisible());
    EXPECT_EQ(quit.asked(), 0);
}

// A menu with no sheet under it closes on Ctrl+W as on Escape: the task
// card's menu, over the window's own close.
TEST(LayerKeys, CtrlWClosesATaskCardsMenuAndNotTheWindow) {
    DemoProgram program("todo", "en");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    auto input = input_of(program, window);
    ActionCounter close(actions::CloseWindow);
    ASSERT_FALSE(app.tasks.empty());
    const std::string card = "task-card-" + app.tasks.front().id;
    for (const char* key : {"ctrl-w", "escape"}) {
        SCOPED_TRACE(key);
        input.click(card, Qt::RightButton);
        ASSERT_TRUE(program.has(window, "task-menu"));
        input.key(key);
        EXPECT_FALSE(program.has(window, "task-menu"));
    }
    EXPECT_EQ(close.asked(), 0);
}

TEST(LayerKeys, ThePaletteClosedByEscapeGivesTheFocusBackToWhatOpenedIt) {
    DemoProgram program("settings:Labels", "en");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    auto input = input_of(program, window);
    reach(input, window, "settings-new-label");
    input.key("ctrl-k");
    ASSERT_TRUE(app.palette.open);
    EXPECT_FALSE(app.sheet) << "no sheet lies below the palette";
    input.key("escape");
    ASSERT_FALSE(app.palette.open);
    EXPECT_EQ(focused_element_id(window), "settings-new-label");
    EXPECT_EQ(ring_of(window), "settings-new-label");
    input.key("tab");
    EXPECT_EQ(focused_element_id(window), "label-open-" + app.labels.front().id) << "Tab goes on from New label";
    input.key("shift-tab");
    EXPECT_EQ(focused_element_id(window), "settings-new-label");
}

// The row that opened the confirmation is gone once it is confirmed: the
// focus is on a drawn stop of the page, and Tab goes on within it.
TEST(LayerKeys, AConfirmationThatRemovedItsRowLeavesTheFocusOnThePage) {
    DemoProgram program("settings:Labels", "en");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    auto input = input_of(program, window);
    reach(input, window, "label-delete-" + label_id(app, "Clienti"));
    input.key("enter");
    ASSERT_TRUE(app.sheet);
    reach(input, window, "confirm-ok");
    input.key("enter");
    ASSERT_FALSE(app.sheet);
    for (const MailLabel& label : app.labels) ASSERT_NE(label.name, "Clienti");
    EXPECT_TRUE(focus_drawn_with_ring(window)) << focused_element_id(window);
    EXPECT_TRUE(lies_inside(window.focused_element(), "settings-content")) << focused_element_id(window);
    input.key("tab");
    EXPECT_TRUE(focus_drawn_with_ring(window)) << focused_element_id(window);
    EXPECT_TRUE(lies_inside(window.focused_element(), "settings-content")) << "Tab goes on in the page, "
                                                                           << focused_element_id(window);
}

// Deleting the saved filter shown leaves its page for the inbox: the focus is
// on a drawn stop there.
TEST(LayerKeys, AConfirmationThatChangedThePageLeavesTheFocusOnADrawnStop) {
    DemoProgram program("filter-saved", "en");
    ASSERT_TRUE(program.opened());
    MailApp& app = program.app();
    qui::Window& window = program.main();
    auto input = input_of(program, window);
    reach(input, window, "filter-panel-toggle");
    input.key("enter");
    reach(input, window, "filter-delete");
    input.key("enter");
    ASSERT_TRUE(app.sheet);
    reach(input, window, "confirm-ok");
    input.key("enter");
    ASSERT_FALSE(app.sheet);
    ASSERT_TRUE(app.saved_filters.empty());
    ASSERT_TRUE(app.section == Section::inbox());
    EXPECT_TRUE(focus_drawn_with_ring(window)) << focused_element_id(window);
    input.key("tab");
    EXPECT_TRUE(focus_drawn_with_ring(window)) << focused_element_id(window);
}

}  // namespace
}  // namespace quillery::testing
