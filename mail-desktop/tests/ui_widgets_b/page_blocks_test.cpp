#include "qui/div.h"
#include "ui/page_blocks.h"
#include "widget_fixture.h"

namespace quillery {
namespace {

using testing::as_text;
using testing::expect_color;
using testing::WidgetWindow;

std::vector<qui::AnyElement> two_actions() {
    std::vector<qui::AnyElement> actions;
    actions.push_back(qui::into_element(qui::div().id("first").w(60).h(28)));
    actions.push_back(qui::into_element(qui::div().id("second").w(60).h(28)));
    return actions;
}

TEST(EmptyState, ActionsRowOnlyWhenThereAreActions) {
    for (const bool dark : {false, true}) {
        WidgetWindow w(dark, [] {
            return qui::into_element(qui::div().w(600).h(500).child(qui::div().id("none").w(300).child(
                empty_state("tray", "Nessun messaggio",
                            "Quando arriverà della posta la troverai qui, ordinata per data e raggruppata per "
                            "conversazione, pronta da leggere."))).child(
                qui::div().id("some").w(300).child(empty_state("tray", "Titolo", "Testo", two_actions()))));
        });
        w.save(dark ? "empty_state_dark" : "empty_state_light");
        qui::Element& bare = w.child("none", 0);
        ASSERT_EQ(bare.child_elements().size(), 3u);
        EXPECT_EQ(bare.child_elements()[0]->child_elements()[0]->bounds().width(), 40);
        qui::Element& description = *bare.child_elements()[2];
        EXPECT_LE(description.bounds().width(), 300);
        EXPECT_GT(as_text(description).shaped()->row_count(), 1);
        EXPECT_NEAR(description.bounds().center().x(), bare.bounds().center().x(), 1);
        expect_color(*description.style().text.color, current_theme().text_secondary);

        qui::Element& with_actions = w.child("some", 0);
        ASSERT_EQ(with_actions.child_elements().size(), 4u);
        const auto& row = with_actions.child_elements()[3]->child_elements();
        ASSERT_EQ(row.size(), 2u);
        EXPECT_EQ(row[0]->element_id(), "first");
        EXPECT_EQ(row[1]->element_id(), "second");
        EXPECT_EQ(w->bounds("second")->left() - w->bounds("first")->right(), 8);
    }
}

TEST(NoticeCard, DismissButtonOnlyWithAHandlerAndActionsWrap) {
    int dismissed = 0;
    WidgetWindow w(false, [&] {
        std::vector<qui::AnyElement> many;
        for (int i = 0; i < 6; ++i) many.push_back(qui::into_element(qui::div().id("a" + std::to_string(i)).w(90).h(28)));
        return qui::into_element(qui::div().flex_col().w(360).gap(8)
                                     .child(notice_card("home-notice-accounts", "person", "Titolo", "Testo"))
                                     .child(notice_card("home-notice-style", "sparkles", "Titolo", "Testo",
                                                        std::move(many), [&](qui::Window&) { ++dismissed; })));
    });
    w.save("notice_card");
    EXPECT_EQ(w.get("home-notice-accounts").child_elements().size(), 2u);
    qui::Element& notice = w.get("home-notice-style");
    ASSERT_EQ(notice.child_elements().size(), 3u);
    EXPECT_EQ(notice.child_elements()[2]->element_id(), "home-notice-style-dismiss");
    EXPECT_EQ(w->bounds("home-notice-style-dismiss")->size(), QSizeF(30, 30));
    EXPECT_EQ(notice.style().padding.left, 16);
    EXPECT_EQ(notice.style().radii.bottom_right, 16);
    EXPECT_EQ(notice.bounds().width(), 360);
    EXPECT_GT(w->bounds("a5")->top(), w->bounds("a0")->top());
    w->click("home-notice-style-dismiss");
    EXPECT_EQ(dismissed, 1);
}

TEST(HoverRow, TintsWithWhiteInDarkAndInkInLight) {
    for (const bool dark : {false, true}) {
        WidgetWindow w(dark, [] { return qui::into_element(qui::div().w(400).child(hover_row("row").child("Riga"))); });
        const qui::Hsla base = dark ? qui::white() : current_theme().ink;
        EXPECT_FALSE(w.get("row").style().background.has_value());
        w->hover("row");
        w->draw();
        expect_color(*w.get("row").style().background, base.alpha_mul(0.04f));
        w->mouse_down_at(w->centre_of("row"));
        w->draw();
        expect_color(*w.get("row").style().background, base.alpha_mul(0.08f));
        w.save(dark ? "hover_row_pressed_dark" : "hover_row_pressed_light");
        w->mouse_up_at(w->centre_of("row"));
        EXPECT_EQ(w->bounds("row")->width(), 400);
    }
}

TEST(PageScaffold, ColumnCentredWhenWiderAndFullWhenNarrower) {
    for (const int width : {1200, 600}) {
        WidgetWindow w(
            false,
            [] {
                auto page = page_scaffold("home-page", 820);
                return qui::into_element(page_finish(std::move(page.scroll_area),
                                                     std::move(page.column).id("column").child(page_header(
                                                         "Home", "Riepilogo", qui::into_element(qui::div().id("tail").w(80).h(30))))));
            },
            {width, 600});
        const QRectF column = *w->bounds("column");
        EXPECT_EQ(column.width(), std::min(width, 820));
        EXPECT_NEAR(column.center().x(), width / 2.0, 0.5);
        expect_color(*w.get("home-page").style().background, current_theme().background);
        EXPECT_EQ(w.get("column").style().padding.top, 56);
        EXPECT_EQ(w->bounds("tail")->right(), column.right() - 32);
    }
}

TEST(Headers, SubtitleClampAndAlignment) {
    const QString five_lines = "uno\ndue\ntre\nquattro\ncinque";
    WidgetWindow w(false, [&] {
        return qui::into_element(qui::div().flex_col().w(500)
                                     .child(qui::div().id("bare").flex_col().child(page_header("Titolo")))
                                     .child(qui::div().id("clamped").flex_col().child(page_header("Titolo", five_lines)))
                                     .child(qui::div().id("section").flex_col().child(section_header(
                                         "Sezione", "Sotto", qui::into_element(qui::div().id("tall").w(40).h(80))))));
    });
    qui::Element& bare = w.child("bare", 0);
    ASSERT_EQ(bare.child_elements().size(), 1u);
    EXPECT_EQ(bare.child_elements()[0]->child_elements().size(), 1u);
    EXPECT_EQ(bare.child_elements()[0]->child_elements()[0]->bounds().height(), 34);

    const qui::Element& subtitle = *w.child("clamped", 0).child_elements()[0]->child_elements()[1];
    EXPECT_EQ(as_text(subtitle).shaped()->row_count(), 2);

    qui::Element& section = w.child("section", 0);
    EXPECT_NEAR(section.child_elements()[0]->bounds().bottom(), w->bounds("tall")->bottom(), 1e-6);
}

TEST(MetricTile, CaptionTruncatesValueDoesNot) {
    WidgetWindow w(true, [] {
        return qui::into_element(qui::div().id("tile").flex_col().items_start().w(120).child(
            tile_surface().child(metric_tile("12.345", "Messaggi ricevuti negli ultimi trenta giorni", "note"))));
    });
    w.save("metric_tile_dark");
    qui::Element& surface = w.child("tile", 0);
    expect_color(surface.style().border_color, qui::white().alpha_mul(0.12f));
    EXPECT_EQ(surface.style().radii.top_left, 20);
    qui::Element& column = *surface.child_elements()[0];
    const qui::Text& caption = as_text(*column.child_elements()[0]);
    EXPECT_EQ(caption.shaped()->row_count(), 1);
    EXPECT_TRUE(caption.shaped()->truncated());
    EXPECT_TRUE(caption.shaped()->display_text().endsWith(QChar(0x2026)));
    EXPECT_FALSE(as_text(*column.child_elements()[1]).shaped()->truncated());
    EXPECT_EQ(column.child_elements()[1]->bounds().height(), 30);
}

TEST(CardAndKeycap, SurfaceBorderAndShadows) {
    WidgetWindow w(false, [] {
        return qui::into_element(qui::div().items_start().gap(8).child(card(20, 10).id("card").child("Contenuto")).child(
            qui::div().id("keys").child(keycap("esc"))));
    });
    w.save("card_keycap");
    const Theme& theme = current_theme();
    qui::Element& c = w.get("card");
    EXPECT_EQ(c.style().padding.bottom, 20);
    EXPECT_EQ(c.style().radii.top_right, 10);
    expect_color(*c.style().background, theme.surface);
    ASSERT_EQ(c.style().shadows.size(), 2u);
    expect_color(c.style().shadows[0].color, theme.ink.alpha_mul(0.05f));
    EXPECT_EQ(c.style().shadows[0].blur, 16);
    EXPECT_EQ(c.style().shadows[1].offset_y, 1);
    qui::Element& key = w.child("keys", 0);
    EXPECT_EQ(key.bounds().height(), 20);
    EXPECT_EQ(key.style().text.font_size, 11);
    expect_color(*key.style().background, theme.surface_subtle);
}

}  // namespace
}  // namespace quillery
