#include "mailbox/mailbox_state.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

using Ids = std::unordered_set<std::string>;

// A list of messages m1..mN and the selection operations played on it.
struct ListFixture {
    MailboxState state;
    explicit ListFixture(int count) {
        MailboxListModel model;
        for (int i = 1; i <= count; ++i) {
            MailMessage m;
            m.id = "m" + std::to_string(i);
            model.rows.push_back({MailboxRow::Kind::Message, model.messages.size()});
            model.ids.push_back(m.id);
            model.previews.push_back(std::make_shared<const std::string>());
            model.labels.emplace_back();
            model.messages.push_back(m);
        }
        state.list_model = std::make_shared<const MailboxListModel>(std::move(model));
    }
    const std::vector<std::string>& ids() const { return state.list_model->ids; }
    MessageSelection& sel() { return state.selection; }
};

struct Step {
    const char* op;  // "only", "toggle", "extend", "down", "up", "shift-down"
    const char* id;
    Ids selected;
    const char* focused;
    bool multi;
};

TEST(MessageSelection, OperationsPlayedInTurn) {
    const std::vector<std::vector<Step>> scripts{
        // plain click, shift-range from the anchor, a shorter range keeps the anchor
        {{"only", "m3", {"m3"}, "m3", false},
         {"extend", "m7", {"m3", "m4", "m5", "m6", "m7"}, "m7", false},
         {"extend", "m5", {"m3", "m4", "m5"}, "m5", false}},
        // control-click on the only selected message starts selection mode, a second one empties it
        {{"only", "m2", {"m2"}, "m2", false},
         {"toggle", "m2", {"m2"}, "m2", true},
         {"toggle", "m2", {}, "m2", false}},
        // control-click adds; a plain click leaves selection mode
        {{"only", "m1", {"m1"}, "m1", false},
         {"toggle", "m4", {"m1", "m4"}, "m4", true},
         {"only", "m2", {"m2"}, "m2", false}},
        // shift-click without anchor or selection selects only the clicked message
        {{"extend", "m4", {"m4"}, "m4", false}},
        // keyboard: first step down takes the first, steps clamp at the end, shift extends
        {{"down", "", {"m1"}, "m1", false},
         {"up", "", {"m1"}, "m1", false},
         {"shift-down", "", {"m1", "m2"}, "m2", false}},
        // with nothing focused the first step up takes the last message
        {{"up", "", {"m8"}, "m8", false}, {"down", "", {"m8"}, "m8", false}},
    };
    for (const auto& script : scripts) {
        ListFixture f(8);
        for (const Step& step : script) {
            const std::string op = step.op;
            if (op == "only") select_only(f.sel(), step.id);
            else if (op == "toggle") toggle_selected(f.sel(), step.id);
            else if (op == "extend") extend_selection_to(f.sel(), step.id, f.ids());
            else if (op == "down") step_selection(f.state, 1, false);
            else if (op == "up") step_selection(f.state, -1, false);
            else if (op == "shift-down") step_selection(f.state, 1, true);
            EXPECT_EQ(f.sel().selected_ids, step.selected) << op << " " << step.id;
            EXPECT_EQ(f.sel().focused_id.value_or(""), step.focused) << op << " " << step.id;
            EXPECT_EQ(f.sel().multi_select, step.multi) << op << " " << step.id;
        }
    }
}

TEST(MessageSelection, EmptyListSelectsNothing) {
    ListFixture f(0);
    step_selection(f.state, 1, false);
    select_first_messages(f.state, 3);
    EXPECT_TRUE(f.sel().selected_ids.empty());
    EXPECT_FALSE(f.sel().multi_select);
}

TEST(MessageSelection, FirstMessagesAreSelectedTogether) {
    ListFixture f(5);
    select_first_messages(f.state, 3);
    EXPECT_EQ(f.sel().selected_ids, (Ids{"m1", "m2", "m3"}));
    EXPECT_EQ(f.sel().focused_id, "m3");
    EXPECT_TRUE(f.sel().multi_select);
}

TEST(MessageSelection, LeavingMessagesMoveTheSelectionToTheNearestThatStays) {
    struct Case {
        Ids selected;
        std::vector<std::string> removed;
        Ids expected;
    };
    const std::vector<Case> cases{
        {{"m2"}, {"m2"}, {"m3"}},                         // the next one
        {{"m5"}, {"m5"}, {"m4"}},                         // the last: the previous one
        {{"m2", "m3", "m4"}, {"m2", "m3", "m4"}, {"m5"}}, // the first after the moved ones
        {{"m1"}, {"m1", "m2", "m3", "m4", "m5"}, {}},     // nothing stays
        {{"m1"}, {"m3"}, {"m1"}},                         // unselected messages leave: unchanged
    };
    for (const Case& c : cases) {
        ListFixture f(5);
        f.sel().selected_ids = c.selected;
        forget_selected_messages(f.state, c.removed);
        EXPECT_EQ(f.sel().selected_ids, c.expected);
    }
}

TEST(MessageSelection, RemovedMessagesLeaveTheModelAndTheSelection) {
    ListFixture f(4);
    f.sel().selected_ids = {"m2", "m3"};
    f.sel().multi_select = true;
    const auto held = f.state.list_model;  // a frame still draws the old list
    remove_messages_from_list(f.state, {"m2", "m3"});
    EXPECT_EQ(f.ids(), (std::vector<std::string>{"m1", "m4"}));
    EXPECT_EQ(f.state.list_model->rows[1], (MailboxRow{MailboxRow::Kind::Message, 1}));
    EXPECT_EQ(held->ids.size(), 4u);
    EXPECT_TRUE(f.sel().selected_ids.empty());
    EXPECT_FALSE(f.sel().multi_select);
}

TEST(MessageSelection, SelectedIdsFollowListOrderAndKeepASingleUnlistedOne) {
    ListFixture f(4);
    f.sel().selected_ids = {"m4", "m1", "gone"};
    EXPECT_EQ(selected_message_ids(f.state), (std::vector<std::string>{"m1", "m4"}));
    f.sel().selected_ids = {"gone"};
    EXPECT_EQ(selected_message_ids(f.state), (std::vector<std::string>{"gone"}));
}

TEST(PreviewText, FoldsWhiteSpaceAndReadsHtml) {
    EXPECT_EQ(preview_text("uno\n\n  due\tnove"), "uno due nove");
    EXPECT_EQ(preview_text("  \n "), "");
    const std::string html = "<div>" + std::string(400, 'a') + "</div>";
    EXPECT_LE(preview_text(html).size(), 163u);
    EXPECT_EQ(preview_text("<p>Ciao <b>Anna</b></p>"), "Ciao Anna");
}

}  // namespace
}  // namespace quillery
