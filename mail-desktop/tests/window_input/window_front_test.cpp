// A window opened by a request comes to the front over the main window.
#include "../i18n/demo_program.h"
#include "composer/composer.h"

#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

TEST(WindowFront, TheComposerADemoViewOpensIsInFront) {
    for (const char* view : {"compose", "compose-rich", "compose-ai"}) {
        DemoProgram program(view, "it");
        ASSERT_TRUE(program.opened()) << view;
        const std::vector<qui::Window*> windows = program.windows();
        ASSERT_EQ(windows.size(), 2u) << view;
        ASSERT_TRUE(std::dynamic_pointer_cast<Composer>(windows[1]->root_view())) << view;
        EXPECT_EQ(QGuiApplication::focusWindow(), windows[1]->native_window()) << view;
    }
}

}  // namespace
}  // namespace quillery::testing
