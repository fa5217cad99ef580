// The reading pane in the main window, found by element id: the toolbar and
// its rules, the remote-image banner, the attachment chips and the summary
// panel, with pictures of short and long, HTML and plain mail, light and
// dark, and mail written to stall a renderer.
#include "app/key_bindings.h"
#include "app/mail_app_options.h"
#include "engine/offline_transport.h"
#include "heavy_mail.h"
#include "i18n/translator.h"
#include "mail_html/parse_mail_html.h"
#include "mailbox/mailbox_state.h"
#include "qui/app.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "reader/summary.h"
#include "view_harness.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Holds one image from the web, which calls for the banner, and one cid image that refers to a
// part of the mail itself.
constexpr const char* kNewsletter =
    "<html><body><h1>Novità d'autunno</h1><p>Ciao Giulia, ecco le proposte della settimana.</p>"
    "<img src=\"https://img.esempio.it/banner.png\" width=\"480\" height=\"160\" alt=\"Banner\">"
    "<p><img src=\"cid:logo@esempio\" width=\"40\" height=\"40\"> <a href=\"https://esempio.it/offerte\">Vedi le offerte</a></p>"
    "</body></html>";

// The date is counted back from now, so a smaller age means a newer message; the tests rely on
// newest first for their row numbers. One recipient has a name and the others do not, which covers
// both forms in the card.
MailMessage stored(const Folder& folder, std::int64_t uid, std::string subject, std::chrono::minutes age) {
    MailMessage m = sample_message(folder, uid, std::move(subject));
    m.date = utc_now() - age;
    m.fromName = "Giulia Bianchi";
    m.fromAddress = "giulia@studio-bianchi.it";
    m.toList = {{std::string("Marco"), "marco@esempio.it"}, {std::nullopt, "anna@esempio.it"}};
    m.ccList = {{std::nullopt, "a@esempio.it"}};
    m.snippet = "Anteprima";
    return m;
}

// Mixes CRLF and LF line ends, a link followed directly by a full stop, enough lines to scroll,
// and a quoted reply with a link of its own.
std::string long_text() {
    std::string text = "Buongiorno,\r\nti scrivo per il preventivo: https://esempio.it/preventivo/42.\r\n\r\n";
    for (int i = 0; i < 60; ++i) text += "Riga " + std::to_string(i) + " del messaggio lungo, con parecchio testo da leggere.\n";
    return text + "\n> Il giorno lunedì Marco ha scritto:\n> vedi https://esempio.it/vecchio e rispondi\n";
}

// Fills the store before any window exists. Row 0 is the flagged HTML newsletter with two
// attachments, row 1 the long plain mail, and row 2 has a blank subject and no saved body. The
// checks are EXPECT because the fatal ASSERT macros cannot be used in a function that returns a
// value.
MailArchive reader_store() {
    MailArchive store = memory_store();
    EXPECT_TRUE(store.upsert_account(sample_account("a")));
    const Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    EXPECT_TRUE(store.upsert_folder(inbox));
    std::vector<MailMessage> messages{stored(inbox, 3, "Newsletter d'autunno", 5min),
                                      stored(inbox, 2, "Preventivo", 60min), stored(inbox, 1, "   ", 120min)};
    messages[0].isFlagged = true;
    EXPECT_TRUE(store.upsert_messages(messages));
    EXPECT_TRUE(store.save_message_body(messages[0].id, std::string("Novità"), std::string(kNewsletter),
                                        {{"2", "fattura-ottobre.pdf", "application/pdf", 1'260'000},
                                         {"3", "setup.exe", "application/octet-stream", std::nullopt}}));
    EXPECT_TRUE(store.save_message_body(messages[1].id, long_text(), std::nullopt, {}));
    return store;
}

