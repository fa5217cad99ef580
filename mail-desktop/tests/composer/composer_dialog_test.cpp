// The composer's dialogs by element id: texts, buttons in order and what they
// call, the send-later picker with its day chips and hour and minute lists,
// and the send-later menu; pictures of both appearances.
#include "composer/composer_dialog_view.h"
#include "i18n/local_clock.h"
#include "composer/send_later_menu.h"
#include "composer_window.h"
#include "local_zone.h"
#include "qui/accessible_traits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillery::test {
namespace {

using namespace composer_dialog;
using namespace std::chrono;

// Takes UTC, so times in Rome are written one hour earlier until the clocks change on 30 March
// 2025.
UtcTime at_utc(int y, unsigned m, unsigned d, int h, int min) {
    return UtcTime(date::sys_days(date::year(y) / date::month(m) / date::day(d)) + hours(h) + minutes(min));
}

// The element ids of the buttons under the card, left to right.
std::vector<std::string> button_ids(qui::testing::TestWindow& window) {
    std::vector<std::string> ids;
    // The order here does not matter; a dialog has some of these, and the ones missing are
    // skipped.
    for (const char* id : {"composer-dialog-attach", "composer-dialog-discard", "composer-dialog-cancel",
                           "composer-dialog-save", "composer-dialog-send", "composer-dialog-schedule", "composer-dialog-ok"})
        if (window.find(id)) ids.push_back(id);
    // Sorted by the left edge on screen, so the result shows the real layout and not the order of
    // the list above. The bounds exist because find has just succeeded for these ids.
    std::ranges::sort(ids, [&](const std::string& a, const std::string& b) {
        return window.bounds(a)->left() < window.bounds(b)->left();
    });
    return ids;
}

// A window showing one dialog, together with the state the dialog reads and changes. The handlers
// write to the members here and the next draw reads them again, so clicks on the picker show up as
// they would in the composer. The closures hold this, so an instance must stay where it was built.
class DialogWindow {
public:
    DialogWindow(std::optional<ComposerDialog> initial, bool dark = false, bool opened_draft = false)
        : dialog(std::move(initial)) {
        context.has_opened_draft = opened_draft;
        context.now = now;
        // Day, hour and minute without padding, so the 7th at 08:00 reads "7/8:0" and tests do not
        // depend on the program's date texts.
        context.format_send_time = [](UtcTime t) {
            const LocalDateTime l = to_local(t);
            return std::to_string(static_cast<unsigned>(l.day.day())) + "/" + std::to_string(l.hour) + ":" +
                   std::to_string(l.minute);
        };
        const auto record = [this](const char* name) {
            return [this, name](const qui::ClickEvent&, qui::Window&) { calls.push_back(name); };
        };
        // Filled by position: close, send, attach, save, discard, schedule, then the day, hour and
        // minute setters. Several members share a type, so a swap would compile and call the wrong
        // one.
        actions = {record("close"), record("send"), record("attach"), record("save"), record("discard"),
                   [this](UtcTime at, qui::Window&) { scheduled = at; },
                   [this](unsigned v) { set_send_later_day(dialog, v); },
                   [this](unsigned v) { set_send_later_hour(dialog, v); },
                   [this](unsigned v) { set_send_later_minute(dialog, v); }};
        window = std::make_unique<PartWindow>(
            [this](qui::Window& w) {
                // Dereferenced at each render, so dialog must hold a value for as long as the
                // window is drawn. The close handler just records its name and does not empty it.
                return qui::into_element(qui::div().absolute().inset_0().child(render_composer_dialog(*dialog, context, actions, w)));
            },
            dark, QSize{640, 520});
    }

    // Declared first, so the zone is set before the window formats a local time and is restored
    // after the window is gone.
    LocalZone zone{"Europe/Rome"};
    // Thursday 6 March 2025, 20:00 in Rome.
    UtcTime now = at_utc(2025, 3, 6, 19, 0);
    std::optional<ComposerDialog> dialog;
    ComposerDialogContext context;
    ComposerDialogActions actions;
    std::vector<std::string> calls;
    // Stays empty until a schedule goes through, which is how tests tell a refused click from an
    // accepted one.
    std::optional<UtcTime> scheduled;
    // Declared last and so destroyed first, while the members its render closure reads still
    // exist.
    std::unique_ptr<PartWindow> window;

