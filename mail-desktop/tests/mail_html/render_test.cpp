/*
 * Parses mail HTML, renders it in off-screen windows and checks the outcome as element bounds,
 * styles, painted pixels, selected text and opened links. In most tests show() stores the parsed
 * document in the fixture and draws a window whose view reads that document on each frame; tests
 * of long mails set the document themselves and use pane() with settle(). Element ids and state
 * keys are built from the document's id, so lookups have to follow the latest parse. Theme, link
 * openers and image loader are process-wide globals, so a test that changes them depends on
 * teardown, or on its own last line, to put them back.
 */
#include "document_outline.h"
#include "newsletter_corpus.h"
#include "tag_soup.h"

#include "mail_html/mail_colors.h"
#include "mail_html/open_mail_link.h"
#include "mail_html/render_context.h"
#include "mail_html/render_mail_html.h"
#include "mail_html/remote_images.h"
#include "qui/app.h"
#include "qui/div.h"
#include "qui/focus_ring.h"
#include "qui/inline_part.h"
#include "qui/platform_input.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "theme/theme.h"

#include <QBuffer>
#include <QDir>
#include <functional>
#include <gtest/gtest.h>

namespace quillery {
namespace {

// The view callbacks capture this and read the members below when a frame is drawn. document is
// declared before window, so on destruction the window goes first and its view is gone before the
// document is released.
class MailRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        qui::testing::ensure_app();
        install_theme(build_theme(false, 0));
        // The opener captures this and appends to opened, which lets tests observe a click without
        // starting a browser. It must not stay installed once the fixture is destroyed.
        qui::App::get().set_global(std::make_shared<WebLinkOpener>(
            WebLinkOpener{[this](const std::string& link) { opened.push_back(link); }}));
    }
    // Replaces both link handlers with empty ones because they hold references into the fixture or
    // into a test's local variables. The light theme is reinstalled since several tests end in the
    // dark one.
    void TearDown() override {
        qui::App::get().set_global(std::make_shared<WebLinkOpener>());
        qui::App::get().set_global(std::make_shared<MailtoHandler>());
        install_theme(build_theme(false, 0));
    }

    // Each call parses anew, so document->id and the keys derived from it have to be read again.
    // The old window is dropped before the next is built, which leaves element references from an
    // earlier show() dangling; copy bounds by value to compare across calls.
    void show(std::string_view html, float scale = 1, QSize size = {640, 800}, bool allow_remote = false) {
        document = parse_mail_html(html, {});
        allow_remote_ = allow_remote;
        scale_ = scale;
        window.reset();
        window = std::make_unique<qui::testing::TestWindow>(
            qui::testing::view_of([this](qui::Window& w) {
                return qui::into_element(qui::div().size_full().flex_col().bg(current_theme().background).child(
                    render_mail_html(document, scale_, allow_remote_, w)));
            }),
            size);
        window->draw();
    }

    // The document in a pane that scrolls, as the reader shows it.
    std::unique_ptr<qui::testing::TestWindow> pane(QSize size) {
        // Returns the window without drawing it. The document must be set beforehand, and the
        // caller has to draw or settle before looking anything up. Scale and remote images are
        // fixed here at 1 and off, whatever the last show() used.
        return std::make_unique<qui::testing::TestWindow>(
            qui::testing::view_of([this](qui::Window& w) {
                return qui::into_element(qui::div().size_full().flex_col().overflow_y_scroll().id("pane").child(
                    render_mail_html(document, 1, false, w)));
            }),
            size);
    }
    // Frames go on measuring what was never laid out, a chunk at a time.
    static void settle(qui::testing::TestWindow& w) {
        w.draw();
        // The renderer asks for another animation frame while measuring remains to be done, so the
        // loop ends as soon as it stops asking. The cap of 200 frames turns a mail that never
        // finishes into a failed expectation instead of a hang.
        for (int frame = 0; frame < 200 && w.window().animation_requested(); ++frame) {
            w.window().notify();
            w.window().draw();
        }
        EXPECT_FALSE(w.window().animation_requested());
    }

    // The same string the renderer gives its outermost element; a change of the id scheme there
    // has to be repeated here.
    std::string root_id() const { return "html-doc-" + std::to_string(document->id); }
    // Dereferences the lookup directly, so a frame must have been drawn for the current document.
    qui::Element& root() { return *window->find(root_id()); }
    // The column of the document's blocks.
    qui::Element& stack() { return *root().child_elements().at(0); }

    // The pictures are for looking at and are compared with nothing. mkpath creates missing parent
    // directories and accepts a directory that already exists.
    void save(const std::string& name) {
        QDir().mkpath(QStringLiteral(QUILLERY_ARTEFACT_DIR));
        window->save_png(QStringLiteral(QUILLERY_ARTEFACT_DIR) + '/' + QString::fromStdString(name) + ".png");
    }

    SharedMailDocument document;
    std::unique_ptr<qui::testing::TestWindow> window;
    // Web links in the order they were opened. Tests that check several clicks clear it in
    // between, so that a second, unwanted opening shows up as an extra entry.
    std::vector<std::string> opened;
    float scale_ = 1;
    bool allow_remote_ = false;
};