// One app with its window on the sample store. The harness is declared before the window because
// the window is built from the app's root view, and members are initialised in order of
// declaration and destroyed in reverse.
struct ReaderWindow {
    explicit ReaderWindow(bool dark = false, bool demo = true,
                          std::function<void(MailAppOptions&)> adjust = nullptr)
        : harness(demo, reader_store(), [dark, adjust](MailAppOptions& o) {
              o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
              // Runs after the appearance is set, so a test's own options have the last word.
              if (adjust) adjust(o);
          }),
          window(harness.app->root, {1280, 820}) {
        install_app_menus(qui::App::get().keymap());
        harness.settle();
        app().shell.navigate(Section::inbox());
        settle();
    }
    AppParts& app() { return *harness.app; }
    // Work that finishes can call for a new drawing, and a drawing can start more work, so the two
    // alternate. The number of rounds is fixed; a longer chain of such steps would need more.
    void settle() {
        for (int round = 0; round < 4; ++round) {
            harness.settle();
            window.draw();
        }
    }
    // Returns a reference into the list's own ids and throws for a row that does not exist. Tests
    // that change the list or redraw keep a copy of the id instead.
    const std::string& id(std::size_t row) { return app().mailbox.list_model->ids.at(row); }
    // Selects through a real click on the row, so the list's selection and the reader are
    // exercised together. It also waits for the body, so it cannot be used to see the loading
    // state.
    void open(std::size_t row) {
        window.click("message-row-" + std::to_string(row));
        settle();
    }
    // Writes the picture to the artefacts folder under the working directory. It is kept for
    // people to look at; nothing compares it.
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    ViewHarness harness;
    qui::testing::TestWindow window;
};

TEST(ReaderWindow, SelectingAMessageShowsItsToolbarCardAndBody) {
    ReaderWindow w;
    ASSERT_EQ(w.app().mailbox.list_model->ids.size(), 3u);
    w.open(1);
    for (const char* id : {"reading-pane", "reader-reply", "reader-reply-all", "reader-forward", "reader-todo",
                           "reader-summary", "reader-labels-button", "reader-flag", "reader-archive", "reader-trash",
                           "reader-recipients", "reader-date"})
        EXPECT_TRUE(w.window.find(id)) << id;
    // Row 1 was saved without HTML, so the plain view is used inside the common body element, and
    // with no attachments or web images the chips and the banner stay away.
    EXPECT_TRUE(w.window.find("plain-body-" + w.id(1)));
    EXPECT_TRUE(w.window.find("message-body-" + w.id(1)));
    EXPECT_FALSE(w.window.find("reader-attachments"));
    EXPECT_FALSE(w.window.find("reader-remote-banner"));
    w.keep_png("reader-plain-long-light");

    w.open(2);  // blank subject, no body
    EXPECT_TRUE(w.window.find("plain-body-" + w.id(2)));
    w.keep_png("reader-no-subject-light");
}

TEST(ReaderWindow, TheMailDocumentSpansTheBodyArea) {
    ReaderWindow w;
    w.open(0);
    const std::string body_id = "message-body-" + w.id(0);
    // The document is the element the renderer names "html-doc-…", under the selection wrapper.
    const qui::Element* element = w.window.find(body_id);
    // Follows the first child at each level and ends with null at a leaf, so a renderer that put
    // the document elsewhere fails the assertion below instead of looping.
    while (element && !element->element_id().starts_with("html-doc-"))
        element = element->child_elements().empty() ? nullptr : element->child_elements().front().get();
    ASSERT_TRUE(element);
    const auto area = w.window.bounds(body_id);
    const auto document = w.window.bounds(element->element_id());
    ASSERT_TRUE(area && document);
    // Laid out at the pane's width, not the content's, so its background fills the card.
    EXPECT_DOUBLE_EQ(document->width(), area->width());
}

TEST(ReaderWindow, AiButtonsFollowThePreferences) {
    // Turning off summaries removes that one button and leaves the to-do button; turning off AI
    // altogether, as below, removes both.
    ReaderWindow w(false, true, [](MailAppOptions& o) { o.preferences.ai_summaries = false; });
    w.open(1);
    EXPECT_TRUE(w.window.find("reader-todo"));
    EXPECT_FALSE(w.window.find("reader-summary"));
    ReaderWindow off(false, true, [](MailAppOptions& o) { o.preferences.ai_enabled = false; });
    off.open(1);
    EXPECT_FALSE(off.window.find("reader-todo"));
    EXPECT_FALSE(off.window.find("reader-summary"));
}

