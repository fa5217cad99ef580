// Opens every demo view of the program the way its command line does, in
// both appearances, in Italian and English, at 1080x640 and 1600x1000, and
// runs the layout check over each of its windows as they open and again
// with everything that scrolls scrolled to its end, with the pointer resting
// on each scroll container in turn to see its bar. In the first look the
// keyboard alone walks each window (keyboard_walk.h).
// A window with faults is kept as a picture
// ("artefacts/layout-<view>-<look>-<window>.png").
#include "keyboard_walk.h"
#include "qui/layout_check.h"

#include <QDir>
#include <utility>
#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

struct Look {
    std::string theme, language, size;
    std::string name() const { return theme + "-" + language + "-" + size; }
};

std::vector<Look> looks() {
    std::vector<Look> all;
    for (const char* theme : {"light", "dark"})
        for (const char* language : {"it", "en"})
            for (const char* size : {"1080x640", "1600x1000"}) all.push_back({theme, language, size});
    return all;
}

using Check = std::vector<qui::testing::LayoutFault> (*)(qui::Window&);

std::vector<qui::testing::LayoutFault> layout_and_bars(qui::Window& window) {
    auto faults = qui::testing::check_layout(window);
    const auto bars = qui::testing::check_scroll_bars(window);
    faults.insert(faults.end(), bars.begin(), bars.end());
    return faults;
}

std::string faults_of(DemoProgram& program, const std::string& where, Check check = layout_and_bars) {
    std::string out;
    int index = 0;
    for (qui::Window* window : program.windows()) {
        const auto faults = check(*window);
        const std::string name = where + "-" + std::to_string(index++);
        if (faults.empty()) continue;
        out += "\n" + name + ":" + qui::testing::describe(faults);
        const QString folder = QDir::currentPath() + "/artefacts";
        QDir().mkpath(folder);
        window->render_image().save(folder + "/layout-" + QString::fromStdString(name) + ".png", "PNG");
    }
    return out;
}

class LayoutSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(LayoutSweep, NothingOverprintsIsCutOrOutOfReach) {
    const std::string& view = GetParam();
    bool first = true;
    for (const Look& look : looks()) {
        DemoProgram program(view, look.language, {"--demo-theme", look.theme, "--demo-size", look.size});
        ASSERT_TRUE(program.opened()) << view << " " << look.name();
        const std::string where = view + "-" + look.name();
        std::vector<std::unique_ptr<KeyboardWalk>> walks;
        if (std::exchange(first, false))
            for (qui::Window* window : program.windows())
                walks.push_back(std::make_unique<KeyboardWalk>(program, *window, view));
        EXPECT_EQ(faults_of(program, where), "");
        for (qui::Window* window : program.windows()) qui::testing::scroll_to_ends(*window);
        program.settle();
        EXPECT_EQ(faults_of(program, where + "-scrolled"), "");
        std::string keyboard;
        for (const auto& walk : walks) keyboard += walk->walk();
        EXPECT_EQ(keyboard, "") << where;
    }
}

std::string view_name(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Program, LayoutSweep, ::testing::ValuesIn(every_demo_view()), view_name);

}  // namespace
}  // namespace quillery::testing
