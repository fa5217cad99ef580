// Goes through every place the language sweep opens, in English, and reads
// each window the way a screen reader does: every node a user acts on has a
// name, everything the pointer is shown it can click is reached by a node, and
// the keyboard's focus is told by the node it is on, there and at every stop
// of a Tab walk once round each demo view.
#include "../i18n/scenes.h"
#include "qui/accessible_actions.h"
#include "qui/accessible_traits.h"
#include "qui/accessible_tree.h"
#include "qui/focus_order.h"
#include "qui/inline_part.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quillery::testing {
namespace {

// The roles a user acts on, and so must hear a name for.
const std::set<qui::AccessibleRole> kInteractiveRoles{
    qui::AccessibleRole::Button,   qui::AccessibleRole::ToggleButton, qui::AccessibleRole::CheckBox,
    qui::AccessibleRole::Switch,   qui::AccessibleRole::RadioButton,  qui::AccessibleRole::TextInput,
    qui::AccessibleRole::ListItem, qui::AccessibleRole::MenuItem,     qui::AccessibleRole::PageTab,
    qui::AccessibleRole::Link,
};

// The element's own id, else the nearest one above it, so a report can be followed.
std::string where_in_tree(const qui::Element& element) {
    for (const qui::Element* e = &element; e; e = e->parent())
        if (!e->element_id().empty()) return e == &element ? e->element_id() : "inside " + e->element_id();
    return "the window";
}

// How many nodes say they hold the focus.
int told_focus(qui::Window& window, const qui::AccessibleTree& tree) {
    int told = 0;
    for (int i = 1; i < tree.size(); ++i) {
        const qui::Element& e = *tree.node(i).element;
        const qui::InlinePart* part = tree.part_of(i);
        const bool focused = part ? qui::inline_part_state(e, *part, window).focused : qui::accessible_state_of(e, window).focused;
        told += focused ? 1 : 0;
    }
    return told;
}

// Faults met, each with the first step it was met in.
class ScreenReaderCheck {
public:
    void inspect(qui::Window& window, const std::string& step) {
        const std::string title = window.title().toStdString();
        const qui::AccessibleTree tree(window);
        for (int i = 1; i < tree.size(); ++i) {
            const qui::Element& e = *tree.node(i).element;
            if (!kInteractiveRoles.contains(e.interactivity_if_any()->role)) continue;
            ++interactive_;
            if (qui::accessible_name_of(e, window).trimmed().isEmpty())
                faults_.try_emplace("«" + title + "» " + where_in_tree(e) + ": no name", step);
        }
        for (const qui::Element* e : qui::pressables_without_node(window))
            faults_.try_emplace("«" + title + "» " + where_in_tree(*e) + ": clickable, not in the tree", step);
        if (const qui::Element* focused = window.focused_element();
            focused && qui::is_focus_stop(*focused) && told_focus(window, tree) != 1)
            faults_.try_emplace("«" + title + "» " + where_in_tree(*focused) + ": focused, told by no one node", step);
    }

    std::size_t interactive() const { return interactive_; }
    std::string report() const {
        std::string out;
        for (const auto& [fault, step] : faults_) out += "\n  " + fault + "  (" + step + ")";
        return out;
    }

private:
    std::map<std::string, std::string> faults_;
    std::size_t interactive_ = 0;
};

class EveryPlace : public ::testing::TestWithParam<Scene> {};

TEST_P(EveryPlace, EveryControlIsNamedAndReachable) {
    const Scene& scene = GetParam();
    ScreenReaderCheck check;
    MissingTextRecorder recorder;
    {
        DemoProgram program(scene.view, "en");
        ASSERT_TRUE(program.opened()) << scene.view;
        Sweep sweep(program, recorder, [&](qui::Window& window, const std::string& step) { check.inspect(window, step); });
        scene.visit(sweep);
    }
    EXPECT_GT(check.interactive(), 0u) << "a screen reader found nothing to use";
    EXPECT_TRUE(check.report().empty()) << check.report();
}

INSTANTIATE_TEST_SUITE_P(Program, EveryPlace, ::testing::ValuesIn(sweep_scenes()), scene_test_name);

// The stops the keyboard's focus passes once round the window without a node telling it.
std::string untold_stops(qui::Window& window) {
    constexpr std::size_t kMostStops = 400;
    std::string out;
    std::set<std::pair<std::string, const qui::InlinePart*>> met;
    for (std::size_t i = 0; i < kMostStops; ++i) {
        window.focus_next();
        for (int k = 0; k < 6 && window.is_dirty(); ++k) window.draw();
        const qui::Element* e = window.focused_element();
        if (!e || !met.insert({e->global_id(), window.focused_part()}).second) break;
        if (const int told = told_focus(window, qui::AccessibleTree(window)); told != 1)
            out += "\n  " + where_in_tree(*e) + ": told by " + std::to_string(told) + " nodes";
    }
    return out;
}

class EveryStop : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryStop, TheFocusIsToldByTheNodeItIsOn) {
    DemoProgram program(GetParam(), "en");
    ASSERT_TRUE(program.opened()) << GetParam();
    std::string faults;
    for (qui::Window* window : program.windows())
        if (const std::string untold = untold_stops(*window); !untold.empty())
            faults += "\n«" + window->title().toStdString() + "»" + untold;
    EXPECT_EQ(faults, "");
}

std::string view_test_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Program, EveryStop, ::testing::ValuesIn(every_demo_view()), view_test_name);

}  // namespace
}  // namespace quillery::testing