    qui::testing::TestWindow& operator*() { return **window; }
    qui::testing::TestWindow* operator->() { return &**window; }
};

TEST(ComposerDialogView, EachDialogHasItsTextsAndButtons) {
    struct Case {
        ComposerDialog dialog;
        bool opened_draft;
        const char* title;
        const char* body;
        std::vector<std::string> buttons;
    };
    // The draft prompt comes twice because its body depends on whether a saved draft was opened:
    // the whole message would be lost, or just the changes. An untouched picker means tomorrow at
    // 08:00, and with the clock on 6 March that gives "7/8:0".
    const Case cases[] = {
        {MissingAttachment{}, false, "Manca l'allegato?", "Nel testo parli di un allegato, ma non hai aggiunto nessun file.",
         {"composer-dialog-attach", "composer-dialog-cancel", "composer-dialog-send"}},
        {NoSubject{}, false, "Inviare senza oggetto?", "Il messaggio non ha un oggetto.",
         {"composer-dialog-cancel", "composer-dialog-send"}},
        {DemoSend{}, false, "Invio non disponibile nella demo",
         "Demo offline: l'invio è disattivato. La bozza resta salvata nell'archivio locale.", {"composer-dialog-ok"}},
        {SaveDraftPrompt{}, false, "Vuoi salvare la bozza?", "Se non la salvi, il messaggio andrà perso.",
         {"composer-dialog-discard", "composer-dialog-cancel", "composer-dialog-save"}},
        {SaveDraftPrompt{}, true, "Vuoi salvare la bozza?", "Se non salvi, le modifiche andranno perse.",
         {"composer-dialog-discard", "composer-dialog-cancel", "composer-dialog-save"}},
        {Message{"Invio non riuscito", "Indirizzi non validi: x"}, false, "Invio non riuscito", "Indirizzi non validi: x",
         {"composer-dialog-ok"}},
        {SendLater{}, false, "Invia più tardi", "Partirà 7/8:0.", {"composer-dialog-cancel", "composer-dialog-schedule"}},
    };
    for (const Case& c : cases) {
        DialogWindow w(c.dialog, false, c.opened_draft);
        EXPECT_EQ(composer_dialog_title(c.dialog), c.title);
        EXPECT_EQ(composer_dialog_body(c.dialog, w.context), c.body);
        EXPECT_EQ(button_ids(*w), c.buttons) << c.title;
        EXPECT_TRUE(w->find("composer-dialog-backdrop"));
        // The window is 640 wide, so the card has to limit its own width and not fill the space.
        EXPECT_LE(w->bounds("composer-dialog")->width(), 460);
    }
}

TEST(ComposerDialogView, ButtonsCallTheirHandlers) {
    DialogWindow w(MissingAttachment{});
    for (const char* id : {"composer-dialog-attach", "composer-dialog-cancel", "composer-dialog-send"}) w->click(id);
    // Cancel has no handler of its own; it calls close.
    EXPECT_EQ(w.calls, (std::vector<std::string>{"attach", "close", "send"}));
    DialogWindow prompt(SaveDraftPrompt{});
    prompt->click("composer-dialog-save");
    prompt->click("composer-dialog-discard");
    EXPECT_EQ(prompt.calls, (std::vector<std::string>{"save", "discard"}));
}

TEST(ComposerDialogView, PickerOpensOnTomorrowAtEightAndSchedulesItsChoice) {
    DialogWindow w(SendLater{});
    // Chips 0 to 13 make two weeks, with 0 for today.
    for (unsigned day = 0; day < 14; ++day) EXPECT_TRUE(w->find("schedule-day-" + std::to_string(day))) << day;
    EXPECT_FALSE(w->find("schedule-day-14"));
    // The accent background marks the chosen day, the subtle one a day that is not chosen.
    EXPECT_EQ(w->find("schedule-day-1")->style().background, std::optional(current_theme().accent));
    EXPECT_EQ(w->find("schedule-day-0")->style().background, std::optional(current_theme().surface_subtle));

    w->click("schedule-day-3");
    w->click("schedule-hour-trigger");
    // The options exist once the opened list has been drawn, so they cannot be found or clicked
    // before this.
    w->draw();
    EXPECT_TRUE(w->find("schedule-hour-option-23"));
    w->click("schedule-hour-option-9");
    w->click("schedule-minute-trigger");
    w->draw();
    // The list does not offer all sixty minutes: 10 is missing, 45 is there.
    EXPECT_FALSE(w->find("schedule-minute-option-10"));
    w->click("schedule-minute-option-45");
    w->draw();
    EXPECT_EQ(w.dialog, ComposerDialog(SendLater{3, 9, 45}));
    EXPECT_EQ(composer_dialog_body(*w.dialog, w.context), "Partirà 9/9:45.");
    w->click("composer-dialog-schedule");
    // Three days after 6 March is the 9th, and 09:45 in Rome is 08:45 UTC, since summer time has
    // not begun.
    EXPECT_EQ(w.scheduled, at_utc(2025, 3, 9, 8, 45));
}

TEST(ComposerDialogView, TheDayChipsTellWhichDayIsTaken) {
    DialogWindow w(SendLater{});
    const auto taken = [&] {
        std::vector<unsigned> days;
        for (unsigned day = 0; day < 14; ++day) {
            const qui::Element& chip = *w->find("schedule-day-" + std::to_string(day));
            // The role tells assistive software that the chips are one choice among many, and the
            // checked state must then be set on a single chip.
            EXPECT_EQ(qui::accessible_qt_role(chip), QAccessible::RadioButton) << day;
            if (qui::accessible_state_of(chip, w->window()).checked) days.push_back(day);
        }
        return days;
    };
    EXPECT_EQ(taken(), std::vector<unsigned>{1});
    w->click("schedule-day-3");
    EXPECT_EQ(taken(), std::vector<unsigned>{3});
}

TEST(ComposerDialogView, TheHourPickerOpensOnTheChosenHour) {
    DialogWindow w(SendLater{1, 18, 0});
    w->click("schedule-hour-trigger");
    w->draw();
    // The list is longer than its panel shows, so containing the option means that it was scrolled
    // into view on opening.
    const QRectF panel = w->find("dropdown-panel")->geometry().clip;
    EXPECT_TRUE(panel.contains(w->find("schedule-hour-option-18")->geometry().clip));
    // One step up from 18 gives 17, so the keyboard starts on the chosen hour and not at the top
    // of the list.
    w->press("up");
    w->press("enter");
    EXPECT_EQ(w.dialog, ComposerDialog(SendLater{1, 17, 0}));
}

TEST(ComposerDialogView, ReturnPressesTheDefaultButtonWhenThereIsOne) {
    const struct {
        ComposerDialog dialog;
        std::vector<std::string> calls;
        bool scheduled;
    } cases[] = {
        {DemoSend{}, {"close"}, false},
        {Message{"Invio non riuscito", "Indirizzi non validi: x"}, {"close"}, false},
        {SaveDraftPrompt{}, {"save"}, false},
        {SendLater{}, {}, true},
        // A warning before a send is not answered by a Return meant for the text.
        {MissingAttachment{}, {}, false},
        {NoSubject{}, {}, false},
    };
    // A fresh window for each dialog and no click before the key, so no button has the focus and
    // Return goes to the default button, if there is one.
    for (const auto& c : cases) {
        DialogWindow w(c.dialog);
        SCOPED_TRACE(composer_dialog_title(c.dialog));
        w->press("enter");
        EXPECT_EQ(w.calls, c.calls);
        EXPECT_EQ(w.scheduled.has_value(), c.scheduled);
    }
    // A focused button takes the Return itself.
    DialogWindow prompt(SaveDraftPrompt{});
    // The first Tab lands on the leftmost button, discard. Return must then press that one and not
    // the default, which is save.
    prompt->press("tab");
    prompt->press("enter");
    EXPECT_EQ(prompt.calls, std::vector<std::string>{"discard"});
}

TEST(ComposerDialogView, PastOrMissingTimesCannotBeScheduled) {
    // Today at 19:45 is before 20:00; 02:30 on 30 March does not exist in Rome.
    for (const SendLater picker : {SendLater{0, 19, 45}, SendLater{24, 2, 30}}) {
        DialogWindow w(picker);
        EXPECT_EQ(composer_dialog_body(*w.dialog, w.context), "Scegli un orario futuro.");
        // The button is still there to be clicked, but without a valid time the handler must not
        // be called.
        w->click("composer-dialog-schedule");
        EXPECT_EQ(w.scheduled, std::nullopt);
    }
}

TEST(ComposerDialogView, TheBackdropKeepsPressesFromWhatLiesUnder) {
    bool reached = false;
    PartWindow w([&](qui::Window& window) {
        static const ComposerDialogActions none{};
        return qui::into_element(
            qui::div()
                .absolute()
                .inset_0()
                .on_mouse_down(qui::MouseButton::Left, [&](const qui::MouseDownEvent&, qui::Window&) { reached = true; })
                .child(render_composer_dialog(DemoSend{}, {}, none, window)));
    });
    w->click_at({30, 30});
    EXPECT_FALSE(reached);
    EXPECT_TRUE(w->find("composer-dialog"));
}

TEST(ComposerDialogView, SettersChangeOnlyThePicker) {
    std::optional<ComposerDialog> dialog = NoSubject{};
    // With another dialog open the setter changes nothing, and with none open it must not create a
    // picker.
    set_send_later_day(dialog, 4);
    EXPECT_EQ(dialog, ComposerDialog(NoSubject{}));
    dialog.reset();
    set_send_later_hour(dialog, 4);
    EXPECT_FALSE(dialog);
}

TEST(SendLaterMenu, OffersThePresetsOfTheMomentAndTheCustomEntry) {
    LocalZone zone("Europe/Rome");
    // 20:00 in Rome. The presets depend on this moment, so a fixed time keeps their number and
    // their values the same on each run.
    const UtcTime thursday_evening = at_utc(2025, 3, 6, 19, 0);
    std::optional<UtcTime> chosen;
    bool custom = false;
    PartWindow w([&](qui::Window& window) {
        Dropdown menu;
        menu.id = "composer-later";
        menu.menu_width = 260;
        menu.align_right = true;
        menu.trigger = [](bool) { return send_later_trigger("Più tardi", "Invia più tardi"); };
        menu.menu = [&](const DropdownStateHandle& state, qui::Window& win) {
            return send_later_menu(thursday_evening, state, win,
                                   {[&](UtcTime at, qui::Window&) { chosen = at; }, [&](qui::Window&) { custom = true; }});
        };
        // Puts the trigger at the right end of the row, so the 260-wide menu has to extend to the
        // left from it.
        return qui::into_element(qui::div().w_full().self_start().flex().flex_row().items_start().justify_end().child(menu.render(window)));
    });
    w->click("composer-later-trigger");
    w->draw();
    ASSERT_TRUE(w->find("composer-later-option-1"));
    // The menu hangs under the trigger, its right edge on the trigger's.
    const auto trigger = w->bounds("composer-later-trigger");
    const auto panel = w->bounds("dropdown-panel");
    ASSERT_TRUE(trigger && panel);
    EXPECT_GT(panel->top(), trigger->bottom());
    EXPECT_NEAR(panel->right(), trigger->right(), 1);
    // Options 0 and 1 exist and 2 does not, so there are two presets at this hour, besides the
    // custom entry.
    EXPECT_FALSE(w->find("composer-later-option-2"));
    EXPECT_TRUE(w->find("composer-later-custom"));
    w.save("send_later_menu_light");
    w->click("composer-later-option-1");
    // Friday 7 March at 08:00 in Rome, which is 07:00 UTC.
    EXPECT_EQ(chosen, at_utc(2025, 3, 7, 7, 0));
    // Choosing a preset closed the menu, so it is opened again for the custom entry.
    w->click("composer-later-trigger");
    w->draw();
    w->click("composer-later-custom");
    EXPECT_TRUE(custom);
}

// The parameter is true for the dark appearance.
class DialogPictures : public ::testing::TestWithParam<bool> {};

TEST_P(DialogPictures, MissingAttachmentAndPicker) {
    const char* appearance = GetParam() ? "dark" : "light";
    DialogWindow attachment(MissingAttachment{}, GetParam());
    attachment.window->save(QString("composer_dialog_attachment_") + appearance);
    DialogWindow prompt(SaveDraftPrompt{}, GetParam());
    prompt.window->save(QString("composer_dialog_save_prompt_") + appearance);
    DialogWindow picker(SendLater{}, GetParam());
    const auto card = picker->bounds("composer-dialog");
    ASSERT_TRUE(card);
    // The last day chip, the minute button and the schedule button lie near the card's edges; if
    // the picker outgrew the card, one of them would stick out.
    for (const char* id : {"schedule-day-13", "schedule-minute-button", "composer-dialog-schedule"})
        EXPECT_TRUE(card->contains(*picker->bounds(id))) << id;
    picker.window->save(QString("composer_dialog_send_later_") + appearance);
}

// Bool() runs the test twice, with false and with true, so the pictures are saved in both
// appearances under different names.
INSTANTIATE_TEST_SUITE_P(Appearance, DialogPictures, ::testing::Bool());

}  // namespace
}  // namespace quillery::test