TEST(ReaderWindow, RemoteImagesWaitBehindTheBannerUntilAllowed) {
    // A new window per theme, so the permission given in the light run cannot leak into the dark
    // one.
    for (const bool dark : {false, true}) {
        ReaderWindow w(dark);
        w.open(0);
        ASSERT_TRUE(w.window.find("reader-remote-banner"));
        EXPECT_TRUE(w.window.find("reader-attachments"));
        w.keep_png(dark ? "reader-html-banner-dark" : "reader-html-banner-light");
        // Permission belongs to the current opening and not to the message, as the return to row 0
        // below shows.
        w.window.click("reader-show-images");
        w.settle();
        EXPECT_FALSE(w.window.find("reader-remote-banner"));
        EXPECT_TRUE(w.app().reader.show_remote_images);
        w.open(1);
        w.open(0);  // switching away and back blocks them again
        EXPECT_TRUE(w.window.find("reader-remote-banner"));
    }
    // With this preference the banner is absent from the first opening, without a click.
    ReaderWindow always(false, true, [](MailAppOptions& o) { o.preferences.remote_images = RemoteImages::always; });
    always.open(0);
    EXPECT_FALSE(always.window.find("reader-remote-banner"));
}

TEST(ReaderWindow, AttachmentChipsOpenTheirMenus) {
    ReaderWindow w;
    w.open(0);
    // The first chip is accepted under either of two ids, while the second must have the trigger
    // that opens its menu.
    ASSERT_TRUE(w.window.find("attachment0-button") || w.window.find("attachment0-trigger"));
    EXPECT_TRUE(w.window.find("attachment1-trigger"));
    w.window.click("attachment1-trigger");
    w.settle();
    // The entry is found even where it cannot be used, so this checks only that it is present.
    EXPECT_TRUE(w.window.find("attachment-preview"));  // disabled for setup.exe
    EXPECT_TRUE(w.window.find("attachment-save"));
    w.keep_png("reader-attachment-menu-light");
}

TEST(ReaderWindow, ToolbarActionsActOnTheShownMessage) {
    ReaderWindow w;
    w.open(0);
    // A copy, because archiving takes the row away and a reference into the list's ids would no
    // longer name this message.
    const std::string id = w.id(0);
    w.window.click("reader-flag");  // flagged: the click removes the flag
    w.settle();
    EXPECT_FALSE(w.app().mailbox.list_model->find(id)->isFlagged);
    // The harness records the composer request during the click, so no settling is needed before
    // looking at it.
    w.window.click("reader-reply");
    ASSERT_EQ(w.harness.composers.size(), 1u);
    EXPECT_EQ(w.harness.composers[0].kind, ComposerKind::Reply);
    EXPECT_EQ(w.harness.composers[0].message_id, id);
    // Comes last, since afterwards the list no longer holds the message and find returns null.
    w.window.click("reader-archive");
    w.settle();
    EXPECT_FALSE(w.app().mailbox.list_model->find(id));
}

