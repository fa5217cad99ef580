// The offscreen application the image tests need for Qt's image plugins and
// fonts.
#pragma once

#include <QGuiApplication>

#include <gtest/gtest.h>

class WithQtApp : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "image_tests";
        static char* argv[] = {name, nullptr};
        if (QGuiApplication::instance() == nullptr) new QGuiApplication(argc, argv);
    }
};
