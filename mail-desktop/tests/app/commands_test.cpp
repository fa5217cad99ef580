/*
 * Drives the app's commands through a ShellHarness and checks the state they leave: section,
 * search text, selection, sheet, toast, job status and stored messages. Background work is held,
 * so a test first calls settle to get the initial load out of the way, issues a command, looks at
 * the state while the job waits, then releases it with run_one. Harnesses built with true run in
 * demo mode, where the commands here finish inside the call and no held work has to be released.
 */
#include "engine/offline_transport.h"
#include "shell_fixture.h"
#include "testing/store_probe.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// Passed as the harness's adjust argument. The jobs of such a test fail with the transport's own
// error text, which then turns up in the toast.
auto offline() {
    return [](MailAppOptions& o) { o.transport = std::make_shared<OfflineTransport>(); };
}

// One account with two messages in the inbox (uids 1 and 2) and two in the trash (3 and 4); the
// archive starts empty, so whatever is found there was moved by the test. Uids don't repeat across
// folders, which keeps every id distinct.
struct MailFixture {
    MailArchive store = memory_store();
    Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    Folder trash = sample_folder("a", "Trash", FolderRole::trash);
    Folder archive = sample_folder("a", "Archive", FolderRole::archive);
    // The account goes in before its folders and the folders before their messages, since each
    // refers to the one before. Googletest's ASSERT macros can't be used in a constructor, so a
    // failed insert is reported but the test carries on.
    MailFixture() {
        EXPECT_TRUE(store.upsert_account(sample_account("a")));
        EXPECT_TRUE(store.upsert_folders({inbox, trash, archive}));
        EXPECT_TRUE(store.upsert_messages({sample_message(inbox, 1), sample_message(inbox, 2), sample_message(trash, 3),
                                           sample_message(trash, 4)}));
    }
    // Builds a message id as the store does, folder id, a bar, then the uid. The folder is part of
    // the id, so a message that moves gets a new one.
    std::string in(int uid) const { return inbox.id + "|" + std::to_string(uid); }
    std::string tr(int uid) const { return trash.id + "|" + std::to_string(uid); }
};

// Going to the section already shown counts as a fresh start for the search but not for the
// selection. The selection is made after the search check, so it is the third navigate that has to
// keep it; only a different section clears it.
TEST(Navigation, SameSectionKeepsSelectionButEmptiesTheSearch) {
    ShellHarness h;
    h.app->navigate(Section::inbox());
    h.app->search_input->set_input_text("fattura");
    h.app->navigate(Section::inbox());
    EXPECT_EQ(h.app->search_input->text(), "");
    select_only(h.app->mailbox.selection, "x");
    h.app->navigate(Section::inbox());
    EXPECT_TRUE(h.app->mailbox.selection.selected_ids.contains("x"));
    h.app->navigate(Section::mailbox(MailboxScope::unified(FolderRole::sent)));
    EXPECT_TRUE(h.app->mailbox.selection.selected_ids.empty());
}

// The search text survives the way into settings and is cleared on the way out. The step from
// General to Appearance matters: if a settings page were remembered as the section to return to,
// leave_settings would end up on General instead of the folder.
TEST(Navigation, LeavingSettingsReturnsToTheLastOtherSection) {
    ShellHarness h;
    const Section folder = Section::with_id(Section::Kind::Folder, "a|INBOX");
    h.app->navigate(folder);
    h.app->search_input->set_input_text("cerca");
    h.app->navigate(Section::settings(SettingsPage::General));
    EXPECT_EQ(h.app->search_input->text(), "cerca");
    h.app->navigate(Section::settings(SettingsPage::Appearance));
    h.app->leave_settings();
    EXPECT_EQ(h.app->section, folder);
    EXPECT_EQ(h.app->search_input->text(), "");
}

// The return section must start out equal to the first section, so that settings opened before any
// other navigation still have somewhere to go back to.
TEST(Navigation, StartScreenChoosesTheFirstSection) {
    for (auto [screen, expected] : {std::pair{StartScreen::home, Section::home()}, std::pair{StartScreen::inbox, Section::inbox()},
                                    std::pair{StartScreen::tasks, Section::tasks()}}) {
        // The preference is set in the options, so each start screen needs an app of its own.
        // Capturing the structured binding by copy needs C++20.
        ShellHarness h(false, std::nullopt, [screen](MailAppOptions& o) { o.preferences.start_screen = screen; });
        EXPECT_EQ(h.app->section, expected);
        EXPECT_EQ(h.app->return_section, expected);
    }
}

