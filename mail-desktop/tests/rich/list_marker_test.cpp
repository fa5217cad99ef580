/*
 * Checks which line starts count as list markers and what marker the next item gets. Lengths are
 * in bytes and include the space: the bullet takes three bytes in UTF-8, so its marker is 4 long.
 */
#include "rich/list_marker.h"

#include <gtest/gtest.h>

#include <string>

namespace quillery {
namespace {

TEST(ListMarker, BulletsAndOneToThreeDigitsWithTheNextItemsMarker) {
    struct Case {
        std::string line;
        ListKind kind;
        std::size_t length;
        unsigned number;
        std::string next;
    };
    for (const Case& c : {
             // Leading zeros count towards the length but not the number: "007. " is 5 bytes,
             // number 7, followed by "8. ".
             Case{"\u2022 item", ListKind::Bullet, 4, 0, "\u2022 "},
             Case{"\u2022 ", ListKind::Bullet, 4, 0, "\u2022 "},
             Case{"1. a", ListKind::Number, 3, 1, "2. "},
             Case{"9. ", ListKind::Number, 3, 9, "10. "},
             Case{"999. x", ListKind::Number, 5, 999, "1000. "},
             Case{"007. x", ListKind::Number, 5, 7, "8. "},
         }) {
        const auto marker = list_marker(c.line);
        ASSERT_TRUE(marker.has_value()) << c.line;
        EXPECT_EQ(marker->kind, c.kind) << c.line;
        EXPECT_EQ(marker->length, c.length) << c.line;
        EXPECT_EQ(marker->number, c.number) << c.line;
        EXPECT_EQ(marker->next, c.next) << c.line;
    }
}

TEST(ListMarker, NothingElseIsAMarker) {
    // "1000. " is refused here although it is what follows "999. ".
    for (const char* line : {"1000. x", "1.x", "1 . x", "\u2022x", "- x", "* x", " 1. x", " \u2022 x", ""})
        EXPECT_FALSE(list_marker(line).has_value()) << line;
}

}  // namespace
}  // namespace quillery
