/*
 * Checks the block that shows a command in monospace text beside a copy button, once per
 * appearance. One test measures style and layout, the other clicks the button and reads the
 * clipboard back. The label comes from an installed translation catalog that outlives the widget,
 * so the fixture clears it after each test.
 */
#include "ui/code_block.h"

#include "i18n/translator.h"
#include "qui/clipboard.h"
#include "qui/text.h"
#include "widget_fixture.h"

namespace quillery::test {
namespace {

// The quotes, the line break and the indented second line would expose a copy that trims, escapes
// or reflows the text. It is also long enough to need wrapping in the narrow column below.
const QString kCommand = QStringLiteral("claude mcp add quillery -- \"/opt/Quillery/quillery-mcp\"\n  --db 'mail.db'");

class CodeBlock : public ::testing::TestWithParam<bool> {
protected:
    void TearDown() override { install_catalog({}); }
};

TEST_P(CodeBlock, WrapsMonospaceTextBesideACopyButton) {
    ThemedWidget w(GetParam(), [](qui::Window&) {
        // The first argument names the copy button, which the tests look up and click; the block
        // itself gets its own id on top.
        return qui::into_element(qui::div().flex_col().w(360).p(10).child(code_block("mcp-claude-code", kCommand).id("block")));
    }, {380, 160});
    const Theme& theme = current_theme();
    qui::Element& block = w.element("block");
    EXPECT_EQ(block.style().background, theme.surface_subtle);
    EXPECT_EQ(block.style().border_color, theme.border);
    EXPECT_DOUBLE_EQ(block.style().padding.top, 12);
    EXPECT_DOUBLE_EQ(block.style().radii.top_right, 12);
    EXPECT_EQ(block.style().align_items, qui::Align::Start);
    ASSERT_EQ(block.child_elements().size(), 2u);
    qui::Element& area = *block.child_elements()[0];
    EXPECT_EQ(area.text_style().font_family, "Consolas");
    EXPECT_DOUBLE_EQ(area.text_style().font_size, 12);
    EXPECT_EQ(area.text_style().color, theme.text);
    qui::Element& button = w.element("mcp-claude-code");
    EXPECT_DOUBLE_EQ(button.bounds().height(), 32) << "a small button";
    EXPECT_DOUBLE_EQ(button.bounds().top(), area.bounds().top()) << "both start at the top";
    EXPECT_DOUBLE_EQ(button.bounds().left() - area.bounds().right(), 12);
    EXPECT_LE(block.bounds().right(), 370) << "the text wraps instead of widening the block";
    // Together with the right-edge check, this shows that long text costs height, not width.
    EXPECT_GT(area.bounds().height(), 40);
    w.keep_png(std::string("code_block_") + appearance_name(GetParam()));
}

TEST_P(CodeBlock, CopiesTheTextExactlyUnderATranslatedLabel) {
    // Installed before the widget is built so that its label is looked up in this catalog. The
    // appearance flag doubles as the language switch: true gives German, false English.
    install_catalog(load_catalog(GetParam() ? "de" : "en"));
    ThemedWidget w(GetParam(), [](qui::Window&) {
        return qui::into_element(qui::div().w(360).p(10).child(code_block("labels-prompt-copy", kCommand)));
    });
    // Seeds the clipboard with other text, because a command left there by the previous run would
    // let a button that copies nothing pass.
    qui::write_clipboard({.text = "prima", .private_data = std::nullopt});
    const auto& children = w.element("labels-prompt-copy").child_elements();
    ASSERT_EQ(children.size(), 2u) << "icon and label, no trailing icon";
    // The cast yields null if the last child is not a text element, and the assertion then ends
    // the test before the label is read.
    const auto* label = dynamic_cast<const qui::Text*>(children.back().get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->content(), GetParam() ? "Kopieren" : "Copy");
    w.window().click("labels-prompt-copy");
    const auto copied = qui::read_clipboard();
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->text, kCommand);
    EXPECT_FALSE(copied->private_data);
}

// Runs each parameterised test once with false and once with true, adding the appearance name to
// the test name.
INSTANTIATE_TEST_SUITE_P(Appearance, CodeBlock, ::testing::Bool(),
                         [](const auto& p) { return std::string(appearance_name(p.param)); });

}  // namespace
}  // namespace quillery::test
