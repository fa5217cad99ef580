/*
 * Drives the mailbox window with simulated mouse and keys over the demo data, and checks what is
 * drawn, selected and stored. MailboxWindow builds the application over a freshly seeded archive,
 * opens the inbox and draws a first frame; a test then acts and looks elements up by id for their
 * bounds and texts. After a change a new frame has to be drawn before the elements are read.
 * Delayed work follows the harness's manual clock rather than real time. Two tree walks, texts_in
 * and cut_texts, collect the words drawn inside an element and those that did not fit.
 */
#include "app/key_bindings.h"
#include "app/mail_app_options.h"
#include "assets/program_fonts.h"
#include "demo/demo_seed.h"
#include "i18n/translator.h"
#include "input/text_input.h"
#include "mailbox/filter_criteria.h"
#include "mailbox/mailbox_commands.h"
#include "mailbox/panes.h"
#include "qui/app.h"
#include "qui/layout_check.h"
#include "qui/platform_input.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "testing/store_probe.h"
#include "focus_walk.h"
#include "view_harness.h"

#include <QDir>
#include <filesystem>
#include <set>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using Ids = std::unordered_set<std::string>;

// Makes a new in-memory archive at each call, so messages archived, moved or flagged by one test
// do not reach the next.
MailArchive seeded_store() {
    MailArchive store = memory_store();
    EXPECT_TRUE(seed_demo_data(store));
    return store;
}

struct MailboxWindow {
    explicit MailboxWindow(bool dark = false, QSize size = {1280, 800}, std::string language = "it")
        : harness(true, seeded_store(), [dark, language](MailAppOptions& o) {
              o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
              o.preferences.language = language;
          }),
          window(harness.app->root, size) {
        load_fonts();  // measured in the program's own font, as the user sees it
        install_app_menus(qui::App::get().keymap());
        // The first frame is drawn only once the inbox is the current section, so the constructor
        // hands over a window whose rows can already be found and clicked.
        app().shell.navigate(Section::inbox());
        window.draw();
    }
    AppParts& app() { return *harness.app; }
    // A reference into the current list model, which an action may replace. Copy an id before
    // archiving, moving or trashing, as the tests below do, and call ids() again afterwards for
    // the new list.
    const std::vector<std::string>& ids() { return app().mailbox.list_model->ids; }
    const Ids& selected() { return app().mailbox.selection.selected_ids; }
    // Sends the press and release straight to the window, so that modifiers and the right button
    // can be given. The row must be drawn already, since its centre is where the pointer goes; a
    // new frame is drawn at the end.
    void press_row(std::size_t ix, qui::Modifiers modifiers, qui::MouseButton button = qui::MouseButton::Left) {
        const QPointF at = window.centre_of("message-row-" + std::to_string(ix));
        window.window().dispatch_mouse_down({at, button, modifiers, 1});
        window.window().dispatch_mouse_up({at, button, modifiers, 1});
        window.draw();
    }
    // Saves the current frame under "artefacts" in the working directory, creating the folder when
    // needed. The picture is for looking at: nothing compares it, so a test must check what
    // matters by itself.
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    // Must stay declared before the window, which is built on this harness's root. Members are
    // destroyed in reverse order, so the window also goes first.
    ViewHarness harness;
    qui::testing::TestWindow window;
};

TEST(MailboxWindow, ClicksShiftClicksAndControlClicksSelectRows) {
    MailboxWindow w;
    ASSERT_GE(w.ids().size(), 8u);
    w.window.click("message-row-1");
    EXPECT_EQ(w.selected(), (Ids{w.ids()[1]}));
    EXPECT_TRUE(w.window.find("reading-pane"));
    // Shift selects the range from the last plain click, row 1, to row 3, both included.
    w.press_row(3, {.shift = true});
    EXPECT_EQ(w.selected(), (Ids{w.ids()[1], w.ids()[2], w.ids()[3]}));
    EXPECT_TRUE(w.window.find("bulk-actions"));
    // Control adds a single row to the three already selected, which makes four.
    w.press_row(4, {.control = true});
    EXPECT_EQ(w.selected().size(), 4u);
    EXPECT_TRUE(w.window.find("row-check-4"));  // selection mode shows the checkboxes
    // A plain press replaces the four rows with one and also leaves selection mode.
    w.press_row(0, {});
    EXPECT_EQ(w.selected(), (Ids{w.ids()[0]}));
    EXPECT_FALSE(w.app().mailbox.selection.multi_select);
}