// A loader that answers from a fixed table and records what it was asked.
class FixedLoader : public RemoteImageLoader {
public:
    void sweep_and_register(const SharedMailDocument& document) override { registered = document; }
    // Logs the address before answering, so requests shows any attempt to load. Addresses ending
    // in pixel.gif get the 1 by 1 image, others the 40 by 20 one.
    std::optional<QImage> request(const RemoteImageSource& source) override {
        requests.push_back(source.url);
        if (source.url.ends_with("pixel.gif")) return pixel;
        return picture;
    }
    SharedMailDocument registered;
    std::vector<std::string> requests;
    // Built by a lambda called on the spot, because a QImage starts with uninitialised pixels and
    // needs the fill before first use.
    QImage picture = [] {
        QImage image(40, 20, QImage::Format_RGBA8888);
        image.fill(QColor(0, 160, 0));
        return image;
    }();
    QImage pixel = [] {
        QImage image(1, 1, QImage::Format_RGBA8888);
        image.fill(Qt::black);
        return image;
    }();
};

// Renders the whole window on each call and rounds the point to the nearest pixel, so points
// should lie well inside the area being tested.
QColor pixel_at(qui::testing::TestWindow& window, QPointF point) {
    return window.render().pixelColor(point.toPoint());
}

TEST_F(MailRenderTest, ScaleIsClampedAndMarginsCollapseIntoOneGap) {
    const char* html = "<div style='margin-bottom:14px'>a</div><div style='margin-top:10px'>b</div>";
    // Pairs of requested and applied scale: 0.2 is raised to 0.5 and 4 lowered to 3. The margins
    // 14 and 10 collapse to the larger, giving gaps of 7, 14 and 42 px, and the 20 px inset above
    // the blocks becomes 10, 20 and 60 px.
    for (const auto& [scale, drawn] : std::vector<std::pair<float, double>>{{0.2f, 0.5}, {1, 1}, {4, 3}}) {
        show(html, scale);
        // Three children because a gap is an element of its own between the two blocks. Tests that
        // index into the stack count these gaps too.
        ASSERT_EQ(stack().child_elements().size(), 3u);
        EXPECT_DOUBLE_EQ(stack().child_elements()[1]->bounds().height(), 14 * drawn);
        EXPECT_DOUBLE_EQ(stack().bounds().top() - root().bounds().top(), 20 * drawn);
    }
    // A collapsed margin of 0.4 px is too small to get a gap element, so the two blocks are direct
    // neighbours.
    show("<div style='margin-bottom:0.4px'>a</div><div style='margin-top:0.3px'>b</div>");
    EXPECT_EQ(stack().child_elements().size(), 2u);
}

TEST_F(MailRenderTest, RulesAreOnePixelInTheBorderRole) {
    show("a<hr>b", 2);
    // Index 2 because the gap between the text and the rule takes index 1. The scale is 2 here,
    // which shows that the rule's thickness does not grow with it.
    const qui::Element& rule = *stack().child_elements().at(2);
    EXPECT_DOUBLE_EQ(rule.bounds().height(), 1);
    EXPECT_EQ(rule.style().background, current_theme().border);
}

TEST_F(MailRenderTest, LinksOpenOnlyWhenPressedAndReleasedInside) {
    show("<p><a href='https://example.org/a'>first link</a> plain</p><p><a href='MAILTO:someone@example.org'>mail</a></p>");
    std::vector<std::string> mailto;
    // The handler writes to a local vector by reference, so it may run only while this test body
    // is active.
    qui::App::get().set_global(std::make_shared<MailtoHandler>(MailtoHandler{
        std::make_shared<std::function<void(const std::string&, qui::Window&)>>(
            [&](const std::string& link, qui::Window&) { mailto.push_back(link); })}));
    const QRectF text = *window->bounds("html-text-0");
    window->click_at(text.topLeft() + QPointF(5, text.height() / 2));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/a");
    const QRectF second = *window->bounds("html-text-1");
    window->click_at(second.topLeft() + QPointF(5, second.height() / 2));
    ASSERT_EQ(mailto.size(), 1u);
    EXPECT_EQ(mailto[0], "MAILTO:someone@example.org");
    // Pressing on the link and letting go near the right end of the paragraph, outside the link's
    // words, must open nothing. Both counts therefore stay at 1.
    window->mouse_down_at(text.topLeft() + QPointF(5, text.height() / 2));
    window->mouse_up_at(text.topRight() + QPointF(-5, text.height() / 2));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(mailto.size(), 1u);
    // The colon decides, not what follows it: an empty address still counts as a mail link, while
    // the bare word does not. The upper-case link above shows that the scheme is matched without
    // regard to case and handed on unchanged.
    EXPECT_TRUE(is_mailto_link("mailto:"));
    EXPECT_FALSE(is_mailto_link("mailto"));
    EXPECT_FALSE(is_mailto_link("mailto "));
}

