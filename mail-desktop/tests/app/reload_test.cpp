/*
 * Drives the app's data reload step by step: a load waits in the manual executor's queue until the
 * test runs it, and its result is then applied to the app at once. The tests cover requests that
 * arrive during a load, settings that cannot be parsed, a failed load, and a sync that has to wait
 * for the first load.
 */
#include "shell_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

TEST(Reload, RequestsDuringALoadLeadToExactlyOneMoreAndOnlyTheNewestApplies) {
    ShellHarness h;
    // Building the app has already started the first load, so one job waits before the test asks
    // for anything.
    ASSERT_TRUE(h.app->reload_running);
    ASSERT_EQ(h.manual.pending_work(), 1u);
    ASSERT_TRUE(h.store->upsert_account(sample_account("a")));
    h.app->reload_data();
    h.app->reload_data();
    h.app->reload_data();
    // The three requests queue nothing of their own while the load runs; together they lead to one
    // further load.
    EXPECT_EQ(h.manual.pending_work(), 1u);
    h.manual.run_one();  // the first load ends: dropped, one more starts
    EXPECT_EQ(h.app->data_revision, 0u);
    EXPECT_TRUE(h.app->reload_running);
    EXPECT_EQ(h.manual.pending_work(), 1u);
    h.manual.run_one();
    EXPECT_FALSE(h.app->reload_running);
    EXPECT_EQ(h.manual.pending_work(), 0u);
    EXPECT_EQ(h.app->data_revision, 1u);
    EXPECT_EQ(h.app->accounts.size(), 1u);
}

TEST(Reload, DemoModeLoadsAtOnce) {
    MailArchive store = memory_store();
    ASSERT_TRUE(store.upsert_account(sample_account("a")));
    ShellHarness h(true, store);
    EXPECT_EQ(h.manual.pending_work(), 0u);
    EXPECT_EQ(h.app->data_revision, 1u);
    EXPECT_EQ(h.app->accounts.size(), 1u);
}

TEST(Reload, UnreadableSettingIsReportedOnceAndTheRestLoads) {
    MailArchive store = memory_store();
    ASSERT_TRUE(store.upsert_account(sample_account("a")));
    ASSERT_TRUE(store.set_setting("mail.savedFilters", std::string("nope")));
    ShellHarness h(false, store);
    h.settle();
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->kind, ToastKind::Error);
    EXPECT_NE(h.app->toast->text.find("mail.savedFilters"), std::string::npos);
    EXPECT_EQ(h.app->accounts.size(), 1u);
    EXPECT_TRUE(h.app->saved_filters_unreadable);
    // The counter tells a second toast from the first, which an equal text could not.
    const auto first_toast = h.app->toast_counter;
    h.app->reload_data();
    h.settle();
    EXPECT_EQ(h.app->toast_counter, first_toast);
    // Nothing saves over the stored text while it cannot be read.
    h.app->add_new_saved_filter();
    EXPECT_EQ(h.store->get_setting("mail.savedFilters").value(), std::optional<std::string>("nope"));
}

TEST(Reload, AFailedLoadKeepsTheOldSnapshotAndShowsOneToast) {
    ShellHarness h;
    ASSERT_TRUE(h.store->upsert_account(sample_account("a")));
    h.settle();
    ASSERT_EQ(h.app->accounts.size(), 1u);
    const auto revision = h.app->data_revision;
    // The failure is handed straight to the step that applies a load, so the store itself need not
    // break.
    h.app->apply_data_snapshot(fail("disco pieno"));
    EXPECT_EQ(h.app->data_revision, revision);
    EXPECT_EQ(h.app->accounts.size(), 1u);
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->text, "Errore durante la lettura dei dati: disco pieno");
}

TEST(Reload, ASyncAskedForDuringTheFirstLoadStartsAfterItIsApplied) {
    ShellHarness h;
    h.app->start_background_work();
    // The first load is still queued, so the sync is only noted as pending; applying that load
    // starts it.
    EXPECT_TRUE(h.app->sync_pending);
    EXPECT_FALSE(h.app->sync_running);
    ASSERT_TRUE(h.store->upsert_account(sample_account("a")));
    h.manual.run_one();
    EXPECT_FALSE(h.app->sync_pending);
    EXPECT_TRUE(h.app->sync_running);
}

}  // namespace
}  // namespace quillery::test