TEST(MailboxWindow, KeysStepTheSelectionAndEscapeClearsAMultiSelection) {
    MailboxWindow w;
    // The keys are meant for the list, so it gets the focus before the first one is pressed.
    w.window.window().focus(w.app().mailbox.list_focus);
    // With nothing selected the first step lands on row 0 instead of skipping it. The next two
    // lead to row 2 and "k" goes back to row 1, from where Shift extends.
    w.window.press("j");
    EXPECT_EQ(w.selected(), (Ids{w.ids()[0]}));
    w.window.press("j");
    w.window.press("down");
    EXPECT_EQ(w.selected(), (Ids{w.ids()[2]}));
    w.window.press("k");
    EXPECT_EQ(w.selected(), (Ids{w.ids()[1]}));
    w.window.press("shift-down");
    EXPECT_EQ(w.selected(), (Ids{w.ids()[1], w.ids()[2]}));
    w.window.press("escape");
    EXPECT_TRUE(w.selected().empty());
    EXPECT_TRUE(w.window.find("reader-empty"));
}

TEST(MailboxWindow, TheBulkPanelActsOnEverySelectedMessage) {
    MailboxWindow w;
    select_first_messages(w.app().mailbox, 3);
    // The selection was written into the state without any input event, so the redraw has to be
    // asked for before the bulk panel can appear.
    w.app().shell.redraw();
    w.window.draw();
    ASSERT_TRUE(w.window.find("bulk-actions"));
    // Copied before the buttons are pressed: archiving takes these messages out of the list, and
    // ids() would then name others.
    const std::vector<std::string> first(w.ids().begin(), w.ids().begin() + 3);
    w.window.click("bulk-seen");
    for (const std::string& id : first) {
        auto stored = w.harness.store->message_by_id(id);
        ASSERT_TRUE(stored && *stored);
        EXPECT_TRUE((*stored)->isSeen) << id;
    }
    w.window.click("bulk-archive");
    // The lookup itself succeeds and holds no message: once archived, a message is not found under
    // the id it had in the inbox.
    for (const std::string& id : first) EXPECT_FALSE(w.harness.store->message_by_id(id).value().has_value()) << id;
    EXPECT_EQ(w.selected().size(), 1u);  // the nearest message that stayed
    select_first_messages(w.app().mailbox, 2);
    w.app().shell.redraw();
    w.window.click("bulk-clear");
    EXPECT_TRUE(w.selected().empty());
}

TEST(MailboxWindow, TheMessageMenuOpensAtThePointerAndStaysInsideTheWindow) {
    MailboxWindow w;
    w.window.click("message-row-0");
    w.press_row(3, {}, qui::MouseButton::Right);
    ASSERT_TRUE(w.app().mailbox.message_menu);
    EXPECT_EQ(w.app().mailbox.message_menu->message_id, w.ids()[3]);
    EXPECT_EQ(w.selected(), (Ids{w.ids()[0]}));  // a right press leaves the selection alone
    ASSERT_TRUE(w.window.find("ctx-seen"));
    EXPECT_TRUE(w.window.find("ctx-trash"));
    // Puts the menu's corner one pixel from the window's bottom right, where it cannot fit. It has
    // to be shifted back so that 8 pixels stay free on each side: right edge at most 1272, bottom
    // at most 792, with half a pixel allowed for rounding.
    w.app().mailbox.message_menu->position = QPointF(1279, 799);
    w.app().shell.redraw();
    w.window.draw();
    const auto menu = w.window.bounds("message-menu");
    ASSERT_TRUE(menu);
    EXPECT_LE(menu->right(), 1280 - 8 + 0.5);
    EXPECT_LE(menu->bottom(), 800 - 8 + 0.5);
    EXPECT_GE(menu->left(), 8 - 0.5);
    EXPECT_GE(menu->top(), 8 - 0.5);
    // Row 0 is still the selected one, so the flag on row 3 shows that the menu acts on the
    // message it was opened for and not on the selection.
    w.window.click("ctx-flag");
    EXPECT_FALSE(w.app().mailbox.message_menu);
    EXPECT_TRUE(w.harness.store->message_by_id(w.ids()[3]).value()->isFlagged);
}

