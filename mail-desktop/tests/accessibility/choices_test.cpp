// Choices as a screen reader hears them, in English: a set of choices drawn
// with one taken tells which one (checked, or selected for a list's row),
// and colours are named by the words users call them.
#include "demo_program.h"
#include "qui/accessible_traits.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace quillery::testing {
namespace {

// The window of the program that shows the element.
qui::Window* window_with(DemoProgram& program, const std::string& id) {
    for (qui::Window* window : program.windows())
        if (window->find_element(id)) return window;
    return nullptr;
}

// Clicks an element in whichever window shows it.
void click(DemoProgram& program, const std::string& id) {
    qui::Window* window = window_with(program, id);
    ASSERT_TRUE(window) << id;
    program.click(*window, id);
}

// How a screen reader hears one node: its kind, its name (left out where
// the case names none) and "taken" when it is checked or selected.
struct Heard {
    std::string id;
    const char* kind;
    std::string name;
    bool taken;
};

std::string told(const Heard& h) { return std::string(h.kind) + " «" + h.name + "»" + (h.taken ? " taken" : ""); }

std::optional<Heard> heard(DemoProgram& program, const Heard& expected) {
    qui::Window* window = window_with(program, expected.id);
    if (!window) return std::nullopt;
    const qui::Element& element = *window->find_element(expected.id);
    const QAccessible::State state = qui::accessible_state_of(element, *window);
    const QAccessible::Role role = qui::accessible_qt_role(element);
    const char* kind = role == QAccessible::RadioButton                ? "radio"
                       : role == QAccessible::Button && state.checkable ? "toggle"
                       : role == QAccessible::ListItem                  ? "row"
                                                                        : "other";
    return Heard{expected.id, kind, expected.name.empty() ? "" : qui::accessible_name_of(element, *window).toStdString(),
                 bool(state.checked) || bool(state.selected)};
}

struct ChoiceCase {
    const char* view;
    std::function<void(DemoProgram&)> steps;
    std::vector<Heard> heard;
};

TEST(Choices, EachTellsWhetherItIsTaken) {
    const std::vector<ChoiceCase> cases{
        {"settings:Appearance", nullptr,
         {{"theme-Sistema", "radio", "System", true}, {"theme-Scuro", "radio", "Dark", false},
          {"accent-Viola", "radio", "Violet", false}}},
        {"settings:Appearance", [](DemoProgram& p) { click(p, "theme-Scuro"); },
         {{"theme-Sistema", "radio", "System", false}, {"theme-Scuro", "radio", "Dark", true}}},
        {"agents", [](DemoProgram& p) { click(p, "access-always"); }, {{"access-always", "toggle", "Always", true}}},
        {"label-sheet", nullptr,
         {{"label-swatch-#4C6FFF", "radio", "Blue", false},
          {"label-swatch-#34A181", "radio", "Green", false},
          {"label-swatch-#E5484D", "radio", "Red", true},
          {"label-swatch-#8E8E98", "radio", "Grey", false}}},
        {"label-sheet", [](DemoProgram& p) { click(p, "label-swatch-#D6409F"); },
         {{"label-swatch-#E5484D", "radio", "Red", false}, {"label-swatch-#D6409F", "radio", "Pink", true}}},
        {"inbox", [](DemoProgram& p) { p.press(p.main(), "ctrl-k"); },
         {{"palette-item-0", "row", "", true}, {"palette-item-1", "row", "", false}}},
        {"inbox",
         [](DemoProgram& p) {
             p.press(p.main(), "ctrl-k");
             p.press(p.main(), "down");
         },
         {{"palette-item-0", "row", "", false}, {"palette-item-1", "row", "", true}}},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.view);
        DemoProgram program(c.view, "en");
        ASSERT_TRUE(program.opened());
        if (c.steps) c.steps(program);
        program.settle();
        for (const Heard& expected : c.heard) {
            const std::optional<Heard> got = heard(program, expected);
            EXPECT_EQ(got ? told(*got) : "not shown", told(expected)) << expected.id;
        }
    }
}

}  // namespace
}  // namespace quillery::testing