TEST_F(MailRenderTest, EachLinkAmongTheWordsIsAPartOfItsParagraph) {
    show("<p>Leggi <a href='https://example.org/terms'>i termini</a> oppure "
         "<a href='https://example.org/help'><b>chiedi</b> aiuto</a>.</p><p><a href='https://example.org/all'>tutto</a></p>"
         "<a href='https://example.org/box' style='display:block;border:1px solid #888;padding:6px'>riquadro</a>");
    const auto& parts = qui::inline_parts_of(*window->find("html-text-0"));
    // The second link starts with a bold run and goes on in normal weight, yet it must be one part
    // named "chiedi aiuto". Splitting by style would give three parts.
    ASSERT_EQ(parts.size(), 2u);
    const struct {
        QString name;
        std::string link;
    } expected[] = {{"i termini", "https://example.org/terms"}, {"chiedi aiuto", "https://example.org/help"}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_EQ(parts[i].name, expected[i].name);
        // A screen reader is told where it leads.
        EXPECT_EQ(parts[i].target.toStdString(), expected[i].link);
        // Where the part is drawn, a click opens its link; its press opens the same.
        window->render();
        // Looked up again in each round, as drawing a frame rebuilds the elements and an earlier
        // pointer could be stale.
        const qui::Element& paragraph = *window->find("html-text-0");
        const auto rects = qui::inline_part_rects(paragraph, parts[i]);
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_TRUE(paragraph.bounds().contains(rects[0]));
        qui::press_inline_part(paragraph, parts[i], window->window());
        window->click_at(rects[0].center());
        // One entry comes from press_inline_part and one from the click. Two equal links prove
        // that both routes work and that neither fires twice.
        EXPECT_EQ(opened, (std::vector<std::string>{expected[i].link, expected[i].link}));
        opened.clear();
    }
    // The parts outlive the frame, focus and all.
    window->window().notify();
    window->draw();
    // Compares addresses rather than values: the focus handle has to be the same object after a
    // redraw, or keyboard focus would be lost with each frame.
    EXPECT_EQ(&qui::inline_parts_of(*window->find("html-text-0")).front().focus, &parts.front().focus);
    // A paragraph that is one link is that link, not a text with a part.
    EXPECT_TRUE(qui::inline_parts_of(*window->find("html-text-1")).empty());
    EXPECT_EQ(window->find("html-text-1")->interactivity_if_any()->role, qui::AccessibleRole::Link);
    EXPECT_EQ(window->find("html-text-1")->interactivity_if_any()->accessible.target, "https://example.org/all");
    // Texts with links and link boxes share one running number, and a box is numbered after its
    // contents. The words inside this box take 2, so the box itself is 3.
    EXPECT_EQ(window->find("html-box-3")->interactivity_if_any()->accessible.target, "https://example.org/box");
}

// A link drawn as a button (a box with its own background) is one Tab stop,
// the box, ringed around its edge; the words inside are no second stop, and
// a click on them opens the link once.
TEST_F(MailRenderTest, ALinkDrawnAsAButtonIsOneStopRingedAroundTheButton) {
    show("<p><a href='https://example.org/a'>prima</a></p>"
         "<p><a href='https://example.org/login' style='display:inline-block;background:#5b4cff;color:#fff;"
         "padding:12px 22px;border-radius:8px'>Accedi</a></p>"
         "<p><a href='https://example.org/b'>dopo</a></p>");
    qui::Window& w = window->window();
    qui::testing::PlatformInput input(w, [this] { window->draw(); });
    std::vector<std::string> stops;
    // Three presses reach the link before the button, the button's box and the link after it. The
    // words in the button hold number 1, and a stop there would shift the list.
    for (int i = 0; i < 3; ++i) {
        input.key("tab");
        stops.push_back(w.focused_element()->element_id());
    }
    ASSERT_EQ(stops, (std::vector<std::string>{"html-text-0", "html-box-2", "html-text-3"}));
    // Focus stood on the last link, so one step back lands on the box. The render that follows
    // paints the frame from which the focus ring is read.
    input.key("shift-tab");
    window->render();
    const std::optional<qui::FocusRing>& ring = w.focus_ring();
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->bounds, *window->bounds("html-box-2"));
    // The ring lies outside the box and takes over its declared 8 px corner radius, so it follows
    // the shape of the button.
    EXPECT_FALSE(ring->inset);
    EXPECT_EQ(ring->radii.top_left, 8);
    input.key("enter");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/login"});
    opened.clear();
    // The click lands on text nested in a box with the same link. If both handled it, opened would
    // hold two entries.
    window->click("html-text-1");
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/login"});
}

TEST_F(MailRenderTest, HoverMarksTheLinkUntilThePointerLeaves) {
    show("<p><a href='https://example.org/a'>hover me</a></p>");
    const std::string key = "html-hover-" + std::to_string(document->id);
    // Reads the state the renderer keeps under the same key; the factory serves the case where
    // none exists yet. The link is an optional index, so 0 means the first link is hovered and an
    // empty value means none is.
    const auto state = [&] {
        return window->window().element_state<HoveredLink>(key, [] { return std::make_shared<HoveredLink>(); })->link;
    };
    const QRectF text = *window->bounds("html-text-0");
    window->move_to(text.topLeft() + QPointF(5, text.height() / 2));
    EXPECT_EQ(state(), 0u);
    // Subtracting a negative y moves the point down, which gives a spot 5 px from the right edge
    // at half height, past the end of the link's words.
    window->move_to(text.topRight() - QPointF(5, -text.height() / 2));
    EXPECT_FALSE(state());
    window->move_to(text.topLeft() + QPointF(5, text.height() / 2));
    EXPECT_EQ(state(), 0u);
    window->mouse_exit();
    EXPECT_FALSE(state());
}