// From the keyboard alone: with the list focused, Shift+F10 or the Menu key
// opens the selected message's menu under its row, the arrows walk it down
// to "Sposta in", Enter moves the message, Escape closes back to the list.
TEST(MailboxWindow, TheMessageMenuOpensFromTheKeyboardAndIsWalkedByIt) {
    for (const char* key : {"shift-f10", "menu"}) {
        SCOPED_TRACE(key);
        // A new window for each key, since the end of the loop moves a message out of the inbox.
        MailboxWindow w;
        qui::Window& window = w.window.window();
        qui::testing::PlatformInput input(window, [&] { w.window.draw(); });
        window.focus(w.app().mailbox.list_focus);
        // Two steps select the second row, so a menu that opened for the first row would be
        // noticed.
        input.key("j");
        input.key("j");
        const std::string second = w.ids()[1];
        input.key(key);
        ASSERT_TRUE(w.app().mailbox.message_menu);
        EXPECT_EQ(w.app().mailbox.message_menu->message_id, second);
        EXPECT_EQ(w.app().mailbox.message_menu->position, w.window.bounds("message-row-1")->bottomLeft());
        input.key("escape");
        EXPECT_FALSE(w.app().mailbox.message_menu);
        EXPECT_TRUE(w.app().mailbox.list_focus.is_focused(window)) << "Escape gives the list its focus back";

        input.key(key);
        // Stops after 20 steps, so that a menu without a reachable move entry fails at the check
        // below instead of looping forever.
        for (int i = 0; i < 20 && !focused_element_id(window).starts_with("ctx-move-"); ++i) input.key("down");
        ASSERT_TRUE(focused_element_id(window).starts_with("ctx-move-")) << "the arrows reach Sposta in";
        input.key("enter");
        EXPECT_FALSE(w.app().mailbox.message_menu);
        EXPECT_EQ(std::find(w.ids().begin(), w.ids().end(), second), w.ids().end()) << "the message left the inbox";
        EXPECT_TRUE(w.app().mailbox.list_focus.is_focused(window));
    }
}

// The texts drawn inside an element, joined by "|".
std::string texts_in(qui::Element& element) {
    std::string out;
    if (auto* text = dynamic_cast<qui::Text*>(&element)) out = text->content().toStdString();
    for (auto& child : element.child_elements()) {
        if (!child) continue;
        const std::string inner = texts_in(*child);
        if (!inner.empty()) out += (out.empty() ? "" : "|") + inner;
    }
    return out;
}

// The texts inside an element that are cut short or broken onto a second line.
std::vector<std::string> cut_texts(qui::Element& element) {
    std::vector<std::string> out;
    if (auto* text = dynamic_cast<qui::Text*>(&element)) {
        text->painted_area();  // shaped as painted in its box
        if (text->shaped() && (text->shaped()->truncated() || text->shaped()->row_count() > 1))
            out.push_back(text->content().toStdString());
    }
    for (auto& child : element.child_elements())
        if (child)
            for (std::string& cut : cut_texts(*child)) out.push_back(std::move(cut));
    return out;
}

