/*
 * Covers the label menu by itself, the places in the program that offer it, and the label chips in
 * list rows. MenuWindow draws the menu from labels, messages and counts that a test sets by hand,
 * while its clicks act on the harness's app. The later window tests drive a whole SidebarWindow
 * and compare the list model with the drawn elements. They settle and draw after a change before
 * they look at either.
 */
#include "labels/label_menu.h"

#include "labels/label_editor_state.h"
#include "mailbox/mailbox_state.h"
#include "qui/testing.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(LabelMenu, MarksFollowHowManyOfTheMessagesCarryTheLabel) {
    // Zero carriers must win over "as many as there are messages", since 0 of 0 satisfies both.
    EXPECT_EQ(label_mark(0, 0), LabelMark::None);
    EXPECT_EQ(label_mark(0, 3), LabelMark::None);
    EXPECT_EQ(label_mark(2, 3), LabelMark::Some);
    EXPECT_EQ(label_mark(3, 3), LabelMark::All);
}

// Inputs must be set before show(), which draws from them. The view captures this, so the object
// has to stay where it is while its window lives.
struct MenuWindow {
    ViewHarness harness{true, seeded_store()};
    std::vector<MailLabel> labels;
    std::vector<MailMessage> messages;
    // Label id to the number of messages that carry it; the tests fill it in, nothing here derives
    // it from messages.
    std::map<std::string, std::size_t> counts;
    std::optional<qui::testing::TestWindow> window;
    // Tests copy app.labels right after construction, so the harness has to settle first.
    MenuWindow() { harness.settle(); }
    // A fresh window showing the menu for the current inputs.
    qui::testing::TestWindow& show() {
        // This ends the previous window, so a reference from an earlier show() must not be used
        // afterwards.
        window.reset();
        window.emplace(qui::testing::view_of([this](qui::Window& w) {
                           // The menu comes as a list of items, and the view needs a single root
                           // to hold them.
                           qui::Div column = qui::div().w(300).flex().flex_col();
                           for (auto& item : render_label_menu(*harness.app, harness.app->label_editor, w, labels, messages, counts))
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
    AppParts& app = *m.harness.app;
    m.labels = app.labels;
    const Folder inbox = sample_folder("a1", "INBOX", FolderRole::inbox);
    m.messages = {sample_message(inbox, 1), sample_message(inbox, 2), sample_message(inbox, 4)};
    // 2 of 3 is a partial mark, so the click below puts the label on all three messages.
    m.counts = {{"l1", 2}};
    EXPECT_TRUE(m.show().find("label-manage"));
    m.show().click("label-toggle-l1");
    EXPECT_EQ(app.unread_by_label["l1"], 4u);  // the fourth message gained it
    // The counts do not follow the click by themselves. With 3 of 3 the mark is full, and the same
    // item now removes the label: 4 - 3 = 1 unread.
    m.counts = {{"l1", 3}};
    m.show().click("label-toggle-l1");
    EXPECT_EQ(app.unread_by_label["l1"], 1u);  // taken off all three
    m.show().click("label-new");
    ASSERT_TRUE(app.sheet);
    EXPECT_EQ(app.label_editor.pending.size(), 3u);
    m.show().click("label-manage");
    EXPECT_EQ(app.section, Section::settings(SettingsPage::Labels));
}

// The listed messages' labels, by id, as the list shows them.
std::vector<std::string> listed_labels(const AppParts& app, const std::string& id) {
    // labels runs parallel to ids, so one index serves both. An id that is not listed gives an
    // empty result, just like a message without labels.
    const MailboxListModel& model = *app.mailbox.list_model;
    for (std::size_t i = 0; i < model.ids.size(); ++i)
        if (model.ids[i] == id) return model.labels[i];
    return {};
}

// Element ids count rows of every kind, while a row's index points into messages, so the two can
// differ: with one other row on top, message 0 is "message-row-1". An unlisted id gives an empty
// string.
std::string row_of(const AppParts& app, const std::string& id) {
    const MailboxListModel& model = *app.mailbox.list_model;
    for (std::size_t ix = 0; ix < model.rows.size(); ++ix)
        if (model.rows[ix].kind == MailboxRow::Kind::Message && model.messages[model.rows[ix].index].id == id)
            return "message-row-" + std::to_string(ix);
    return {};
}

TEST(LabelMenu, TheBulkPanelTheMessageMenuAndTheReaderAllOfferIt) {
    SidebarWindow w;
    AppParts& app = w.app();
    app.shell.navigate(Section::inbox());
    w.window.draw();
    w.harness.settle();
    w.window.draw();
    ASSERT_GE(app.mailbox.list_model->messages.size(), 2u);
    // Copies, because the list is read again below while these are still needed.
    const MailMessage first = app.mailbox.list_model->messages[0];
    const std::string carrying = first.id, bare = app.mailbox.list_model->messages[1].id;
    // This writes to the store directly, past the app, so the list shows the label only after the
    // reload.
    ASSERT_TRUE(w.harness.store->set_label_on_messages({first}, "l1", true, LabelSource::user));
    app.shell.reload_data();
    w.harness.settle();
    w.window.draw();
    w.harness.settle();
    ASSERT_EQ(listed_labels(app, carrying), std::vector<std::string>{"l1"});

    // The bulk panel: one of the two carries the label, so it is marked "–" and goes on both.
    app.mailbox.selection.selected_ids = {carrying, bare};
    app.shell.redraw();
    w.window.click("bulk-labels-trigger");
    // text_of separates pieces of text with "|", so the partial mark is a piece of its own after
    // the name.
    EXPECT_EQ(w.text_of("label-toggle-l1"), "Clienti|\u2013");
    EXPECT_EQ(w.text_of("label-toggle-l2"), "Fatture");
    EXPECT_TRUE(w.window.find("label-new"));
    w.window.click("label-toggle-l1");
    w.harness.settle();
    w.window.draw();
    w.harness.settle();
    w.window.draw();
    EXPECT_EQ(listed_labels(app, bare), std::vector<std::string>{"l1"});
    EXPECT_FALSE(w.window.find("label-toggle-l1")) << "choosing closes the dropdown";

    // The message menu of the two: the label all of them carry is checked; a new label closes the menu.
    w.window.click(row_of(app, carrying), qui::MouseButton::Right);
    ASSERT_TRUE(app.mailbox.message_menu);
    // A full mark adds no text, so only the name is read here.
    EXPECT_EQ(w.text_of("label-toggle-l1"), "Clienti");
    w.window.click("label-new");
    EXPECT_FALSE(app.mailbox.message_menu);
    ASSERT_TRUE(app.sheet);
    // The right-click landed on one of two selected rows, and the new label is meant for both.
    EXPECT_EQ(app.label_editor.pending.size(), 2u);
    // The sheet has to go before the rows under it can be clicked.
    app.shell.close_sheet();

    // The reader of one message leads to the label settings.
    w.window.click(row_of(app, bare));
    w.window.click("reader-labels-trigger");
    EXPECT_EQ(w.text_of("label-toggle-l1"), "Clienti");
    w.window.click("label-manage");
    EXPECT_EQ(app.section, Section::settings(SettingsPage::Labels));
}

TEST(LabelChips, FollowTheLabelListOrderOnceEachAndSkipUnknownIds) {
    // The second colour is not a hex value, yet the label still counts as one to show.
    const std::vector<MailLabel> labels{{"a", "Prima", "#4C6FFF", "", 0}, {"b", "Seconda", "rotto", "", 1}};
    // "x" is unknown, "b" comes twice and ahead of "a"; the result is a, b.
    const std::vector<MailLabel> shown = labels_for_chips(labels, {"b", "x", "a", "b"});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].id, "a");
    EXPECT_EQ(shown[1].id, "b");
    EXPECT_TRUE(labels_for_chips(labels, {"x"}).empty());
}

// How many lines the text column of a list row holds (sender, subject, preview, meta).
std::size_t text_lines(qui::testing::TestWindow& window, std::size_t ix) {
    // The text column is the last child of a row and each of its children is one line. A row that
    // is not drawn counts 0.
    qui::Element* row = window.find("message-row-" + std::to_string(ix));
    return row ? row->child_elements().back()->child_elements().size() : 0;
}

TEST(LabelChips, ListRowsShowThemInLabelOrderAndNoMetaLineWithoutAChip) {
    SidebarWindow w;
    AppParts& app = w.app();
    app.shell.navigate(Section::with_id(Section::Kind::Folder, "a1|INBOX"));  // no account badges here
    w.window.draw();
    w.harness.settle();
    w.window.draw();
    ASSERT_GE(app.mailbox.list_model->messages.size(), 3u);
    // A changed copy replaces the shared model, so whoever still holds the old one sees no edit.
    auto model = std::make_shared<MailboxListModel>(*app.mailbox.list_model);
    model->labels[0] = {"l2", "l1"};
    model->labels[1] = {"gone"};  // a label removed since the list was read
    model->labels[2] = {};
    app.mailbox.list_model = model;
    app.shell.redraw();
    EXPECT_NE(w.text_of("message-row-0").find("Clienti|Fatture"), std::string::npos);
    // Row 2 has no labels and sets the base. Two chips share one extra line in row 0, and row 1,
    // whose only id is unknown, must not get an empty one.
    EXPECT_EQ(text_lines(w.window, 0), text_lines(w.window, 2) + 1);
    EXPECT_EQ(text_lines(w.window, 1), text_lines(w.window, 2));
}

}  // namespace
}  // namespace quillery::test