TEST_F(MailRenderTest, FixedTableColumnsKeepTheirProportions) {
    // The window leaves 700 - 48 = 652 px between the side insets, enough for the declared 600, so
    // the columns keep exactly 200 and 400.
    show("<table width=600 cellspacing=0 cellpadding=0><tr><td width=200>a</td><td width=400>b</td></tr></table>", 1,
         {700, 400});
    const qui::Element& outer = *stack().child_elements().at(0);
    const qui::Element& row = *outer.child_elements().at(0)->child_elements().at(0);
    EXPECT_DOUBLE_EQ(outer.bounds().width(), 600);
    EXPECT_NEAR(row.child_elements()[0]->bounds().width(), 200, 0.5);
    EXPECT_NEAR(row.child_elements()[1]->bounds().width(), 400, 0.5);

    show("<table width=600 cellspacing=0 cellpadding=0><tr><td width=200>a</td><td width=400>b</td></tr></table>", 1,
         {400, 400});
    // Only 352 px remain between the insets here, so the table shrinks to that width instead of
    // keeping its declared 600.
    EXPECT_DOUBLE_EQ(stack().child_elements().at(0)->bounds().width(), 400 - 48);
}

TEST_F(MailRenderTest, RichDocumentAtTwoScalesLightAndDark) {
    // The picture is encoded in memory and embedded as a data address, so it can be shown without
    // a remote loader.
    QImage picture(120, 60, QImage::Format_RGBA8888);
    picture.fill(QColor(40, 120, 200));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const std::string html =
        "<h1>Heading one</h1><h2>Heading two</h2><p>Text with <b>bold</b>, <i>italic</i>, <u>underline</u>, <s>struck</s>, "
        "<code>code()</code>, a <span style='background:#ffeb3b'>highlight</span> and a "
        "<span style='background:#e0f0ff;padding:2px 6px;border-radius:8px'>chip</span>.</p>"
        "<ol><li>First<ul><li>Nested bullet</li><li>Another</li></ul></li><li value=7>Seventh</li></ol>"
        "<blockquote>Quoted text from an earlier mail.<blockquote>And a quote inside it.</blockquote></blockquote>"
        "<pre>preformatted   text\n    indented line</pre>"
        "<p style='text-align:center'><img src='data:image/png;base64," + png.toBase64().toStdString() +
        "' alt='picture'><br><a href='https://example.org'>centred link</a></p>"
        "<table align=left width=200 style='border:1px solid #999'><tr><td>Left side</td></tr></table>"
        "<table align=left width=200 style='border:1px solid #999'><tr><td>Right side</td></tr></table>"
        "<hr><p style='color:#2e7d32;font-size:12px'>Footer in green, <a href='mailto:a@b.example'>mail us</a>.</p>";
    // Two themes times two scales give four saved images. They are the visual record of the
    // supported markup; the one structural check follows after the loop.
    for (const bool dark : {false, true}) {
        install_theme(build_theme(dark, 0));
        for (const float scale : {1.0f, 1.5f}) {
            show(html, scale, {720, 1000});
            save(std::string("rich-") + (dark ? "dark" : "light") + (scale > 1 ? "-150" : "-100"));
        }
    }
    // Counted from the end: the footer is last, the rule before it, and the two left-aligned
    // tables before that. Both tables must end up in a single group so that they can stand side by
    // side.
    const auto& group = std::get<TableGroup>(document->blocks.at(document->blocks.size() - 3).kind);
    EXPECT_EQ(group.blocks.size(), 2u);
}

TEST_F(MailRenderTest, AMailTallerThanThePaneKeepsItsBlocksApart) {
    std::string html;
    for (int i = 0; i < 30; ++i) html += "<p>Paragraph " + std::to_string(i) + " with a little text.</p>";
    show(html, 1, {640, 200});
    // A flex column squeezed into 200 px could shrink its children until they overlap. Each child,
    // gaps included, must start no higher than the previous one ends, with 0.01 px allowed for
    // rounding.
    const auto& blocks = stack().child_elements();
    for (std::size_t i = 1; i < blocks.size(); ++i)
        EXPECT_GE(blocks[i]->bounds().top() + 0.01, blocks[i - 1]->bounds().bottom()) << i;
    // The content has to grow far past the 200 px window rather than be compressed to fit it.
    EXPECT_GT(root().bounds().height(), 600);
}

TEST_F(MailRenderTest, NestedListsKeepTheirWidth) {
    show("<ul><li>First<ul><li>Nested bullet with a few words</li></ul></li></ul>");
    // The path goes from the list to its first item and then to the item's second child, the
    // content beside the marker. The same step is repeated below for the nested list.
    const qui::Element& outer_content = *stack().child_elements().at(0)->child_elements().at(0)->child_elements().at(1);
    const qui::Element& nested_list = *outer_content.child_elements().at(0)->child_elements().back();
    const qui::Element& nested_content = *nested_list.child_elements().at(0)->child_elements().at(1);
    // With 592 px between the insets, a nested item wider than 400 px and under 30 px high has
    // kept its words on one line instead of collapsing to a narrow column.
    EXPECT_GT(nested_content.bounds().width(), 400);
    EXPECT_LT(nested_content.bounds().height(), 30);
}