// At the default list width the account choice reads whole whatever is
// chosen (the pills and the toggle take a second line when short of room),
// and its menu shows each address on one line, check mark or not.
TEST(MailboxWindow, TheToolbarNamesTheChosenAccountsWholeAndKeepsThePanelToggleBesideThePills) {
    const std::string personal(kDemoPersonalAccountId), family(kDemoFamilyAccountId);
    for (const char* language : {"en", "it"}) {
        SCOPED_TRACE(language);
        MailboxWindow w(false, {1080, 640}, language);
        ASSERT_TRUE(w.window.find("mailbox-accounts"));
        // The count makes the toggle wider, which is the tighter case for the toolbar.
        w.app().mailbox.filter.period = FilterPeriod::month;  // the toggle shows a count
        w.app().shell.redraw();
        w.window.draw();
        // The picks add up over the loop: the first round chooses nothing and reads as all
        // mailboxes, the second picks one account and shows its name, the third adds another and
        // shows the number 2.
        const std::vector<std::pair<std::string, std::string>> choices{
            {"", tr("Tutte le caselle")}, {personal, "Gmail · Personale"}, {family, tr_args("%lld caselle", {2})}};
        for (const auto& [pick, label] : choices) {
            SCOPED_TRACE(label);
            if (!pick.empty()) {
                w.window.click("mailbox-accounts-button");
                ASSERT_TRUE(w.window.find("filter-" + pick));
                // Read before the click, when the personal account is not yet picked in its own
                // round and already picked in the next; the texts must be the same both times.
                EXPECT_EQ(texts_in(*w.window.find("filter-" + personal)), "GP|Gmail · Personale|chiara.ferri.lucciola@gmail.com");
                w.window.click("filter-" + pick);
                w.window.draw();
                EXPECT_EQ(cut_texts(*w.window.find("dropdown-panel")), std::vector<std::string>{}) << "addresses whole";
                w.window.press("escape");
            }
            w.window.draw();
            EXPECT_EQ(texts_in(*w.window.find("mailbox-accounts-button")), label);
            EXPECT_EQ(cut_texts(*w.window.find("mailbox-accounts-button")), std::vector<std::string>{});
            const auto toggle = w.window.bounds("filter-panel-toggle"), unread = w.window.bounds("filter-unread");
            const auto accounts = w.window.bounds("mailbox-accounts"), column = w.window.bounds("mailbox-list");
            ASSERT_TRUE(toggle && unread && accounts && column);
            // Only the pill and the toggle must share a line. The account choice may stand on a
            // line of its own, so for it the test asks just that it does not overlap the pill.
            EXPECT_NEAR(toggle->center().y(), unread->center().y(), 0.5);
            EXPECT_LE(toggle->right(), column->right() - 16 + 0.5);
            EXPECT_FALSE(accounts->intersects(*unread));
        }
        qui::Element* element = w.window.find("filter-panel-toggle");
        ASSERT_TRUE(element->interactivity().tooltip);
        // The tooltip is a function that builds an element, so it is drawn in a small window of
        // its own to read its text.
        qui::testing::TestWindow tip(element->interactivity().tooltip(w.window.window()), QSize(300, 80));
        tip.draw();
        EXPECT_EQ(texts_in(*tip.window().root_element()), tr("Filtri avanzati"));
    }
}

// Where the pills and the panel toggle fit beside the account choice they
// share its line; English at the default list width is such a case.
TEST(MailboxWindow, TheToolbarTakesOneLineWhereItFits) {
    for (const char* language : {"en", "it"}) {
        SCOPED_TRACE(language);
        MailboxWindow w(false, {1080, 640}, language);
        const auto accounts = w.window.bounds("mailbox-accounts"), unread = w.window.bounds("filter-unread");
        const auto toggle = w.window.bounds("filter-panel-toggle"), column = w.window.bounds("mailbox-list");
        ASSERT_TRUE(accounts && unread && toggle && column);
        // The fit below holds for this list width; with another default the one-line layout would
        // have to be judged again.
        EXPECT_EQ(column->width(), 380);
        EXPECT_NEAR(accounts->center().y(), unread->center().y(), 0.5);
        EXPECT_NEAR(toggle->center().y(), unread->center().y(), 0.5);
        // Here the toggle must end exactly at the column's 16 pixel margin, where the test above
        // only asks that it does not go past it.
        EXPECT_NEAR(toggle->right(), column->right() - 16, 0.5);
        EXPECT_FALSE(accounts->intersects(*unread));
    }
}

// A search's header is laid out once: typing on moves nothing after its first frame.
TEST(MailboxWindow, TheSearchHeaderStaysPutAfterItsFirstFrame) {
    MailboxWindow w;
    w.app().search_input->set_input_text("preventivo");
    // Drawn before the harness settles, so the positions kept below are those of the header while
    // the results are still to come.
    w.window.draw();
    std::vector<QRectF> first;
    const std::vector<std::string> ids{"mailbox-title", "clear-search", "filter-unread"};
    for (const std::string& id : ids) first.push_back(w.window.bounds(id).value_or(QRectF()));
    // One letter is removed and then typed again, so the last frame shows the same search as the
    // first and the rectangles can be compared exactly.
    for (int frame = 0; frame < 2; ++frame) {
        w.app().search_input->set_input_text(frame == 0 ? "preventiv" : "preventivo");  // typed on
        w.harness.settle();  // the results arrive and are counted
        w.window.draw();
    }
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // A missing element gives an empty rectangle both times, and two of those would compare
        // equal; this check rules that out.
        EXPECT_FALSE(first[i].isEmpty()) << ids[i];
        EXPECT_EQ(w.window.bounds(ids[i]).value_or(QRectF()), first[i]) << ids[i];
    }
}

