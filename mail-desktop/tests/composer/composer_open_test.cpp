// The composer window by element id: each request kind fills it, the window
// cascade, the Tab ring, the link editor, the sender picker, a format toggle, attachments (folders and links skipped), a
// restored state whose file lies outside the outbox, and its pictures.
#include "composer/attachment_list.h"
#include "composer/composer_window.h"
#include "composer/composer_window_parts.h"
#include "composer_shell.h"
#include "qui/testing.h"
#include "theme/theme.h"

#include <QDir>

#include <fstream>

namespace quillery::test {
namespace {

// Opens composers on an in-memory shell and checks the state they start in and how clicks and
// direct calls change it. Apart from the window cascade and the file sizes, which are checked as
// plain functions, each test builds an OpenShell, whose open() creates the composer, attaches it
// to an offscreen window and draws it. Lookups by id read what was drawn, so a test draws again
// before it uses an element that a change brings in. Store writes are read back only after the
// shell has settled.
TEST(ComposerOpen, EachKindFillsTheWindow) {
    struct Case {
        ComposerKind kind;
        bool message;
        const char* title;
        bool body_focused;
        bool quoted_toggle;
    };
    // The Draft case names neither a draft nor a saved state, so it gets the title of an empty
    // message, yet the focus still starts in the body.
    const Case cases[] = {
        {ComposerKind::New, false, "Nuovo messaggio", false, false},
        {ComposerKind::Reply, true, "Re: Preventivo", true, true},
        {ComposerKind::Forward, true, "Fwd: Preventivo", false, true},
        {ComposerKind::Draft, false, "Nuovo messaggio", true, false},
    };
    for (const Case& c : cases) {
        // A new shell for each kind, so that no focus, window or stored draft carries over from
        // the case before.
        OpenShell s;
        ComposerRequest request;
        request.kind = c.kind;
        // "m7" is the message OpenShell stores: its subject gives the "Re:" and "Fwd:" titles, and
        // its sender becomes the recipient of the reply.
        if (c.message) request.message_id = "m7";
        Composer& composer = s.open(request);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(composer_window_title(composer), c.title);
        EXPECT_EQ(composer.body->focus_handle.is_focused(s.window->window()), c.body_focused);
        EXPECT_EQ(s.window->find("composer-quoted-toggle") != nullptr, c.quoted_toggle);
        EXPECT_NE(s.window->find("composer-send"), nullptr);
        if (c.kind == ComposerKind::Reply) {
            EXPECT_EQ(composer.to->recipient_list_text(), "luca@esempio.it");
            s.save("composer-reply-light");
        }
    }
}

TEST(ComposerOpen, MailtoRequestAndFocusOnBody) {
    // Both %20 and + decode to a blank, so "Ciao%20a+te" reads "Ciao a te". The key TO matches in
    // capitals too, and its address is appended after the one in the link's path.
    const ComposerRequest request = parse_mailto("mailto:anna@esempio.it?subject=Ciao%20a+te&body=Uno+due&cc=x@y.it&bcc=z@y.it&TO=b@esempio.it");
    EXPECT_EQ(request.to, "anna@esempio.it, b@esempio.it");
    EXPECT_EQ(request.subject, "Ciao a te");
    EXPECT_EQ(request.body, "Uno due");
    OpenShell s;
    Composer& composer = s.open(request);
    EXPECT_TRUE(composer.body->focus_handle.is_focused(s.window->window()));
    // A link's cc and bcc pairs are not taken: the copy rows stay empty and hidden.
    EXPECT_EQ(composer.cc->recipient_list_text(), "");
    EXPECT_FALSE(composer.show_cc);
    EXPECT_TRUE(s.window->find("composer-show-cc"));
}

TEST(ComposerOpen, WindowsCascadeFromTheDisplayCentreInEightSteps) {
    // The display does not start at 0,0, so its offset has to be counted: the centre is (100 +
    // 800, 50 + 500) = (900, 550), less half the window's size.
    const QRect display(100, 50, 1600, 1000);
    const QPoint centred(100 + 800 - kComposerWindowSize.width() / 2, 50 + 500 - kComposerWindowSize.height() / 2);
    // Each window beyond the first moves 24 pixels right and down: two open give 24, eight give 7
    // * 24 = 168, and nine start again at the centre. None open counts the same as one.
    const struct {
        std::size_t open;
        QPoint expected;
    } cases[] = {{0, centred}, {1, centred}, {2, centred + QPoint(24, 24)}, {8, centred + QPoint(168, 168)}, {9, centred}};
    for (const auto& c : cases) EXPECT_EQ(composer_window_origin(c.open, display), c.expected) << c.open;
    // With no display there is nothing to centre on, so the steps count from 0,0: three open give
    // 2 * 24 = 48.
    EXPECT_EQ(composer_window_origin(3, std::nullopt), QPoint(48, 48));
}

TEST(ComposerOpen, TabCommitsTypedRecipientsThenCirclesTheFieldsShownBothWays) {
    OpenShell s;
    Composer& composer = s.open({});
    qui::Window& w = s.window->window();
    composer.to->input->focus_handle.focus(w);
    composer.to->input->set_input_text("anna@esempio.it");
    // With text still typed in To, this step only turns it into a chip and the focus stays; the
    // next step is the one that moves on.
    focus_next_composer_field(composer, 1, w);
    EXPECT_EQ(composer.to->chips.size(), 1u) << "the typed address became a chip";
    EXPECT_TRUE(composer.to->input->focus_handle.is_focused(w));
    // While Cc and Bcc are hidden the ring has three fields, so three steps from To lead back to
    // To.
    const qui::FocusHandle* plain[] = {&composer.subject->focus_handle, &composer.body->focus_handle,
                                       &composer.to->input->focus_handle};
    for (const qui::FocusHandle* next : plain) {
        focus_next_composer_field(composer, 1, w);
        EXPECT_TRUE(next->is_focused(w));
    }
    // Setting the flag is enough, with no draw in between: the ring is worked out from the
    // composer's state at each step.
    composer.show_cc = true;
    focus_next_composer_field(composer, -1, w);
    EXPECT_TRUE(composer.body->focus_handle.is_focused(w)) << "Shift+Tab from To wraps to the body";
    // Two steps back from the body: first to the subject, then to Bcc, which sits just before it
    // in the ring.
    focus_next_composer_field(composer, -1, w);
    focus_next_composer_field(composer, -1, w);
    EXPECT_TRUE(composer.bcc->input->focus_handle.is_focused(w)) << "Cc and Bcc join the ring once shown";
}

TEST(ComposerOpen, LinkEditorRefusesAnAddressThatIsNotALinkAndRemovesOne) {
    OpenShell s;
    Composer& composer = s.open({});
    qui::Window& w = s.window->window();
    composer.body->set_input_text("il sito");
    // Offsets 3 to 7 cover "sito", the word that is to carry the link.
    composer.body->select_range(3, 7);
    toggle_link_editor(composer, w);
    ASSERT_TRUE(composer.link_editor_open);
    EXPECT_TRUE(composer.link->focus_handle.is_focused(w));
    composer.link->set_input_text("non un link");
    // The flag tells the two uses apart: true puts the typed address on the selection, false takes
    // the link off it.
    apply_link_edit(composer, true, w);
    EXPECT_TRUE(composer.link_editor_open) << "a refused address keeps the editor open";
    ASSERT_TRUE(composer.dialog);
    composer.dialog.reset();
    composer.link->set_input_text("https://esempio.it");
    apply_link_edit(composer, true, w);
    EXPECT_FALSE(composer.link_editor_open);
    EXPECT_TRUE(composer.body->focus_handle.is_focused(w));
    // The word is selected again so that the format is read over "sito" alone, wherever the edit
    // left the selection.
    composer.body->select_range(3, 7);
    EXPECT_EQ(composer.body->selection_format()->link, "https://esempio.it");
    toggle_link_editor(composer, w);
    EXPECT_EQ(composer.link->text(), "https://esempio.it") << "the editor opens on the selection's link";
    apply_link_edit(composer, false, w);
    composer.body->select_range(3, 7);
    EXPECT_FALSE(composer.body->selection_format()->link);
}

TEST(ComposerOpen, SenderPickerChoosesTheAccount) {
    // Two accounts are stored, "a" and "b1"; the composer starts on the first.
    OpenShell s(2);
    Composer& composer = s.open({});
    EXPECT_EQ(composer.account_id, "a");
    s.window->click("composer-sender-trigger");
    // The click only opens the picker; its items can be clicked once they have been drawn.
    s.window->draw();
    s.window->click("composer-sender-item-1");
    EXPECT_EQ(composer.account_id, "b1");
}

TEST(ComposerOpen, BoldToggleFollowsTheSelection) {
    OpenShell s;
    Composer& composer = s.open({});
    composer.body->set_input_text("Ciao");
    composer.body->select_range(0, 4);
    s.window->click("format-bold");
    EXPECT_TRUE(composer.body->selection_format()->bold);
    // The bold mark has to reach the snapshot as well as the editor, since the snapshot is the
    // composer's content as data.
    EXPECT_FALSE(composer.snapshot().body_format.empty());
    EXPECT_TRUE(composer.body->focus_handle.is_focused(s.window->window()));
}

TEST(ComposerOpen, AttachmentsSkipFoldersLinksAndRepeats) {
    OpenShell s;
    Composer& composer = s.open({});
    const auto dir = s.shell.folder.path();
    std::ofstream(dir / "uno.pdf") << "12345";
    std::filesystem::create_directory(dir / "cartella");
    std::filesystem::create_symlink(dir / "uno.pdf", dir / "collegamento.pdf");
    // Of the four paths one is kept: the folder goes, the link goes although it points to a
    // regular file, and the second uno.pdf is a repeat.
    add_attachment_paths(composer, {dir / "uno.pdf", dir / "cartella", dir / "collegamento.pdf", dir / "uno.pdf"});
    ASSERT_EQ(composer.attachments.size(), 1u);
    EXPECT_EQ(composer.attachments[0].name, "uno.pdf");
    EXPECT_EQ(composer.attachments[0].size, 5u);
    s.window->draw();
    EXPECT_NE(s.window->find("composer-attachments"), nullptr);
    composer.sending = true;
    add_attachment_paths(composer, {dir / "altro.txt"});
    // While a send is in flight the remove button leaves the list alone; the same click empties it
    // once the flag is cleared.
    s.window->click("composer-attachment-remove-0");
    EXPECT_EQ(composer.attachments.size(), 1u);
    composer.sending = false;
    s.window->click("composer-attachment-remove-0");
    EXPECT_TRUE(composer.attachments.empty());
}

TEST(ComposerOpen, FileSizes) {
    // Units step by 1000, not 1024, and are chosen before rounding, which is why 999'500 reads
    // "1000 KB" and not "1 MB". KB are whole numbers (1'499 gives 1, 1'500 gives 2); from MB on
    // there is one decimal, dropped when it is zero, with the language's own decimal mark.
    const std::tuple<std::uint64_t, const char*, const char*> cases[] = {
        {999, "it", "999 byte"},       {1'000, "it", "1 KB"},          {1'499, "it", "1 KB"},
        {1'500, "it", "2 KB"},         {999'500, "it", "1000 KB"},     {1'000'000, "it", "1 MB"},
        {2'340'000, "it", "2,3 MB"},   {2'340'000, "ja", "2.3 MB"},    {12'345'678'901, "de", "12,3 GB"},
        {12'345'678'901, "en", "12.3 GB"},
    };
    for (const auto& [bytes, language, text] : cases) EXPECT_EQ(format_file_size(bytes, language), text) << bytes;
}

TEST(ComposerOpen, OpeningAPendingAgentDraftMarksTheRowOpened) {
    OpenShell s;
    AgentDraft proposed;
    proposed.id = "agente-1";
    proposed.accountId = "a";
    proposed.to = "luca@esempio.it";
    proposed.subject = "Proposta";
    proposed.body = "Testo dell'agente";
    proposed.agentName = "claude-code";
    proposed.status = DraftStatus::pending;
    // The row has to be stored before the composer opens, because the request carries only its id.
    ASSERT_TRUE(s.shell.store->upsert_agent_draft(proposed));
    ComposerRequest request;
    request.kind = ComposerKind::Draft;
    request.draft_id = proposed.id;
    Composer& composer = s.open(request);
    EXPECT_EQ(composer.subject->text(), "Proposta");
    ASSERT_TRUE(composer.draft);
    // The composer's own copy of the draft is already marked here; the stored row is checked only
    // after settle().
    EXPECT_EQ(composer.draft->status, DraftStatus::opened);
    s.shell.settle();
    const auto rows = s.shell.store->load_agent_drafts(std::nullopt);
    // Still a single row: opening updates the proposed draft and does not add another.
    ASSERT_TRUE(rows && rows->size() == 1);
    EXPECT_EQ(rows->front().status, DraftStatus::opened);
}

TEST(ComposerOpen, RestoreRefusesFilesOutsideTheOutbox) {
    OpenShell s;
    ComposerState state;
    state.account_id = "a";
    state.to = "luca@esempio.it";
    state.subject = "Ripreso";
    state.show_cc = true;
    // The file really exists, so it is refused for where it lies, even though the message says it
    // was not found.
    const auto outside = s.shell.folder.path() / "segreto.txt";
    std::ofstream(outside) << "x";
    state.attachments = {{outside.string(), "segreto.txt", 1}};
    ComposerRequest request;
    request.kind = ComposerKind::Draft;
    request.state_json = *composer_state_to_json(state);
    // The second argument picks the dark theme for the picture; save() puts the light one back.
    Composer& composer = s.open(request, true);
    EXPECT_EQ(composer.subject->text(), "Ripreso");
    EXPECT_TRUE(composer.show_cc);
    // Only the file is dropped: the subject and the Cc row of the saved state are restored all the
    // same.
    EXPECT_TRUE(composer.attachments.empty());
    ASSERT_TRUE(composer.dialog);
    EXPECT_EQ(std::get<composer_dialog::Message>(*composer.dialog).body, "Allegato non trovato: segreto.txt");
    // Cleared so that the picture shows the restored composer without the message over it.
    composer.dialog.reset();
    s.save("composer-restored-dark");
}

}  // namespace
}  // namespace quillery::test