TEST_F(MailRenderTest, TagSoupRendersWithoutBreaking) {
    // One generator serves all rounds, so each call continues from its state. Rendering after the
    // width check also takes the malformed markup through painting, not just through layout.
    testing::TagSoup soup;
    for (int round = 0; round < 25; ++round) {
        show(soup.next_document(), 1, {480, 600});
        EXPECT_DOUBLE_EQ(root().bounds().width(), 480);
        window->render();
    }
}

TEST_F(MailRenderTest, DataTableColumnsLineUpFromRowToRow) {
    show("<table width=480 cellpadding=6 cellspacing=0 border=1><tr><th align=left>Item</th><th>Qty</th><th>Price</th></tr>"
         "<tr><td>Paper notebook, A5, dotted</td><td>2</td><td>9.80</td></tr>"
         "<tr><td colspan=2>Total</td><td>9.80</td></tr></table>");
    const qui::Element& grid = *stack().child_elements().at(0)->child_elements().at(0);
    const auto cell_x = [&](std::size_t row, std::size_t cell) {
        return grid.child_elements().at(row)->child_elements().at(cell)->bounds().x();
    };
    EXPECT_NEAR(cell_x(0, 1), cell_x(1, 1), 0.5);
    EXPECT_NEAR(cell_x(0, 2), cell_x(1, 2), 0.5);
    // In the last row the first cell spans two columns, so its second cell, index 1, belongs under
    // the third heading, index 2.
    EXPECT_NEAR(cell_x(0, 2), cell_x(2, 1), 0.5);
}

TEST_F(MailRenderTest, BlockedRemoteImagesKeepTheirSpace) {
    show("<img src='https://cdn.example/a.png' width=300 height=150 alt='Logo'> <img src='https://cdn.example/b.png' alt='Chip'>");
    const qui::Element& row = *stack().child_elements().at(0);
    const qui::Element& placeholder = *row.child_elements().at(0);
    // Width and height come from the attributes, so the text around the image need not move when
    // it is loaded later. The second image declares no size and becomes a small bordered chip
    // instead.
    EXPECT_DOUBLE_EQ(placeholder.bounds().width(), 300);
    EXPECT_DOUBLE_EQ(placeholder.bounds().height(), 150);
    EXPECT_EQ(placeholder.style().background, current_theme().surface_subtle);
    const qui::Element& chip = *row.child_elements().back();
    EXPECT_DOUBLE_EQ(chip.style().border_widths.top, 1);
}

TEST_F(MailRenderTest, RemoteImagesGoOnlyThroughTheLoaderWhenAllowed) {
    auto loader = std::make_shared<FixedLoader>();
    // The loader has to be in its slot before the first show(), since rendering looks it up there.
    qui::App::get().set_global(std::make_shared<RemoteImageLoaderSlot>(RemoteImageLoaderSlot{loader}));
    const char* html = "<p><img src='https://cdn.example/a.png' alt=a> <img src='https://t.example/pixel.gif' alt=p></p>";
    show(html);
    // A blocked mail is still registered with the loader, but not a single address may be
    // requested until remote images are allowed.
    EXPECT_EQ(loader->registered, document);
    EXPECT_TRUE(loader->requests.empty());

    show(html, 1, {640, 800}, true);
    EXPECT_FALSE(loader->requests.empty());
    const qui::Element& row = *stack().child_elements().at(0);
    // The markup gives no size, so the layout takes the 40 by 20 of the image that the loader
    // returned.
    EXPECT_DOUBLE_EQ(row.child_elements().at(0)->bounds().width(), 40);
    EXPECT_DOUBLE_EQ(row.child_elements().at(0)->bounds().height(), 20);
    EXPECT_DOUBLE_EQ(row.child_elements().back()->bounds().width(), 0);  // the tracking pixel takes no space
    const QRectF picture = row.child_elements().at(0)->bounds();
    EXPECT_EQ(pixel_at(*window, picture.center()), QColor(0, 160, 0));
    // TearDown does not reset this slot, so the test empties it itself; otherwise later tests
    // would go on using this loader.
    qui::App::get().set_global(std::make_shared<RemoteImageLoaderSlot>());
}

TEST_F(MailRenderTest, SelectionCoversTheRenderedText) {
    show("<p>first paragraph</p><p>second <b>bold</b> end</p>");
    // The renderer registers its texts under this key while drawing. Asking for the same key
    // yields that state, and the factory covers a missing one.
    auto state = window->window().element_state<SelectionState>("html-selection-" + std::to_string(document->id),
                                                                 [] { return std::make_shared<SelectionState>(); });
    ASSERT_EQ(state->blocks.size(), 2u);
    select_all(*state);
    // Separate blocks are joined by a line break, while the bold run inside the second paragraph
    // adds none.
    EXPECT_EQ(selected_text(*state), "first paragraph\nsecond bold end");
}

