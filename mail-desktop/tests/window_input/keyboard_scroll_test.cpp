// The keys that scroll, through the main window's own key events, with the
// focus where Tab put it: PageDown, PageUp, Space and Shift+Space, Home,
// End, Ctrl+Home, Ctrl+End and the arrows move a long mail (with links to
// stop at or none), the message list, the Home page and the style page. In a
// mail the arrows scroll it and open no other message; on the list they move
// the selection.
#include "demo_input.h"
#include "qui/layout.h"
#include "qui/window.h"
#include "reader/reader_state.h"

#include <fstream>
#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

// Gives null when no element has the id, or when it has no interactivity or no scroll state, so
// callers must check. expect_scrolls looks the state up again after each key instead of keeping
// the pointer.
const qui::ScrollState* scroll_of(qui::Window& window, const std::string& id) {
    const qui::Element* e = window.find_element(id);
    const qui::Interactivity* inter = e ? e->interactivity_if_any() : nullptr;
    return inter ? inter->scroll.get() : nullptr;
}

// A mail of many paragraphs, each with a link or none.
std::string long_mail(bool links) {
    // The 80 paragraphs have to overflow the mail's view: with nothing to scroll, a press marked
    // On would leave the offset where it was and fail.
    std::string html = "<html><body>";
    for (int i = 1; i <= 80; ++i) {
        html += "<p>Paragraph " + std::to_string(i) + ": the words of a long letter that runs on for a while.";
        if (links) html += " <a href='https://example.com/" + std::to_string(i) + "'>link " + std::to_string(i) + "</a>";
        html += "</p>";
    }
    return html + "</body></html>";
}

// On and Back ask only for a strictly larger or smaller offset, so they do not pin how far a key
// scrolls. ToStart and ToEnd ask for the exact ends, 0 and max_offset.
enum class Moves { On, Back, ToStart, ToEnd };

struct Press {
    const char* key;
    Moves moves;
};

// Each press moves the container the way it says, from where the one before left it.
void expect_scrolls(qui::Window& window, qui::testing::PlatformInput& input, const std::string& container,
                    const std::vector<Press>& presses) {
    for (const Press& press : presses) {
        SCOPED_TRACE(press.key);
        const qui::ScrollState* before = scroll_of(window, container);
        ASSERT_TRUE(before);
        // Read out as a number before the key is sent, because the press may change or replace the
        // scroll state it comes from.
        const double from = before->offset.y();
        input.key(press.key);
        const qui::ScrollState* after = scroll_of(window, container);
        ASSERT_TRUE(after);
        // The end is taken from the state after the press, so ToEnd is measured against the range
        // that holds then.
        const double to = after->offset.y(), end = after->max_offset.y();
        switch (press.moves) {
            case Moves::On: EXPECT_GT(to, from); break;
            case Moves::Back: EXPECT_LT(to, from); break;
            case Moves::ToStart: EXPECT_EQ(to, 0); break;
            case Moves::ToEnd: EXPECT_EQ(to, end); break;
        }
        // Checked for every kind of move: no key may carry the offset past the end, with half a
        // unit of slack.
        EXPECT_LT(to, end + 0.5);
    }
}

// Asks before each press, so a focus already in place costs no Tab, and asks once more after the
// sixtieth. The callers assert on the result, since the scrolling keys would otherwise go to the
// wrong element.
bool tab_until(qui::testing::PlatformInput& input, const std::function<bool()>& reached) {
    for (int press = 0; press < 60; ++press) {
        if (reached()) return true;
        input.key("tab");
    }
    return reached();
}

// Matches the focused element's own id, where the mail test accepts anything inside the body. No
// focus counts as not there yet.
bool tab_to(qui::testing::PlatformInput& input, qui::Window& window, const std::string& id) {
    return tab_until(input, [&] { return window.focused_element() && window.focused_element()->element_id() == id; });
}

// The order matters. A Back press can pass only once an earlier one has left the start, so
// pagedown and down come before up and pageup, and space before shift-space. Each jump to the
// start follows a jump to the end; from offset 0 it would pass without moving.
const std::vector<Press> kEveryKey{
    {"pagedown", Moves::On},  {"down", Moves::On},          {"up", Moves::Back},
    {"pageup", Moves::Back},  {"space", Moves::On},         {"shift-space", Moves::Back},
    {"end", Moves::ToEnd},    {"home", Moves::ToStart},     {"ctrl-end", Moves::ToEnd},
    {"ctrl-home", Moves::ToStart},
};