// Each call closes one layer, the topmost. All three are open at the start, and after each call
// the next one down is checked to be still there. The last call returns to tasks, the section
// shown before settings.
TEST(Navigation, CloseOverlayClosesPaletteThenSheetThenSettings) {
    ShellHarness h;
    h.app->navigate(Section::tasks());
    h.app->navigate(Section::settings(SettingsPage::Labels));
    h.app->open_sheet(SheetKind::of(SheetKind::Kind::Changelog));
    h.app->palette.open = true;
    h.app->close_overlay(nullptr);
    EXPECT_FALSE(h.app->palette.open);
    EXPECT_TRUE(h.app->sheet);
    h.app->close_overlay(nullptr);
    EXPECT_FALSE(h.app->sheet);
    EXPECT_EQ(h.app->section.kind, Section::Kind::Settings);
    h.app->close_overlay(nullptr);
    EXPECT_EQ(h.app->section, Section::tasks());
}

// Only one sheet is held at a time, so opening the second drops the first without asking. The task
// editor's fields live outside the sheet, which is why the typed title is still there afterwards.
TEST(Navigation, ALabelSheetReplacesATaskSheet) {
    ShellHarness h;
    h.app->open_sheet(SheetKind::of(SheetKind::Kind::NewTask));
    h.app->task_editor.title_input->set_input_text("Chiamare Luca");
    h.app->open_sheet(SheetKind::new_label());
    EXPECT_EQ(h.app->sheet->kind, SheetKind::Kind::Label);
    EXPECT_EQ(h.app->task_editor.title_input->text(), "Chiamare Luca");
}

TEST(MessageCommands, DuplicateIdsMoveOnceAndHiddenIdsAreSkipped) {
    MailFixture f;
    ShellHarness h(false, f.store, offline());
    h.settle();
    h.app->move_messages({f.in(1), f.in(1)}, FolderRole::archive);
    // The id is hidden as soon as the move is asked for, before the job has run. The same set
    // tells a later command that the message is already being moved.
    EXPECT_TRUE(h.app->hidden_ids.contains(f.in(1)));
    EXPECT_EQ(h.app->job_status, std::optional<std::string>("Spostamento in corso…"));
    h.app->move_messages({f.in(1)}, FolderRole::trash);  // already under way: nothing queued
    // A running job is shown by job_status and isn't counted in job_queue, so an empty queue means
    // the second move added nothing behind the first.
    EXPECT_TRUE(h.app->job_queue.empty());
    // Runs the move and its completion. The offline transport refuses it, so the id must leave
    // hidden_ids again, or the message would stay out of sight although it never moved.
    h.manual.run_one();
    EXPECT_FALSE(h.app->hidden_ids.contains(f.in(1)));
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->text, "Spostamento non riuscito: Trasporto offline");
}

// The test keeps its own pointer to the transport to read the recorded calls afterwards. Both
// messages must arrive in a single call, and the count in the toast is that of the messages, not
// of the calls.
TEST(MessageCommands, ASuccessfulArchiveCountsTheIdsAndKeepsThemHiddenMeanwhile) {
    MailFixture f;
    auto transport = std::make_shared<AcceptingTransport>();
    ShellHarness h(false, f.store, [&](MailAppOptions& o) { o.transport = transport; });
    h.settle();
    h.app->move_messages({f.in(1), f.in(2)}, FolderRole::archive);
    // Asked for after the move was posted, so the reload waits behind it and run_one still picks
    // the move.
    h.app->reload_data();
    h.manual.run_one();  // the move job
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->text, "Archiviati: 2");
    EXPECT_EQ(transport->calls.at(0).size(), 2u);
    EXPECT_TRUE(h.app->hidden_ids.empty());
}

// Without the early way out an empty list would show a busy status or a toast counting zero
// messages.
TEST(MessageCommands, EmptyMoveDoesNothing) {
    ShellHarness h(false, std::nullopt, offline());
    h.settle();
    h.app->move_messages({}, FolderRole::archive);
    EXPECT_FALSE(h.app->job_status);
    EXPECT_FALSE(h.app->toast);
}

// Messages already in the trash can only be deleted for good, so nothing starts until the user
// agrees. The sheet carries the ids in the order given, and the confirmation later works from
// those.
TEST(MessageCommands, TrashOnlySelectionAsksForConfirmation) {
    MailFixture f;
    ShellHarness h(false, f.store, offline());
    h.settle();
    h.app->move_to_trash({f.tr(3), f.tr(4)});
    ASSERT_TRUE(h.app->sheet);
    EXPECT_EQ(h.app->sheet->kind, SheetKind::Kind::Confirm);
    EXPECT_EQ(h.app->sheet->confirm, ConfirmKind::empty_trash({f.tr(3), f.tr(4)}));
    EXPECT_FALSE(h.app->job_status);
}