TEST_F(MailRenderTest, PixelsOfAWholeDocumentLightAndDark) {
    const char* html = "<body bgcolor='#ffffff'><table style='border:4px solid #ff0000' cellspacing=0>"
                       "<tr><td style='background:#0000ff;width:80px;height:40px'></td></tr></table>"
                       "<p style='color:#000000;font-size:30px'>&#9608;&#9608;&#9608;</p></body>";
    show(html, 1, {400, 300});
    // The point lies in the inset around the content, so it shows the page background and no text
    // or table.
    EXPECT_EQ(pixel_at(*window, {4, 4}), QColor(255, 255, 255));
    const QRectF table = stack().child_elements().at(0)->bounds();
    // One pixel in from the corner is still within the 4 px border; the centre falls in the single
    // blue cell.
    EXPECT_EQ(pixel_at(*window, table.topLeft() + QPointF(1, 1)), QColor(255, 0, 0));
    EXPECT_EQ(pixel_at(*window, table.center()), QColor(0, 0, 255));
    save("pixels-light");

    install_theme(build_theme(true, 0));
    show(html, 1, {400, 300});
    const Theme& dark = current_theme();
    const QColor page = pixel_at(*window, {4, 4});
    // A page declared white takes the dark theme's surface colour. Each channel may differ by 1
    // because of rounding in the colour conversion.
    const QColor surface = dark.surface.to_qcolor().toRgb();
    EXPECT_NEAR(page.red(), surface.red(), 1);
    EXPECT_NEAR(page.green(), surface.green(), 1);
    EXPECT_NEAR(page.blue(), surface.blue(), 1);
    // The expected border colour comes from the filter itself, which ties the painted pixel to the
    // function whose values are tested separately below.
    const auto red = dark_mail_filter(1, 0, 0);
    const QColor border = pixel_at(*window, stack().child_elements().at(0)->bounds().topLeft() + QPointF(1, 1));
    EXPECT_NEAR(border.redF(), red[0], 0.01);
    EXPECT_NEAR(border.greenF(), red[1], 0.01);
    save("pixels-dark");
}

TEST_F(MailRenderTest, DarkAppearanceFiltersDeclaredColours) {
    install_theme(build_theme(true, 0));
    show("<body style='background:#ffffff'><p style='color:#000'>dark</p></body>");
    EXPECT_EQ(root().style().background, current_theme().surface);

    const Theme dark = build_theme(true, 0);
    EXPECT_EQ(mail_text_color(dark, CssColor{0, 0, 0, 1}, std::nullopt, 0), dark.text);
    // Near-black text is treated as the theme's text colour. The limit lies between 0x26, about
    // 0.149, and 0x29, about 0.161; from there on a grey is filtered as a colour in its own right.
    EXPECT_EQ(mail_text_color(dark, CssColor{0x26 / 255.0f, 0x26 / 255.0f, 0x26 / 255.0f, 1}, std::nullopt, 0), dark.text);
    EXPECT_NE(mail_text_color(dark, CssColor{0x29 / 255.0f, 0x29 / 255.0f, 0x29 / 255.0f, 1}, std::nullopt, 0), dark.text);
    const auto red = dark_mail_filter(1, 0, 0);
    // Pure red keeps its full red channel and gains equal green and blue, so it turns lighter
    // without changing hue. White goes the other way, down to 0.115.
    EXPECT_FLOAT_EQ(red[0], 1.0f);
    EXPECT_NEAR(red[1], 0.557f, 1e-3);
    EXPECT_NEAR(red[2], 0.557f, 1e-3);
    EXPECT_NEAR(dark_mail_filter(1, 1, 1)[0], 0.115f, 1e-4);
    // A background of 0.995 per channel counts as white and becomes the surface colour. 0xfc is
    // about 0.988, falls below that limit and passes through the filter, ending near lightness
    // 0.124.
    EXPECT_EQ(mail_background_color(dark, CssColor{0.995f, 0.995f, 0.995f, 1}), dark.surface);
    EXPECT_NEAR(mail_background_color(dark, CssColor{0xfc / 255.0f, 0xfc / 255.0f, 0xfc / 255.0f, 1})->l, 0.124f, 2e-3);
    // An almost transparent background is dropped: opacity 0.01 yields no colour, 0.011 is already
    // kept.
    EXPECT_FALSE(mail_background_color(dark, CssColor{1, 0, 0, 0.01f}));
    EXPECT_TRUE(mail_background_color(dark, CssColor{1, 0, 0, 0.011f}));
    // Without a declared colour the theme decides: accent when a link index is given, secondary
    // text when the last argument is 1.
    EXPECT_EQ(mail_text_color(dark, std::nullopt, 3u, 0), dark.accent);
    EXPECT_EQ(mail_text_color(dark, std::nullopt, std::nullopt, 1), dark.text_secondary);
    EXPECT_EQ(mail_line_color(dark, std::nullopt), dark.border_strong);
    const Theme light = build_theme(false, 0);
    // The light theme leaves declared colours unfiltered, even on a link: pure red has an HSL
    // lightness of (1 + 0) / 2 = 0.5.
    EXPECT_NEAR(mail_text_color(light, CssColor{1, 0, 0, 1}, 2u, 0).l, 0.5f, 1e-4);
}