TEST(ReaderWindow, TheSummaryPanelStreamsCopiesAndCloses) {
    for (const bool dark : {false, true}) {
        ReaderWindow w(dark);
        w.open(1);
        const std::string id = w.id(1);
        const CancelFlag cancel = new_cancel_flag();
        // Put in place by hand, so no model has to run and the test decides when each event
        // arrives. The flag doubles as the key that the events below must carry.
        w.app().reader.summary = ReaderSummary{id, {}, {}, std::nullopt, cancel, true};
        // The state was changed directly and not through an action of the app, so the redraw is
        // asked for here.
        w.app().shell.redraw();
        w.settle();
        ASSERT_TRUE(w.window.find("summary-panel"));
        // Shown while the summary is generating and has no text yet; there is nothing to copy at
        // this point.
        EXPECT_TRUE(w.window.find("summary-reading"));
        EXPECT_FALSE(w.window.find("summary-copy"));
        apply_summary_event(w.app().reader, id, cancel, ai_event::Token{"1. Giulia chiede il preventivo entro venerdì"});
        w.settle();
        EXPECT_FALSE(w.window.find("summary-copy"));  // hidden while generating
        // Carries the whole text, which replaces the first line already streamed, and ends the
        // generation; that is what brings up the copy button.
        apply_summary_event(w.app().reader, id, cancel,
                            ai_event::Finished{GenerationOutput{.text = "1. Giulia chiede il preventivo entro venerdì\n"
                                                                        "2. Serve il numero d'ordine"}});
        w.app().shell.redraw();
        w.settle();
        ASSERT_TRUE(w.window.find("summary-copy"));
        w.keep_png(dark ? "reader-summary-dark" : "reader-summary-light");
        w.window.click("summary-copy");
        ASSERT_TRUE(w.app().toast);
        EXPECT_EQ(w.app().toast->text, "Riassunto copiato");
        w.window.click("summary-close");
        w.settle();
        EXPECT_FALSE(w.window.find("summary-panel"));
        // Closing sets the flag even though this generation had already finished.
        EXPECT_TRUE(is_set(cancel));
    }
}

TEST(ReaderWindow, ABodyAsLongAsTheLoadingTextIsShownOnceFetched) {
    // Outside demo mode a missing body is requested, and the offline transport refuses it, so the
    // loading text stays until the test saves a body itself.
    ReaderWindow w(false, false, [](MailAppOptions& o) {
        o.preferences.mark_read_delay = -1;
        o.transport = std::make_shared<OfflineTransport>();
    });
    w.open(2);  // not fetched: the loading text
    const std::string id = w.id(2);
    auto* text = dynamic_cast<qui::Text*>(w.window.find("plain-" + id));
    ASSERT_TRUE(text);
    const QString loading = text->content();
    ASSERT_EQ(loading, QString::fromUtf8("Caricamento del messaggio…"));
    // Counted in UTF-8 bytes, where the ellipsis takes three: the 26 characters of the loading
    // text make 28 bytes. A cache that compared only the id and the length would take the new body
    // for the old text.
    const std::string same_length(static_cast<std::size_t>(loading.toUtf8().size()), 'x');
    ASSERT_TRUE(w.harness.store->save_message_body(id, same_length, std::nullopt, {}));
    // The body went straight into the store, so the app has to be told to read it again.
    w.app().shell.reload_data();
    w.settle();
    // Looked up again, because the element found before may have been replaced by the redraw.
    text = dynamic_cast<qui::Text*>(w.window.find("plain-" + id));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->content().toStdString(), same_length);
}

// The texts drawn under an element, in order.
void collect_texts(const qui::Element& element, std::vector<const qui::Text*>& out) {
    // An element comes before its children, so the first entry is the first text in the body. The
    // pointers belong to the element tree and should not be kept across a redraw.
    if (const auto* text = dynamic_cast<const qui::Text*>(&element)) out.push_back(text);
    for (const auto& child : element.child_elements()) collect_texts(*child, out);
}