TEST(MailboxWindow, AFilterListThatCannotBeStoredSaysSoBeforeTheStoresText) {
    MailboxWindow w;
    // This filter has to be stored before the triggers exist, since the rename and the deletion
    // below need one to work on.
    w.app().shell.add_new_saved_filter();
    ASSERT_EQ(w.app().saved_filters.size(), 1u);
    const std::string id = w.app().saved_filters[0].id;
    // From here on SQLite refuses inserts and updates on the setting table, with "rifiutato" as
    // the error text. Both triggers are needed because a save may write a new row or change an
    // existing one.
    ASSERT_TRUE(StoreProbe::with_connection(*w.harness.store, [](sql::Connection& c) -> Result<void> {
        if (auto made = c.run("CREATE TRIGGER refuse_new BEFORE INSERT ON setting BEGIN SELECT RAISE(ABORT, 'rifiutato'); END", {}); !made)
            return made;
        return c.run("CREATE TRIGGER refuse_change BEFORE UPDATE ON setting BEGIN SELECT RAISE(ABORT, 'rifiutato'); END", {});
    }));
    const std::string expected = "Salvataggio del filtro non riuscito: ";
    const std::vector<std::function<void()>> saves{
        [&] { filter_field_changed(w.app().mailbox, w.app(), FilterField::Name, "Clienti"); },
        [&] { w.app().shell.add_new_saved_filter(); },
        [&] { w.app().delete_saved_filter(id); },
    };
    for (std::size_t i = 0; i < saves.size(); ++i) {
        // Cleared each time, so that a message left by the previous save cannot pass for this
        // one's.
        w.app().toast.reset();
        saves[i]();
        ASSERT_TRUE(w.app().toast) << i;
        EXPECT_TRUE(w.app().toast->text.starts_with(expected)) << i << ": " << w.app().toast->text;
        EXPECT_NE(w.app().toast->text.find("rifiutato"), std::string::npos) << i;
    }
}

TEST(MailboxWindow, TheListDividerFollowsTheDragSavesOnceAndResetsOnDoubleClick) {
    MailboxWindow w;
    const std::filesystem::path prefs = w.app().paths.preferences_path;
    const QPointF start = w.window.centre_of("list-resize");
    qui::Window& win = w.window.window();
    win.dispatch_mouse_down({start, qui::MouseButton::Left, {}, 1});
    // Ten moves of 10 pixels, 16 ms apart on the manual clock, make 100 pixels in 160 ms: the
    // width goes from 380 to 480.
    for (int step = 1; step <= 10; ++step) {
        win.dispatch_mouse_move({start + QPointF(10.0 * step, 0), qui::MouseButton::Left, {}});
        w.harness.manual.advance(std::chrono::milliseconds(16));
    }
    win.dispatch_mouse_up({start + QPointF(100, 0), qui::MouseButton::Left, {}, 1});
    EXPECT_NEAR(w.app().preferences.list_width, 480, 1.5);
    EXPECT_EQ(w.app().preferences.sidebar_width, 260);
    // The new width is already in the preferences but not on disk: the write waits, and happens
    // within the 300 ms let through below.
    EXPECT_FALSE(std::filesystem::exists(prefs));
    w.harness.manual.advance(std::chrono::milliseconds(300));
    EXPECT_TRUE(std::filesystem::exists(prefs));
    // Far beyond the largest width: 1280 - 260 - 420 = 600.
    pane_resize_drag(w.app().mailbox, w.app(), Pane::List, 2000, 1280);
    EXPECT_EQ(w.app().preferences.list_width, 600);
    // The pointer at 100 would make the sidebar narrower than it may be, so it stops at its
    // smallest width, 220.
    pane_resize_drag(w.app().mailbox, w.app(), Pane::Sidebar, 100, 1280);
    EXPECT_EQ(w.app().preferences.sidebar_width, 220);
    reset_pane_width(w.app().mailbox, w.app(), Pane::List, 1);  // a single click keeps the width
    EXPECT_EQ(w.app().preferences.list_width, 600);
    // The last argument is the number of clicks: with 2 the list returns to its default width of
    // 380.
    reset_pane_width(w.app().mailbox, w.app(), Pane::List, 2);
    EXPECT_EQ(w.app().preferences.list_width, 380);
}

