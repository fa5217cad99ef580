#include "qui/testing.h"
#include "qui/text.h"

#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace qui;

namespace {

// Shaped texts hold the application's font engines: the cache that keeps
// them for later frames is emptied with the application (a cache outliving
// it faults at exit), and fills again under the next one.
TEST(AppLifetime, ShapedTextsGoAwayWithTheApplication) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        int argc = 1;
        char name[] = "qui-lifetime";
        char* argv[] = {name, nullptr};
        {
            QGuiApplication app(argc, argv);
            qui::testing::TestWindow window(qui::testing::view_of([](Window&) { return into_element(text("Shaped once, kept for later")); }));
            window.render();
            EXPECT_GT(Text::cached_shape_count(), 0u);
        }
        EXPECT_EQ(Text::cached_shape_count(), 0u);
    }
}

}  // namespace