// A mail too large to draw safely is replaced by one line, in the user's
// language, and in the new one after a change of language.
TEST(ReaderWindow, AMailBeyondTheLimitsSaysSoInTheInterfaceLanguage) {
    ReaderWindow w(false, true, [](MailAppOptions& o) { o.preferences.language = "en"; });
    const std::string id = w.id(0);
    // The filler alone reaches the limit, and the two tags add seven bytes, so the mail is just
    // over it.
    const std::string html = "<p>" + std::string(kMaxMailHtmlBytes, 'x') + "</p>";
    ASSERT_TRUE(w.harness.store->save_message_body(id, std::string("Testo"), html, {}));
    w.app().shell.reload_data();
    w.settle();
    w.open(0);
    // Searches the tree anew at each call, so it can be used again after the language changes. It
    // gives an empty string if the body or its texts are missing, which then fails the comparison.
    const auto first_text = [&] {
        std::vector<const qui::Text*> texts;
        if (const qui::Element* body = w.window.find("message-body-" + id)) collect_texts(*body, texts);
        return texts.empty() ? std::string() : texts.front()->content().toStdString();
    };
    EXPECT_EQ(first_text(), "This message exceeds the limits for safe display.");
    // The message is not reopened in between, so a line cached in the old language would be caught
    // here.
    w.app().shell.set_language("de");
    w.settle();
    EXPECT_EQ(first_text(), "Diese Nachricht überschreitet die Grenzen für eine sichere Anzeige.");
    // The catalog is shared by the whole process, so Italian is put back for the tests that expect
    // Italian texts.
    install_catalog(load_catalog("it"));
}

TEST(ReaderWindow, HeavyMailIsLoadingThenDrawnInThePane) {
    struct Case {
        bench::HeavyMail kind;
        QString starts;  // how the first text the pane draws begins
    };
    // Each case names the start of its own mail, so the check below also shows that the beginning
    // was kept. The third starts with an "a" followed by the combining grave accent.
    const std::vector<Case> cases = {{bench::HeavyMail::LongWord, "abcdefghijklmnopqrstuvwxyz"},
                                     {bench::HeavyMail::DeepNesting, "level 0"},
                                     {bench::HeavyMail::CombiningMarks, QString("a") + QChar(0x0300)},
                                     {bench::HeavyMail::TagSoup, "unclosed words"}};
    for (const Case& c : cases) {
        const std::string name(bench::heavy_mail_name(c.kind));
        SCOPED_TRACE(name);
        const std::string html = bench::heavy_mail(c.kind, 8);
        // A window for each case, so no case finds a document or layout left by the one before.
        ReaderWindow w;
        const std::string id = w.id(0);
        ASSERT_TRUE(w.harness.store->save_message_body(id, std::string("Testo"), html, {}));
        w.app().shell.reload_data();
        w.settle();
        // Clicks and draws once instead of calling open(), whose settling would let the body job
        // finish before the loading text could be seen.
        w.window.click("message-row-0");
        w.window.draw();
        // Until the body job answers, the pane shows the loading text.
        const auto* loading = dynamic_cast<qui::Text*>(w.window.find("plain-" + id));
        ASSERT_TRUE(loading);
        EXPECT_EQ(loading->content(), QString::fromUtf8("Caricamento del messaggio…"));
        w.settle();

        const qui::Element* body = w.window.find("message-body-" + id);
        ASSERT_TRUE(body);
        // The plain element that held the loading text must be gone, not merely covered by the
        // document.
        EXPECT_FALSE(w.window.find("plain-" + id));
        std::vector<const qui::Text*> texts;
        collect_texts(*body, texts);
        // Stops here when nothing was drawn, since the next lines read the first text.
        ASSERT_FALSE(texts.empty());
        EXPECT_TRUE(texts.front()->content().startsWith(c.starts)) << texts.front()->content().left(40).toStdString();
        const QRectF area = *w.window.bounds("message-body-" + id);
        // No text may be wider than the body area: a word that failed to wrap would stick out
        // here.
        for (const qui::Text* text : texts)
            EXPECT_LE(text->bounds().width(), area.width()) << text->content().left(20).toStdString();
        // Height divided by line height gives the number of lines. More than 5000 shows that the
        // word was really broken and not cut off or drawn on one line.
        if (c.kind == bench::HeavyMail::LongWord) {
            // Two million letters without a break opportunity wrap at the pane's width.
            EXPECT_GT(texts.front()->bounds().height() / texts.front()->text_style().line_height, 5000);
            // Moves away from the top before the picture, so that it shows wrapped lines from
            // further inside the word.
            w.window.scroll("message-body-" + id, QPointF(0, -5000));
        }
        w.keep_png("reader-heavy-" + name);
    }
}

}  // namespace
}  // namespace quillery::test
