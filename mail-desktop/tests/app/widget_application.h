// A test program that includes this runs as a widget application, as the
// desktop program does: the system's file dialogs are widgets.
#pragma once

#include <QApplication>
#include <gtest/gtest.h>

namespace quillery::test {

class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "quillery_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
};

// One for the whole program, however many of its files include this.
inline const ::testing::Environment* const kWidgetApplication =
    ::testing::AddGlobalTestEnvironment(new WidgetApplication);

}  // namespace quillery::test