TEST(KeyboardScroll, TheKeysScrollALongMailFromItselfOrALinkInItAndOpenNoOtherMessage) {
    struct Case {
        const char* what;
        bool links;
        bool on_link;
    };
    const Case cases[] = {
        {"a mail without links, focused itself", false, false},
        {"a mail with links, focused itself", true, false},
        {"a mail with links, on its first link", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        quillery::test::TempFolder folder;
        const auto file = folder.path() / "long-mail.html";
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the program is given its path.
        std::ofstream(file, std::ios::binary) << long_mail(c.links);
        DemoProgram program("inbox", "en", {"--demo-html", file.string(), "--demo-size", "1080x640"});
        ASSERT_TRUE(program.opened());
        qui::Window& window = program.main();
        auto input = input_of(program, window);
        const std::optional<std::string> open = program.app().reader.open_message_id;
        ASSERT_TRUE(open);
        const std::string body = "message-body-" + *open;
        ASSERT_TRUE(tab_until(input, [&] { return lies_inside(window.focused_element(), body); })) << "Tab reaches the mail";
        EXPECT_EQ(window.focused_element()->element_id(), body) << "the mail itself first";
        // One more Tab goes from the mail to its first link. A link shows as the window's focused
        // part, which is null while the mail itself has the focus, so the next check tells the two
        // starts apart.
        if (c.on_link) input.key("tab");
        EXPECT_EQ(window.focused_part() != nullptr, c.on_link);
        expect_scrolls(window, input, body, kEveryKey);
        // Down and up were among the keys sent, and with the focus on the message list they would
        // have opened another mail.
        EXPECT_EQ(program.app().reader.open_message_id, open);
        EXPECT_TRUE(lies_inside(window.focused_element(), body)) << "the focus stays in the mail";
    }
}

TEST(KeyboardScroll, TheKeysScrollTheMessageListAndTheHomePage) {
    struct Case {
        const char* view;
        const char* focus;
        const char* container;
        std::vector<Press> presses;
    };
    // The element with the focus is not the one measured: mailbox-list takes the keys while
    // mailbox-rows scrolls. The inbox case leaves out down and up, which move the selection there
    // and have a test of their own.
    const Case cases[] = {
        {"inbox", "mailbox-list", "mailbox-rows",
         {{"pagedown", Moves::On}, {"pageup", Moves::Back}, {"space", Moves::On}, {"shift-space", Moves::Back},
          {"end", Moves::ToEnd}, {"home", Moves::ToStart}, {"ctrl-end", Moves::ToEnd}, {"ctrl-home", Moves::ToStart}}},
        // Space presses the control the focus stands on here.
        {"home", "home-open-inbox", "home-page",
         {{"pagedown", Moves::On}, {"down", Moves::On}, {"up", Moves::Back}, {"pageup", Moves::Back},
          {"end", Moves::ToEnd}, {"home", Moves::ToStart}, {"ctrl-end", Moves::ToEnd}, {"ctrl-home", Moves::ToStart}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        DemoProgram program(c.view, "en", {"--demo-size", "1080x640"});
        ASSERT_TRUE(program.opened());
        qui::Window& window = program.main();
        auto input = input_of(program, window);
        ASSERT_TRUE(tab_to(input, window, c.focus));
        const Section shown = program.app().section;
        expect_scrolls(window, input, c.container, c.presses);
        EXPECT_TRUE(program.app().section == shown);
    }
}

TEST(KeyboardScroll, EachKeyThatMovesOnScrollsTheStylePageFromItsFirstControl) {
    // Each press gets a program of its own, so every key is tried as the first one after Tab and
    // not from an offset another key left.
    for (const Press press : {Press{"pagedown", Moves::On}, Press{"down", Moves::On}, Press{"end", Moves::ToEnd},
                              Press{"ctrl-end", Moves::ToEnd}}) {
        DemoProgram program("style", "en", {"--demo-size", "1080x640"});
        ASSERT_TRUE(program.opened());
        qui::Window& window = program.main();
        auto input = input_of(program, window);
        ASSERT_TRUE(tab_to(input, window, "style-analyze"));
        expect_scrolls(window, input, "style-page", {press});
    }
}

TEST(KeyboardScroll, OnTheMessageListTheArrowsAndJKMoveTheSelection) {
    DemoProgram program("inbox", "en", {"--demo-size", "1080x640"});
    ASSERT_TRUE(program.opened());
    qui::Window& window = program.main();
    auto input = input_of(program, window);
    ASSERT_TRUE(tab_to(input, window, "mailbox-list"));
    std::vector<std::optional<std::string>> opened;
    // If the first three keys open A, B and C, up and k go back to B and A. The list then reads A,
    // B, C, B, A, which is why entry 3 is compared with 1 and entry 4 with 0.
    for (const char* key : {"down", "down", "j", "up", "k"}) {
        input.key(key);
        opened.push_back(program.app().reader.open_message_id);
    }
    // An empty optional differs from any id, so without this a press that left no mail open could
    // pass a check for difference.
    ASSERT_TRUE(opened[0] && opened[1] && opened[2]);
    EXPECT_NE(opened[0], opened[1]);
    EXPECT_NE(opened[1], opened[2]);
    EXPECT_EQ(opened[3], opened[1]);
    EXPECT_EQ(opened[4], opened[0]);
}

}  // namespace
}  // namespace quillery::testing