TEST_F(MailRenderTest, ALineBreakAfterABoxOrImageStartsTheNextLineOfTheRow) {
    show("<p>Before <span style='background:#dbedff;padding:1px 6px'>badge</span><br>After the break</p>"
         "<p style='text-align:center'><img src='https://shop.example/p/1.jpg' width=150 height=150 alt='Product'>"
         "<br><b>Product 1</b></p>");
    for (std::size_t p = 0; p < 2; ++p) {
        // The two paragraphs sit at indices 0 and 2, with the gap between them at 1.
        const qui::Element& row = *stack().child_elements().at(2 * p);
        const qui::Element& first = *row.child_elements().front();
        const qui::Element& after = *row.child_elements().back();
        EXPECT_NEAR(after.bounds().top(), row.child_elements().at(1)->bounds().bottom(), 0.5);
        // The first row is left-aligned, so the left edges must match. The second is centred, and
        // a text narrower than the image shares its centre line rather than its edge.
        if (p == 0) EXPECT_NEAR(after.bounds().left(), first.bounds().left(), 0.5);
        else EXPECT_NEAR(after.bounds().center().x(), first.bounds().center().x(), 1);
    }
    auto state = window->window().element_state<SelectionState>("html-selection-" + std::to_string(document->id),
                                                                 [] { return std::make_shared<SelectionState>(); });
    select_all(*state);
    // The image adds no text to the selection, not even its alternative text, and the break before
    // "Product 1" does not produce an empty line.
    EXPECT_EQ(selected_text(*state), "Before badge\nAfter the break\nProduct 1");
}

// Visits the parent before its children, depth first, so elements arrive in document order.
void each_element(const qui::Element& element, const std::function<void(const qui::Element&)>& visit) {
    visit(element);
    for (const qui::AnyElement& child : element.child_elements()) each_element(*child, visit);
}

// Depth-first search for the first text element, null when there is none. The callers dereference
// the result, so their markup must contain text.
const qui::Element* first_text(const qui::Element& element) {
    if (dynamic_cast<const qui::Text*>(&element)) return &element;
    for (const qui::AnyElement& child : element.child_elements())
        if (const qui::Element* found = first_text(*child)) return found;
    return nullptr;
}

// Names outside the box properties the renderer reads (the logical ones of
// mail written in browsers) change nothing: the text starts where it would.
TEST_F(MailRenderTest, LogicalBoxPropertiesLeaveTheTextWhereItIs) {
    show("<div style='width:200px'>Text of the block</div>");
    // Copied by value because the next show() destroys the window that owns the element.
    const QRectF plain = first_text(stack())->bounds();
    for (const char* css : {"padding-block-end:40px", "padding-inline-start:30px", "padding-inline:30px",
                            "margin-inline-start:60px", "margin-inline-end:auto", "margin-block-start:auto",
                            "padding-x:5px", "margin-start:20px"}) {
        SCOPED_TRACE(css);
        show(std::string("<div style='width:200px;") + css + "'>Text of the block</div>");
        EXPECT_EQ(first_text(stack())->bounds(), plain);
    }
}

TEST_F(MailRenderTest, NewsletterCorpusRendersAtTheSpecifiedWidth) {
    for (const bool dark : {false, true}) {
        install_theme(build_theme(dark, 0));
        for (const testing::CorpusMail& mail : testing::newsletter_corpus()) {
            SCOPED_TRACE(mail.name);
            show(mail.html, 1, {720, 1000});
            const std::string outline = testing::outline(document->blocks);
            // Each corpus mail names a piece of text that must survive parsing and one that must
            // be left out. Neither may be empty: an empty string is found everywhere, so the first
            // check would prove nothing and the second would fail.
            EXPECT_NE(outline.find(mail.visible), std::string::npos);
            EXPECT_EQ(outline.find(mail.hidden), std::string::npos);
            // Within the layout budget the structure stays; flattening leaves only paragraphs and rules.
            EXPECT_TRUE(outline.find("table[") != std::string::npos || outline.find("box{") != std::string::npos);
            for (const RemoteImageSource& remote : document->remote_images) {
                // Searching for an empty string returns position 0 and not npos, so mails that
                // name no pixel have to skip this check.
                if (!mail.pixel.empty()) {
                    EXPECT_EQ(remote.url.find(mail.pixel), std::string::npos) << remote.url;
                }
            }

            // What a reader can select is what is drawn.
            auto selection = window->window().element_state<SelectionState>(
                "html-selection-" + std::to_string(document->id), [] { return std::make_shared<SelectionState>(); });
            select_all(*selection);
            const std::string drawn = selected_text(*selection);
            EXPECT_NE(drawn.find(mail.visible), std::string::npos);
            EXPECT_EQ(drawn.find(mail.hidden), std::string::npos);

            EXPECT_DOUBLE_EQ(root().bounds().width(), 720);
            // A width of 0 means the mail has no fixed width to verify. Otherwise any element in
            // the tree may match within half a pixel, since its depth differs from mail to mail.
            if (mail.width > 0) {
                bool found = false;
                each_element(stack(), [&](const qui::Element& e) { found |= std::abs(e.bounds().width() - mail.width) < 0.5; });
                EXPECT_TRUE(found) << "no element " << mail.width << " px wide";
            }
            save("corpus-" + mail.name + (dark ? "-dark" : "-light"));

            // In a narrow pane the layout shrinks to the pane instead of running past it.
            show(mail.html, 1, {420, 1000});
            const double right = root().bounds().right();
            each_element(stack(), [&](const qui::Element& e) {
                // Elements without width draw nothing and may sit anywhere, so just those with an
                // extent are held to the right edge.
                if (e.bounds().width() > 0) {
                    EXPECT_LE(e.bounds().right(), right + 0.5) << e.element_id();
                }
            });
            if (!dark) save("corpus-" + mail.name + "-narrow");
        }
    }
    // The first corpus mail must be one with a full-width wrapper, so adding another in front of
    // it would break this check. The wrapper takes 720 - 48 = 672 px between the insets.
    show(testing::newsletter_corpus()[0].html, 1, {720, 1000});
    // The 600 px container is centred in the wrapper.
    const qui::Element& wrapper = *stack().child_elements().at(0);
    EXPECT_NEAR(wrapper.bounds().width(), 720 - 48, 0.5);
}