// A row is as tall as what it shows: one without labels has no blank strip
// for them. When a label grows the selected row, the first row in view stays
// where it was and the selected row stays in view.
TEST(MailboxWindow, RowsTakeTheirOwnHeightAndALabelledRowGrowsInPlace) {
    MailboxWindow w(false, {1280, 640});
    w.app().shell.navigate(Section::with_id(Section::Kind::Account, w.app().accounts.front().id));  // no account badges
    w.window.draw();
    // Keeps the model alive: setting the label below may put a new one in its place, while the
    // reference to this one is still read.
    const std::shared_ptr<const MailboxListModel> shown = w.app().mailbox.list_model;
    const MailboxListModel& model = *shown;
    std::optional<std::size_t> plain, labelled;
    for (std::size_t ix = 0; ix < 6; ++ix) {
        // Labels are looked up by the row's index into the model and not by its position on
        // screen.
        const bool has_labels = !model.labels[model.rows[ix].index].empty();
        if (!has_labels && !plain) plain = ix;
        if (has_labels && !labelled) labelled = ix;
    }
    ASSERT_TRUE(plain && labelled) << "rows with and without labels near the top";
    auto row = [&](std::size_t ix) { return *w.window.bounds("message-row-" + std::to_string(ix)); };
    const double plain_height = row(*plain).height();
    EXPECT_GT(row(*labelled).height(), plain_height);

    // Scrolled by 60 pixels so that the list does not start at its top, where a first row that
    // stays put would prove little.
    w.window.scroll("mailbox-rows", QPointF(0, -60));
    const QRectF list = *w.window.bounds("mailbox-rows");
    std::optional<std::size_t> first, selected;
    for (std::size_t ix = 0; ix < model.rows.size(); ++ix) {
        // Rows that are not drawn have no element, and asking for their bounds would dereference
        // an empty value.
        if (!w.window.find("message-row-" + std::to_string(ix))) continue;
        // The first row counts even when partly hidden above the edge. The selected one must be
        // wholly in view and without labels, and since later rows overwrite earlier ones it ends
        // up as the lowest such row, the one most likely to be pushed out when it grows.
        if (!first && row(ix).bottom() > list.top()) first = ix;
        if (row(ix).top() > list.top() && row(ix).bottom() <= list.bottom() && model.labels[model.rows[ix].index].empty())
            selected = ix;
    }
    ASSERT_TRUE(first && selected && *selected > *first);
    const double first_top = row(*first).top();
    w.press_row(*selected, {});
    // Copied out of the model, since the label is set on a message value and not on a row.
    const MailMessage message = *model.find(model.ids[model.rows[*selected].index]);
    w.app().shell.set_message_label({message}, w.app().labels.front().id, true);
    w.window.draw();
    EXPECT_GT(row(*selected).height(), plain_height) << "the label chip's line";
    // Compared without a pixel of tolerance: the growth must go downwards from the selected row
    // and not move what is above it.
    EXPECT_DOUBLE_EQ(row(*first).top(), first_top);
    EXPECT_LE(row(*selected).bottom(), w.window.bounds("mailbox-rows")->bottom());
    w.keep_png("mailbox-labelled-row-light");
}

