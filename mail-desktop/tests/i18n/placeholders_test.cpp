/*
 * Checks format_placeholders against a table of templates, arguments and expected texts. A failing
 * row prints its template and the loop goes on, so one run shows each row that differs.
 */
#include "i18n/placeholders.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

struct Case {
    const char* text;
    std::vector<DisplayArg> args;
    const char* expected;
};

TEST(FormatPlaceholders, FillsEveryPlaceholderForm) {
    // Positions count from 1, so "%2$@ %1$@" with a and b gives "b a". A position past the
    // arguments gives nothing, while position 0 gives the first argument. A lone or unfinished "%"
    // stays as written.
    const std::vector<Case> cases = {
        {"%lld min", {5}, "5 min"},
        {"%2$@ %1$@", {"a", "b"}, "b a"},
        {"%2$@ %@", {"a", "b"}, "b a"},  // a positional placeholder leaves the counter alone
        {"%@ e %@", {"x"}, "x e "},
        {"%3$@", {"a", "b"}, ""},
        {"%%", {}, "%"},
        {"100%", {}, "100%"},
        {"fine %", {}, "fine %"},
        {"%0$@", {"a", "b"}, "a"},
        {"%$@", {"a"}, "a"},
        {"%$@", {}, ""},
        {"%.2f", {"3.14159"}, "3.14"},
        {"%.2f", {"abc"}, "abc"},
        {"%f", {"3.14159"}, "3.14159"},
        {"%d di %@", {"testo", 7}, "testo di 7"},
        {"(90%)", {}, "(90%)"},
        {"%lx", {1}, "%x"},
        {"coda %12", {}, "coda %12"},
        {"coda %1$ll", {"a"}, "coda %1$"},
        {"%99999999999999999999999$@", {"a", "b"}, "a"},
        {"Leggo %1$lld di %2$lld: %3$@", {3, 10, "Posta"}, "Leggo 3 di 10: Posta"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_placeholders(c.text, c.args), c.expected) << "template: " << c.text;
    }
}

}  // namespace
}  // namespace quillery