// A long mail in a pane that scrolls: what is in view is built, the rest
// stands in spacers, and nothing registered by the texts is lost.
TEST_F(MailRenderTest, ALongMailBuildsWhatIsInViewAndAccountsForTheRest) {
    constexpr int kParts = 400;
    const auto part = [](int i) {
        return "<a href='https://x.example/" + std::to_string(i) + "'>link " + std::to_string(i) + "</a> and the text of part " +
               std::to_string(i);
    };
    std::string paragraphs, table = "<table width=600>";
    for (int i = 0; i < kParts; ++i) {
        paragraphs += "<p>" + part(i) + "</p>";
        table += "<tr><td>" + part(i) + "</td><td>second cell</td></tr>";
    }
    // Numbers go to texts with links, and a cell without a link takes none. So html-text-N is the
    // text of link N in the paragraphs and in the table alike.
    const auto built_links = [](qui::testing::TestWindow& w) {
        int count = 0;
        for (int i = 0; i < kParts; ++i) count += w.find("html-text-" + std::to_string(i)) != nullptr;
        return count;
    };
    // A table row holds two texts, the linked one and the second cell, so 400 rows register 800
    // selection blocks against 400 for the paragraphs.
    for (const auto& [name, html, texts] :
         {std::tuple{"paragraphs", paragraphs, kParts}, std::tuple{"table rows", table + "</table>", 2 * kParts}}) {
        SCOPED_TRACE(name);
        document = parse_mail_html(html, {});
        // The very tall pane supplies the reference height that the small pane has to reach as
        // well.
        auto tall = pane({640, 30000});
        settle(*tall);
        const double full_height = tall->bounds(root_id())->height();

        window = pane({640, 400});
        window->draw();
        EXPECT_TRUE(window->find("html-text-0"));
        // Checked after a single draw: fewer than 100 of the 400 link texts may exist as elements
        // in a 400 px pane.
        EXPECT_LT(built_links(*window), kParts / 4);
        settle(*window);
        EXPECT_NEAR(window->bounds(root_id())->height(), full_height, 0.5);  // the spacers stand exactly for what they hide

        auto state = window->window().element_state<SelectionState>("html-selection-" + std::to_string(document->id),
                                                                     [] { return std::make_shared<SelectionState>(); });
        EXPECT_EQ(state->blocks.size(), static_cast<std::size_t>(texts));
        // Selecting and copying has to cover texts that have no element at the moment, which is
        // why the last part is expected although it is far out of view.
        select_all(*state);
        const std::string copied = selected_text(*state);
        EXPECT_TRUE(copied.starts_with("link 0 and the text of part 0\n"));
        EXPECT_NE(copied.find("link 399 and the text of part 399"), std::string::npos);

        // A distance far beyond the content, so the pane stops at its end. After settling, the
        // first text is no longer built and the last one is.
        window->scroll("pane", QPointF(0, -1e6));
        settle(*window);
        EXPECT_FALSE(window->find("html-text-0"));
        ASSERT_TRUE(window->find("html-text-399"));  // the ids count the links not built
        opened.clear();
        window->click_at(window->bounds("html-text-399")->topLeft() + QPointF(4, 4));
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], "https://x.example/399");
    }
}

// Links further apart than the part of a long mail built around the view:
// Tab goes from each to the next all the same, and Shift+Tab back, the mail
// scrolling along.
TEST_F(MailRenderTest, TabGoesOnToTheNextLinkPastTheTextNotBuilt) {
    constexpr int kParts = 40;
    std::string words;
    // The phrase has 24 characters, so each paragraph carries 3,600 characters of filler that push
    // the next link well away from the current one.
    for (int i = 0; i < 150; ++i) words += "words between the links ";
    std::string html;
    for (int i = 0; i < kParts; ++i) {
        const std::string n = std::to_string(i);
        html += "<p><a href='https://x.example/" + n + "'>link " + n + "</a> " + words + "</p>";
    }
    document = parse_mail_html(html, {});
    window = pane({640, 400});
    settle(*window);
    qui::Window& w = window->window();
    // The callback settles rather than draws once, so a link brought in by scrolling has its final
    // place before the next key arrives.
    qui::testing::PlatformInput input(w, [this] { settle(*window); });
    // Gives an empty string when no part has focus, so a lost focus shows up as a plain mismatch
    // in the comparison.
    const auto focused_link = [&w] { return w.focused_part() ? w.focused_part()->name.toStdString() : std::string(); };
    for (int i = 0; i < kParts; ++i) {
        input.key("tab");
        ASSERT_EQ(focused_link(), "link " + std::to_string(i));
    }
    // The offset grows as the view moves down, which proves that the pane followed the focus.
    EXPECT_GT(window->find("pane")->interactivity_if_any()->scroll->offset.y(), 0);
    input.key("shift-tab");
    // After 40 presses the focus is on link 39, so one step back must reach link 38, whose
    // paragraph may have left the built range by then.
    EXPECT_EQ(focused_link(), "link " + std::to_string(kParts - 2));
}

}  // namespace
}  // namespace quillery