// Reading and trashing mail of an expanded account moves its inbox row's
// count together with the account's.
TEST(MailboxWindow, AnInboxFolderCountFollowsReadsAndMovesAsItsAccountDoes) {
    MailboxWindow w(false, {1280, 1000});
    const std::string account(kDemoPersonalAccountId);
    const auto inbox = w.harness.store->folder_for_role(account, FolderRole::inbox).value();
    ASSERT_TRUE(inbox);
    const std::string folder_row = "nav-folder-" + inbox->id;
    // Expands the account, so that its inbox gets a row of its own that can be clicked and read.
    w.window.click("account-chevron-" + account);
    w.window.draw();
    w.window.click(folder_row);
    w.window.draw();
    // The count a row ends with; none drawn is 0.
    auto count_of = [&](const std::string& id) {
        // Takes what follows the last bar: "Name|12" gives "12". Without a bar rfind returns npos,
        // and npos + 1 wraps to 0, so the whole text is taken; a name is not all digits and counts
        // as 0.
        const std::string drawn = texts_in(*w.window.find(id));
        const std::string last = drawn.substr(drawn.rfind('|') + 1);
        return std::all_of(last.begin(), last.end(), ::isdigit) ? last : std::string("0");
    };
    auto counts = [&] { return std::pair{count_of("account-" + account), count_of(folder_row)}; };
    const auto [before, shown] = counts();
    ASSERT_EQ(shown, before) << "both count the same unread inbox mail";
    const int unread = std::stoi(before);
    // The test uses up two unread messages, one by reading and one by trashing.
    ASSERT_GE(unread, 2);
    // Finds the first unread row by asking the store, not the drawing. at() throws when no unread
    // message is left, instead of reading past the end of the list.
    auto open_unread = [&] {
        std::size_t row = 0;
        while (w.harness.store->message_by_id(w.ids().at(row)).value()->isSeen) ++row;
        w.window.click("message-row-" + std::to_string(row));
        w.window.draw();
    };
    open_unread();  // opening marks it read
    EXPECT_EQ(counts(), std::pair(std::to_string(unread - 1), std::to_string(unread - 1)));
    w.app().preferences.mark_read_delay = -1;
    open_unread();
    w.window.click("reader-trash");
    w.window.draw();
    // Two below the start: one for the message opened first, one for the message now in the trash.
    // Account and inbox rows must again agree.
    EXPECT_EQ(counts(), std::pair(std::to_string(unread - 2), std::to_string(unread - 2)));
}

// At the smallest window the open panel of a saved filter scrolls inside the
// room the list leaves it: its last buttons come into view under the wheel,
// and the list below keeps rows to see and click.
TEST(MailboxWindow, AtTheSmallestWindowTheFilterPanelScrollsAndTheListStaysInReach) {
    MailboxWindow w(false, {1080, 640});
    show_demo_filter(w.app().mailbox, w.app(), true);
    w.window.draw();
    w.window.click("filter-panel-toggle");
    ASSERT_TRUE(w.window.find("filter-panel"));
    const QRectF panel = *w.window.bounds("filter-panel");
    EXPECT_LE(panel.bottom(), 640);
    const auto row = w.window.bounds("message-row-0");
    ASSERT_TRUE(row) << "the list is still drawn under the panel";
    EXPECT_LE(row->bottom(), 640);
    // True only when the element lies wholly inside the panel's rectangle, measured once while the
    // panel is open; scrolling moves the content and not the panel.
    auto in_view = [&](const std::string& id) {
        const auto at = w.window.bounds(id);
        return at && panel.contains(*at);
    };
    // Makes sure the button starts out of view, as otherwise the loop below would end at once and
    // say nothing about scrolling.
    EXPECT_FALSE(in_view("filter-delete")) << "the panel's end is below its visible part";
    // At most ten notches of 120 pixels, so a panel that does not scroll fails at the next check
    // instead of hanging the test.
    for (int notch = 0; notch < 10 && !in_view("filter-delete"); ++notch) w.window.scroll("filter-panel", QPointF(0, -120));
    ASSERT_TRUE(in_view("filter-delete"));
    EXPECT_TRUE(in_view("filter-reset"));
    const auto faults = qui::testing::check_layout(w.window.window());
    EXPECT_TRUE(faults.empty()) << qui::testing::describe(faults);
    w.keep_png("mailbox-filter-panel-1080x640");
    w.window.click("message-row-0");
    EXPECT_EQ(w.selected().size(), 1u);
    w.window.click("filter-delete");
    // The button only opens a confirmation sheet; the checks stop at the question and do not
    // confirm it.
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(w.app().sheet->confirm.tag, ConfirmKindTag::DeleteFilter);
}

