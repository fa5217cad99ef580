// A 2 MiB mail with a link in each of its 1,000 paragraphs, read in the main
// window with the keyboard alone: Tab steps from one link to the next in
// order, each in view; End shows the mail's end and Tab there reaches its
// last link, Shift+Tab steps back; Home and PageDown page from the top to
// the end.
#include "../window_input/demo_input.h"
#include "long_mail_body.h"
#include "mail_html/parse_mail_html.h"
#include "qui/focus_order.h"
#include "qui/inline_part.h"

#include <cmath>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace quillery::testing {
namespace {

constexpr int kLinks = 1000;
constexpr int kStretch = 40;

// Paragraphs of a few lines, each opening with its link, their source
// indented (white space the mail's layout folds away) to come to the
// largest a mail may be.
std::string linked_mail() {
    const std::size_t per_paragraph = (kMaxMailHtmlBytes - 64) / kLinks;
    std::string html = "<html><body>";
    for (int n = 1; n <= kLinks; ++n) {
        std::string paragraph = fmt::format(
            "<p>Paragraph {}: <a href=\"https://example.com/{}\">link {}</a> and then plain words of a long letter that "
            "is read with the keyboard alone, a few lines of them before the next paragraph, so that the reader has "
            "something to page through.</p>",
            n, n, n);
        paragraph.insert(paragraph.size() - 4, "\n" + std::string(per_paragraph - paragraph.size() - 1, ' '));
        html += paragraph;
    }
    html += "<p>The end</p></body></html>";
    html.resize(kMaxMailHtmlBytes, ' ');
    return html;
}

// The number of the focused link, or 0 when the focus is on no link.
int focused_link(const qui::Window& window) {
    const qui::InlinePart* part = window.focused_part();
    if (!part || !part->name.startsWith("link ")) return 0;
    return part->name.mid(5).toInt();
}

class ReaderKeyboard : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(file, std::ios::binary) << linked_mail();
        program = std::make_unique<DemoProgram>("inbox", "en", std::vector<std::string>{"--demo-html", file.string()});
        ASSERT_TRUE(program->opened());
        input = std::make_unique<qui::testing::PlatformInput>(input_with_frames(*program, window()));
        ASSERT_TRUE(long_mail_body(window())) << "the reader shows the mail in a container that scrolls";
        for (int tab = 0; tab < 60 && focused_link(window()) != 1; ++tab) input->key("tab");
        ASSERT_EQ(focused_link(window()), 1) << "Tab reaches the mail's first link";
    }
    qui::Window& window() { return program->main(); }
    LongMailBody body() { return long_mail_body(window()).value(); }
    double offset() { return body().state->offset.y(); }
    // Whether the focus lies in the mail and shows whole inside its view (a link), or is the mail itself.
    ::testing::AssertionResult focus_in_view() {
        const qui::Element* focused = window().focused_element();
        const LongMailBody shown = body();
        if (!qui::is_inside(focused, shown.container)) return ::testing::AssertionFailure() << "the focus left the mail";
        const qui::InlinePart* part = window().focused_part();
        if (!part) return ::testing::AssertionResult(focused == shown.container) << "the focus is on no link";
        const QRectF box = qui::inline_part_bounds(*focused, *part);
        if (!shown.container->geometry().clip.adjusted(-0.5, -0.5, 0.5, 0.5).contains(box))
            return ::testing::AssertionFailure() << part->name.toStdString() << " lies outside what shows";
        return ::testing::AssertionSuccess();
    }
    // Tab after Tab from the focused link, each on to the next one, in view.
    void tab_through_stretch() {
        const int from = focused_link(window());
        ASSERT_GT(from, 0);
        for (int n = from + 1; n <= from + kStretch; ++n) {
            input->key("tab");
            ASSERT_EQ(focused_link(window()), n);
            ASSERT_TRUE(focus_in_view());
        }
    }
    // PageDown until `until` (the end when unset), each press a page on; the number of presses.
    int page_down(std::optional<double> until = std::nullopt) {
        int presses = 0;
        const double page = 0.9 * body().state->viewport.height();
        while (offset() < until.value_or(body().state->max_offset.y()) && presses < kLinks) {
            const double before = offset();
            input->key("pagedown");
            ++presses;
            EXPECT_DOUBLE_EQ(offset(), std::min(body().state->max_offset.y(), before + page)) << "PageDown " << presses;
            EXPECT_TRUE(focus_in_view()) << "PageDown " << presses;
        }
        return presses;
    }

    quillery::test::TempFolder folder;
    std::filesystem::path file = folder.path() / "linked-mail.html";
    std::unique_ptr<DemoProgram> program;
    std::unique_ptr<qui::testing::PlatformInput> input;
};

TEST_F(ReaderKeyboard, TabStepsFromTheFirstLinkToTheNextInOrderEachInView) {
    tab_through_stretch();
    EXPECT_GT(offset(), 0) << "the mail scrolled along";
    input->key("shift-tab");
    EXPECT_EQ(focused_link(window()), kStretch);
    EXPECT_TRUE(focus_in_view());
}

TEST_F(ReaderKeyboard, EndShowsTheEndAndTabThereReachesTheLastLink) {
    input->key("end");
    EXPECT_EQ(offset(), body().state->max_offset.y());
    EXPECT_TRUE(shows_its_end(body())) << "the mail's last line is on screen";
    EXPECT_TRUE(focus_in_view());
    for (int tab = 0; tab < 20 && focused_link(window()) != kLinks; ++tab) input->key("tab");
    ASSERT_EQ(focused_link(window()), kLinks) << "Tab from the end reaches the last link";
    EXPECT_TRUE(focus_in_view());
    input->key("shift-tab");
    EXPECT_EQ(focused_link(window()), kLinks - 1);
    input->key("tab");
    input->key("tab");
    EXPECT_EQ(focused_link(window()), 0) << "past the last link Tab leaves the mail";
}

// From the top, PageDown to the middle, Tab on from what shows there, and PageDown on to the end.
TEST_F(ReaderKeyboard, PageDownPagesToTheEndAndTabGoesOnFromWhatShows) {
    input->key("end");
    input->key("home");
    ASSERT_EQ(offset(), 0);
    EXPECT_TRUE(focus_in_view());
    const double page = 0.9 * body().state->viewport.height();
    const double middle = body().state->max_offset.y() / 2;
    int presses = page_down(middle);
    EXPECT_LE(presses, std::ceil(middle / page)) << "a page a press";
    input->key("tab");
    ASSERT_GT(focused_link(window()), kLinks / 3) << "Tab goes on from the part of the mail in view";
    ASSERT_TRUE(focus_in_view());
    tab_through_stretch();
    presses = page_down();
    EXPECT_LE(presses, std::ceil((body().state->max_offset.y() - middle) / page) + 1);
    EXPECT_EQ(offset(), body().state->max_offset.y());
    EXPECT_TRUE(shows_its_end(body()));
}

}  // namespace
}  // namespace quillery::testing
