/*
 * Pins down how the sync arrow moves and when its control shows, first on the state alone and then
 * in a sidebar window. An update_sync_motion call feeds the sync and hover flags with a moment
 * into a SyncMotion and returns a record, from which sync_arrow_turns works out the angle in
 * turns. Calls must follow time order, since an update builds on what earlier ones left in the
 * state. The window tests check the same control through clock steps, hovers, clicks and draws.
 */
#include "sidebar/sync_status.h"

#include "sidebar_fixture.h"

#include "qui/app.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Second 0 of a test lies 1000 s past a default-constructed SyncMoment, so the two can't be
// confused.
SyncMoment at(std::chrono::duration<double> offset) {
    return SyncMoment{} + std::chrono::duration_cast<SyncMoment::duration>(offset + 1000s);
}

TEST(SyncMotion, ASyncSettlesToTheNextWholeTurnWithinTheCap) {
    struct Case {
        double ended_after, from, to, duration;
    };
    // By these rows a steady turn takes 0.9 s, and settling takes 1.62 s per remaining turn.
    // Ending at 0.45 s leaves 0.625 turn, so 1.0125 s. At 1.62 s just 0.2 turn is left, so the
    // target moves on to 2.0, and 1.2 × 1.62 = 1.944 s is cut to 1.1 s.
    const std::vector<Case> cases{{0.45, 0.375, 1.0, 1.0125}, {1.44, 0.6, 1.0, 0.648}, {1.62, 0.8, 2.0, 1.1}};
    for (const Case& c : cases) {
        SyncMotion state;
        update_sync_motion(state, true, false, at(0s));
        const SyncMotionRecord settled = update_sync_motion(state, false, false, at(std::chrono::duration<double>(c.ended_after)));
        EXPECT_NEAR(settled.settle_from, c.from, 1e-4) << c.ended_after;
        EXPECT_FLOAT_EQ(settled.settle_to, static_cast<float>(c.to)) << c.ended_after;
        EXPECT_NEAR(settled.settle_duration.count(), c.duration, 1e-4) << c.ended_after;
        EXPECT_FALSE(settled.spin_started);
    }
}

TEST(SyncMotion, TheControlStaysWhileSpinningAndSettlingThenFollowsTheHover) {
    SyncMotion state;
    EXPECT_TRUE(update_sync_motion(state, true, false, at(0s)).visible);  // forced visible, not hovered
    EXPECT_TRUE(update_sync_motion(state, false, false, at(0.45s)).visible);
    EXPECT_TRUE(update_sync_motion(state, false, false, at(1.4s)).visible);  // settle ends at 1.4625 s
    const SyncMotionRecord after = update_sync_motion(state, false, false, at(1.5s));
    EXPECT_FALSE(after.visible);
    EXPECT_EQ(after.hidden_at, at(1.5s));
    // A new sync during a settle starts a fresh spin from angle 0.
    update_sync_motion(state, true, false, at(2s));
    update_sync_motion(state, false, false, at(2.45s));
    // At 2.5 s the settle begun at 2.45 s is still under way; the restart has to drop it, or the
    // arrow would go on from the old angle.
    const SyncMotionRecord restarted = update_sync_motion(state, true, false, at(2.5s));
    EXPECT_FALSE(restarted.settle_started);
    EXPECT_FLOAT_EQ(sync_arrow_turns(restarted, at(2.5s), true), 0.0f);
}

TEST(SyncMotion, TheArrowEasesThroughItsFirstTurnAndSettlesOnTheTarget) {
    SyncMotion state;
    const SyncMotionRecord spinning = update_sync_motion(state, true, true, at(0s));
    EXPECT_NEAR(sync_arrow_turns(spinning, at(0.45s), true), 0.375f, 1e-4);
    EXPECT_NEAR(sync_arrow_turns(spinning, at(1.35s), true), 0.5f, 1e-4);  // linear after the first turn
    const SyncMotionRecord settling = update_sync_motion(state, false, true, at(0.45s));
    EXPECT_NEAR(sync_arrow_turns(settling, at(0.45s), true), 0.375f, 1e-4);
    EXPECT_NEAR(sync_arrow_turns(settling, at(1.4624s), true), 1.0f, 1e-3);
    // With motion on, a control shown without a sync turns a quarter back into place.
    SyncMotion shown;
    const SyncMotionRecord hovered = update_sync_motion(shown, false, true, at(0s));
    EXPECT_NEAR(sync_arrow_turns(hovered, at(0s), false), -0.25f, 1e-4);
    // With the flag true the same moment gives 0 instead of -0.25, so it suppresses this quarter
    // turn, though the spin and settle above still move with it.
    EXPECT_FLOAT_EQ(sync_arrow_turns(hovered, at(0s), true), 0.0f);
    EXPECT_FLOAT_EQ(sync_arrow_turns(hovered, at(0.3s), false), 0.0f);
}

TEST(SyncStatusWindow, ARunningSyncSpinsOnTheFrameClockEvenWithMotionOffAndTheCountReturnsAfterTheSettle) {
    SidebarWindow w;
    EXPECT_FALSE(w.window.find("sync"));
    EXPECT_EQ(w.text_of("nav-inbox"), "In arrivo|999+");
    w.window.advance_clock(0ms);  // manual time from here on
    w.app().sync_running = true;
    w.app().shell.redraw();
    w.window.draw();
    ASSERT_TRUE(w.window.find("sync"));
    w.window.advance_clock(450ms);
    w.app().sync_running = false;
    w.app().shell.redraw();
    w.window.draw();
    EXPECT_TRUE(w.window.find("sync"));  // settling
    // The settle begun at 450 ms lasts 1012.5 ms, so 1100 ms passes its end and the next draw can
    // take the control away.
    w.window.advance_clock(1100ms);
    w.window.draw();
    EXPECT_FALSE(w.window.find("sync"));
    EXPECT_EQ(w.text_of("nav-inbox"), "In arrivo|999+");
}

TEST(SyncStatusWindow, HoveringTheInboxShowsTheControlOnlyWithAccountsAndItsClickSyncsAndNavigates) {
    SidebarWindow w;
    w.window.hover("nav-inbox");
    w.window.draw();
    ASSERT_TRUE(w.window.find("sync"));
    // Leaving the inbox first gives the section check below its meaning: the click has to bring it
    // back.
    w.app().shell.navigate(Section::home());
    w.window.draw();
    w.window.click("sync");
    EXPECT_EQ(w.app().section, Section::inbox());  // the click reaches the row as well
    EXPECT_TRUE(w.app().last_sync);               // the demo's sync
    w.app().accounts.clear();
    w.app().shell.redraw();
    w.window.hover("nav-inbox");
    w.window.draw();
    EXPECT_FALSE(w.window.find("sync"));
}

}  // namespace
}  // namespace quillery::test