// In every language the panel's row labels keep to one line of their column,
// and a placeholder longer than its field ends in an ellipsis inside it.
TEST(MailboxWindow, FilterPanelLabelsKeepToOneLineAndLongPlaceholdersEndInAnEllipsis) {
    for (const char* language : {"it", "en", "de", "fr", "es", "pt-BR", "nl", "ja", "zh-Hans"}) {
        SCOPED_TRACE(language);
        MailboxWindow w(false, {1080, 1000}, language);
        show_demo_filter(w.app().mailbox, w.app(), true);
        w.window.draw();
        w.window.click("filter-panel-toggle");
        std::set<QString> names;
        // These Italian texts are the keys given to tr, which turns them into what the panel shows
        // in the window's language.
        for (const char* name : {"Nome", "Da", "A", "Oggetto", "Con le parole", "Senza le parole", "Periodo", "Etichetta",
                                 "Cerca in", "Stato", "Solo"})
            names.insert(QString::fromStdString(tr(name)));
        std::vector<qui::Text*> labels;
        std::function<void(qui::Element&)> collect = [&](qui::Element& element) {
            // Each name is erased once found, so a value further on in the panel with the same
            // words is not taken for a second label. Two names with the same translation would
            // merge in the set and leave the count short of 11.
            if (auto* text = dynamic_cast<qui::Text*>(&element); text && names.erase(text->content())) labels.push_back(text);
            for (auto& child : element.child_elements())
                if (child) collect(*child);
        };
        collect(*w.window.find("filter-panel"));
        for (qui::Text* label : labels) {
            label->painted_area();  // shaped as painted in its box
            ASSERT_TRUE(label->shaped());
            EXPECT_EQ(label->shaped()->row_count(), 1) << label->content().toStdString();
            EXPECT_GE(label->bounds().width(), 92);
            // Equal widths show that the labels share one column, whatever the length of each
            // word.
            EXPECT_EQ(label->bounds().width(), labels[0]->bounds().width()) << "one column for all";
        }
        EXPECT_EQ(labels.size(), 11u) << "name, the five texts, period, label, folder, state and only";
        bool any_cut = false;
        for (const auto& input : w.app().mailbox.filter_inputs) {
            ASSERT_EQ(input->last_layout.size(), 1u);
            const qui::ShapedText& shown = input->last_layout[0].shaped;
            // The width holds for every input, cut or not; the ellipsis is asked for only where
            // the text was in fact truncated.
            EXPECT_LE(shown.size().width(), input->last_bounds->width() + 0.5) << input->placeholder;
            if (shown.truncated()) {
                EXPECT_TRUE(shown.display_text().endsWith(QChar(0x2026))) << input->placeholder;
            }
            any_cut |= shown.truncated();
        }
        // Guards the check above from passing for lack of cases: in these two languages at least
        // one placeholder must have been cut.
        if (std::string_view(language) == "it" || std::string_view(language) == "en") {
            EXPECT_TRUE(any_cut) << "the longest placeholders do not fit at this width";
        }
    }
    // The catalogue is shared by the whole process and the loop ends in Chinese, so later tests
    // that expect Italian need it put back.
    install_catalog(load_catalog("it"));
}

TEST(MailboxWindow, ViewsRenderInLightAndDark) {
    for (bool dark : {false, true}) {
        const std::string theme = dark ? "-dark" : "-light";
        MailboxWindow w(dark);
        w.keep_png("mailbox-inbox" + theme);
        // Changes the selection without an input event, hence the redraw request before the
        // picture.
        select_first_messages(w.app().mailbox, 3);
        w.app().shell.redraw();
        w.keep_png("mailbox-bulk" + theme);
        show_demo_filter(w.app().mailbox, w.app(), false);
        w.keep_png("mailbox-filters" + theme);
        EXPECT_TRUE(w.window.find("filter-panel"));
        // The demo data leaves the junk view empty, so this shows the placeholder drawn instead of
        // rows. The picture is taken first because keep_png also draws the frame in which the
        // placeholder is then looked up.
        w.app().shell.navigate(Section::mailbox(MailboxScope::unified(FolderRole::junk)));
        w.keep_png("mailbox-empty" + theme);
        EXPECT_TRUE(w.window.find("mailbox-empty"));
    }
}

}  // namespace
}  // namespace quillery::test
