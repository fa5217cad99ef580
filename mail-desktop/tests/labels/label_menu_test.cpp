#include "labels/label_menu.h"

#include "app/mail_app.h"
#include "qui/testing.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(LabelMenu, MarksFollowHowManyOfTheMessagesCarryTheLabel) {
    EXPECT_EQ(label_mark(0, 0), LabelMark::None);
    EXPECT_EQ(label_mark(0, 3), LabelMark::None);
    EXPECT_EQ(label_mark(2, 3), LabelMark::Some);
    EXPECT_EQ(label_mark(3, 3), LabelMark::All);
}

struct MenuWindow {
    ShellHarness harness{true, seeded_store()};
    std::vector<MailLabel> labels;
    std::vector<MailMessage> messages;
    std::map<std::string, std::uint64_t> counts;
    std::optional<qui::testing::TestWindow> window;
    MenuWindow() { harness.settle(); }
    // A fresh window showing the menu for the current inputs.
    qui::testing::TestWindow& show() {
        window.reset();
        window.emplace(qui::testing::view_of([this](qui::Window& w) {
                           qui::Div column = qui::div().w(300).flex().flex_col();
                           for (auto& item : render_label_menu(harness.app, w, labels, messages, counts))
                               std::move(column).child(std::move(item));
                           return qui::into_element(std::move(column));
                       }),
                       QSize(300, 400));
        window->draw();
        return *window;
    }
};

TEST(LabelMenu, WithoutLabelsOnlyTheNewItemShows) {
    MenuWindow m;
    auto& w = m.show();
    EXPECT_TRUE(w.find("label-new"));
    EXPECT_FALSE(w.find("label-manage"));
}

TEST(LabelMenu, PartlyCarriedLabelsArePutOnAllAndFullyCarriedOnesTakenOff) {
    MenuWindow m;
    MailApp& app = *m.harness.app;
    m.labels = app.labels;
    const Folder inbox = sample_folder("a1", "INBOX", FolderRole::inbox);
    m.messages = {sample_message(inbox, 1), sample_message(inbox, 2), sample_message(inbox, 4)};
    m.counts = {{"l1", 2}};
    EXPECT_TRUE(m.show().find("label-manage"));
    m.show().click("label-toggle-l1");
    EXPECT_EQ(app.unread_by_label["l1"], 4u);  // the fourth message gained it
    m.counts = {{"l1", 3}};
    m.show().click("label-toggle-l1");
    EXPECT_EQ(app.unread_by_label["l1"], 1u);  // taken off all three
    m.show().click("label-new");
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.label_editor.pending.size(), 3u);
    m.show().click("label-manage");
    EXPECT_EQ(app.section, Section::settings(SettingsPage::Labels));
}

TEST(LabelChips, FollowTheLabelListOrderOnceEachAndSkipUnknownIds) {
    const std::vector<MailLabel> labels{{"a", "Prima", "#4C6FFF", "", 0}, {"b", "Seconda", "rotto", "", 1}};
    const std::vector<MailLabel> shown = labels_for_chips(labels, {"b", "x", "a", "b"});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, "a");
    EXPECT_EQ(shown[1].id, "b");
    EXPECT_TRUE(labels_for_chips(labels, {"x"}).empty());
}

}  // namespace
}  // namespace quillery::test