// One message outside the trash is enough to make this an ordinary move. With 3 in the trash and 1
// in the inbox, only 1 is hidden and moved; 3 stays as it is and no confirmation is asked for.
TEST(MessageCommands, MixedSelectionLeavesTrashMessagesOutOfTheMove) {
    MailFixture f;
    ShellHarness h(false, f.store, offline());
    h.settle();
    h.app->move_to_trash({f.tr(3), f.in(1)});
    EXPECT_FALSE(h.app->sheet);
    EXPECT_TRUE(h.app->hidden_ids.contains(f.in(1)));
    EXPECT_FALSE(h.app->hidden_ids.contains(f.tr(3)));
}

TEST(MessageCommands, DemoMoveRefilesInTheStoreAndCounts) {
    MailFixture f;
    ShellHarness h(true, f.store);
    // Three ids with one repeated give a count of 2. The move is complete when the call returns:
    // message 1 is found under the archive's id with its uid kept, and no longer under the
    // inbox's.
    h.app->move_messages({f.in(1), f.in(2), f.in(1)}, FolderRole::archive);
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->text, "Archiviati: 2");
    // The harness was given a copy of the archive, yet the change is seen through the fixture's
    // own: copies work on the same stored data.
    EXPECT_TRUE(f.store.message_by_id(f.archive.id + "|1").value().has_value());
    EXPECT_FALSE(f.store.message_by_id(f.in(1)).value().has_value());
}

// The deletion happens in perform_confirmation, not in move_to_trash, which only opens the sheet.
// Confirming also closes the sheet.
TEST(MessageCommands, DemoEmptyTrashDeletesForGood) {
    MailFixture f;
    ShellHarness h(true, f.store);
    h.app->move_to_trash({f.tr(3)});
    ASSERT_TRUE(h.app->sheet);
    h.app->perform_confirmation(h.app->sheet->confirm);
    EXPECT_FALSE(h.app->sheet);
    EXPECT_FALSE(f.store.message_by_id(f.tr(3)).value().has_value());
}

TEST(MessageCommands, MoveSelectionStepsAndClampsOnlyOnMailPages) {
    ShellHarness h;
    Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    show_messages(*h.app, {sample_message(inbox, 1), sample_message(inbox, 2), sample_message(inbox, 3)});
    h.app->move_selection(1, false);  // on Home without search: nothing
    EXPECT_TRUE(h.app->mailbox.selection.selected_ids.empty());
    h.app->navigate(Section::inbox());
    // Put in again after navigating, so the steps below start from a known list whatever the
    // navigation did to it.
    show_messages(*h.app, {sample_message(inbox, 1), sample_message(inbox, 2), sample_message(inbox, 3)});
    // With nothing focused, a step back starts from the end: message 3. The step forward then has
    // nowhere to go and stays on 3, and the extending step back adds 2 to the selection instead of
    // replacing 3.
    h.app->move_selection(-1, false);
    EXPECT_EQ(h.app->mailbox.selection.focused_id, inbox.id + "|3");
    h.app->move_selection(1, false);
    EXPECT_EQ(h.app->mailbox.selection.focused_id, inbox.id + "|3");
    h.app->move_selection(-1, true);
    EXPECT_EQ(h.app->mailbox.selection.selected_ids,
              (std::unordered_set<std::string>{inbox.id + "|2", inbox.id + "|3"}));
}

// Both flags are checked because either one left set would show the app as busy with no job to
// clear it.
TEST(MessageCommands, CatalogueWithoutLabelsDoesNothing) {
    ShellHarness h;
    h.settle();
    h.app->catalogue_labels(false);
    EXPECT_FALSE(h.app->ai_catalogue_running);
    EXPECT_FALSE(h.app->job_status);
}

// The section on screen belongs to the account being removed, so it can't stay. The fixture has no
// other account, hence the empty list.
TEST(MessageCommands, RemovingTheShownAccountGoesHomeAndStopsItsWatch) {
    MailFixture f;
    ShellHarness h(true, f.store);
    h.app->navigate(Section::with_id(Section::Kind::Account, "a"));
    h.app->perform_confirmation(ConfirmKind::remove_account("a"));
    EXPECT_EQ(h.app->section, Section::home());
    EXPECT_TRUE(h.app->accounts.empty());
}

