// Where Tab goes in the main window: the title strip's search field and
// caption buttons first, then the sidebar and the page, and back round to the
// search field; the sidebar's list is entered at the row shown even when it
// lies scrolled away, and Home and End reach its first and last rows.
#include "demo_input.h"
#include "focus_walk.h"
#include "qui/window.h"

#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

using quillery::test::focused_element_id;

// Whether the element shows whole inside the one with the other id.
bool shows_whole_in(qui::Window& window, const std::string& id, const std::string& area) {
    const auto box = window.bounds_of(id);
    const auto view = window.bounds_of(area);
    return box && view && view->adjusted(-0.5, -0.5, 0.5, 0.5).contains(*box);
}

TEST(KeyboardReach, TheTitleStripComesFirstAndThePageLast) {
    const std::vector<std::string> strip{"top-search", "win-min", "win-max", "win-close"};
    for (const char* view : {"home", "settings:support", "agents", "settings:ai"}) {
        SCOPED_TRACE(view);
        DemoProgram program(view, "en", {"--demo-size", "1080x640"});
        ASSERT_TRUE(program.opened());
        qui::Window& window = program.main();
        auto input = input_of(program, window);
        std::vector<std::string> met;
        for (int press = 0; press < 120 && (met.size() <= strip.size() || met.back() != strip.front()); ++press) {
            input.key("tab");
            met.push_back(focused_element_id(window));
        }
        ASSERT_GT(met.size(), strip.size() + 1);
        EXPECT_EQ(std::vector<std::string>(met.begin(), met.begin() + 4), strip);
        EXPECT_FALSE(lies_inside(window.find_element(met[4]), "main-column")) << met[4] << ": the sidebar follows";
        EXPECT_EQ(met.back(), strip.front()) << "Tab comes round to the search field";
        const std::string last = met[met.size() - 2];
        EXPECT_TRUE(lies_inside(window.find_element(last), "main-column")) << last << ": the page comes last";
    }
}

TEST(KeyboardReach, TheSidebarIsEnteredAtTheShownRowAndHomeAndEndReachItsEnds) {
    struct Case {
        const char* view;
        const char* scroller;
        const char* shown;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"agents", "sidebar-scroll", "nav-agents", "nav-home", "nav-agents"},
        {"style", "sidebar-scroll", "nav-style", "nav-home", "nav-agents"},
        {"settings:updates", "settings-scroll", "settings-Updates", "settings-General", "settings-Support"},
        {"settings:support", "settings-scroll", "settings-Support", "settings-General", "settings-Support"},
    };
    for (const Case& c : cases) {
        for (const char* language : {"en", "it"}) {
            SCOPED_TRACE(std::string(c.view) + " " + language);
            DemoProgram program(c.view, language, {"--demo-size", "1080x640"});
            ASSERT_TRUE(program.opened());
            qui::Window& window = program.main();
            auto input = input_of(program, window);
            ASSERT_FALSE(shows_whole_in(window, c.shown, c.scroller)) << "the window is too short for the whole list";
            for (int press = 0; press < 12 && !lies_inside(window.focused_element(), c.scroller); ++press) input.key("tab");
            EXPECT_EQ(focused_element_id(window), c.shown);
            EXPECT_TRUE(shows_whole_in(window, c.shown, c.scroller));
            input.key("home");
            EXPECT_EQ(focused_element_id(window), c.first);
            EXPECT_TRUE(shows_whole_in(window, c.first, c.scroller));
            input.key("end");
            EXPECT_EQ(focused_element_id(window), c.last);
            EXPECT_TRUE(shows_whole_in(window, c.last, c.scroller));
        }
    }
}

}  // namespace
}  // namespace quillery::testing