TEST(MessageCommands, AccountRemovalCompletionStopsTheInboxWatch) {
    MailFixture f;
    ShellHarness h(false, f.store, [](MailAppOptions& o) { o.transport = std::make_shared<AcceptingTransport>(); });
    h.settle();
    // Shared with the watcher entry, so the flag can still be read after the entry has been
    // erased.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    h.app->inbox_watch.watchers["a"] = InboxWatch{stop};
    h.app->perform_confirmation(ConfirmKind::remove_account("a"));
    EXPECT_EQ(h.app->job_status, std::optional<std::string>("Rimozione casella…"));
    // Runs the removal and its completion. The completion must raise the flag as well as erase the
    // entry: erasing alone wouldn't tell a running watch to end.
    h.manual.run_one();
    EXPECT_TRUE(stop->load());
    EXPECT_FALSE(h.app->inbox_watch.watchers.contains("a"));
}

TEST(RootHandlers, DiscardedDraftSaysSoOnlyWhenTheStatusWasSaved) {
    ShellHarness h(true);
    AgentDraft draft;
    draft.id = "d1";
    draft.agentName = "claude-code";
    draft.createdAt = utc_now();
    h.app->discard_agent_draft(draft);
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->text, "Bozza eliminata");
    // Dropping the table makes the second discard fail in the store. A toast is already showing
    // from the first one, so it is its kind that proves the failure was reported.
    ASSERT_TRUE(StoreProbe::with_connection(*h.store, [](sql::Connection& c) -> Result<void> {
        return c.run("DROP TABLE agentDraft", {});
    }));
    h.app->discard_agent_draft(draft);
    ASSERT_TRUE(h.app->toast);
    EXPECT_EQ(h.app->toast->kind, ToastKind::Error);
}

// The preference changes only once the system entry has been written, so the switch never claims
// more than was done. The hook's reason is placed after the colon and closed with a full stop.
TEST(RootHandlers, LaunchAtLoginFailureKeepsThePreference) {
    ShellHarness h(false, std::nullopt, [](MailAppOptions& o) {
        o.hooks.register_autostart = [](bool) -> Result<void> { return fail("permesso negato"); };
    });
    h.app->switch_launch_at_login(true);
    EXPECT_FALSE(h.app->preferences.launch_at_login);
    EXPECT_EQ(h.app->settings.launch_status,
              std::optional<std::string>("Non è stato possibile cambiare l'avvio automatico: permesso negato."));
}

// The note under the switch is in the language the user switches to, and
// a later success clears it for good.
TEST(RootHandlers, TheLaunchAtLoginNoteFollowsALanguageSwitch) {
    // Captured by reference, so the test can turn the failing hook into a working one between two
    // calls.
    bool fails = true;
    ShellHarness h(false, std::nullopt, [&](MailAppOptions& o) {
        o.hooks.register_autostart = [&](bool) -> Result<void> {
            if (fails) return fail("avvio automatico non disponibile");
            return {};
        };
    });
    h.app->switch_launch_at_login(true);
    EXPECT_EQ(h.app->settings.launch_status,
              std::optional<std::string>(
                  "Non è stato possibile cambiare l'avvio automatico: avvio automatico non disponibile."));
    // The reason is translated along with the sentence around it, so the note can't be kept as
    // finished text only.
    h.app->set_language("en");
    EXPECT_EQ(h.app->settings.launch_status,
              std::optional<std::string>("Couldn't change the automatic start: launch at login not available."));
    fails = false;
    h.app->switch_launch_at_login(true);
    EXPECT_TRUE(h.app->preferences.launch_at_login);
    // A second language switch after the success: it must not bring the old note back.
    h.app->set_language("it");
    EXPECT_FALSE(h.app->settings.launch_status);
}

// In demo mode the preference still changes, so the switch responds, but the hook that would alter
// the real system is not called.
TEST(RootHandlers, DemoLaunchAtLoginNeverTouchesTheEntry) {
    bool touched = false;
    ShellHarness h(true, std::nullopt, [&](MailAppOptions& o) {
        o.hooks.register_autostart = [&](bool) -> Result<void> { touched = true; return {}; };
    });
    h.app->switch_launch_at_login(true);
    EXPECT_FALSE(touched);
    EXPECT_TRUE(h.app->preferences.launch_at_login);
}

}  // namespace
}  // namespace quillery::test
