// The writing-style page in the main window, found by element id: the
// analysis started from a seeded sent folder, its progress as the poller
// copies it, a failure that keeps the old profile, the figures, the phrase
// lists and the contact table with its search, light and dark.
#include "app/mail_app_options.h"
#include "qui/testing.h"
#include "qui/text.h"
#include "style/style_profile_setting.h"
#include "style_page/style_analysis_run.h"
#include "style_page/style_time_text.h"
#include "view_harness.h"

#include <QDir>
#include <gtest/gtest.h>

namespace quillery::test {
namespace {

using namespace std::chrono_literals;

// Walks the tree depth first, an element before its children and these in order. The expected
// strings in the tests rely on that order.
void collect_texts(const qui::Element& element, QStringList& out) {
    if (const auto* text = dynamic_cast<const qui::Text*>(&element)) out << text->content();
    for (const qui::AnyElement& child : element.child_elements()) collect_texts(*child, out);
}

// Every text under the element, joined with "|".
std::string texts(qui::Element* element) {
    QStringList out;
    // A null element gives an empty string, so a lookup that finds nothing shows up as a failed
    // comparison instead of a crash.
    if (element) collect_texts(*element, out);
    return out.join("|").toStdString();
}

// Starts from the sample message and sets what the analysis needs here: the sender, a recipient
// and the body.
MailMessage sent_message(const Folder& folder, std::int64_t uid, std::string to, std::string body) {
    MailMessage m = sample_message(folder, uid, "Preventivo");
    m.fromAddress = "io@studio.it";
    m.toList.push_back({std::nullopt, std::move(to)});
    m.textBody = std::move(body);
    return m;
}

// Builds an in-memory archive with account a and its Sent folder. Without messages the analysis of
// it fails; with them it holds three, two opening with "Ciao Anna" and one with "Buongiorno",
// which is where the greeting counts 2 and 1 come from.
MailArchive store_with_sent_folder(bool with_messages) {
    MailArchive store = memory_store();
    EXPECT_TRUE(store.upsert_account(sample_account("a")));
    const Folder sent = sample_folder("a", "Sent", FolderRole::sent);
    EXPECT_TRUE(store.upsert_folder(sent));
    if (!with_messages) return store;
    const std::vector<MailMessage> messages{
        sent_message(sent, 1, "anna@x.it", "Ciao Anna,\nti mando il file.\nA presto\nMario"),
        sent_message(sent, 2, "anna@x.it", "Ciao Anna,\nhai visto il documento?\nA presto\nMario"),
        sent_message(sent, 3, "ufficio@cliente.it",
                     "Buongiorno,\nLe invio il preventivo richiesto.\nCordiali saluti\nMario Rossi")};
    EXPECT_TRUE(store.upsert_messages(messages));
    for (const MailMessage& m : messages) EXPECT_TRUE(store.save_message_body(m.id, m.textBody, std::nullopt, {}));
    return store;
}

WritingStyleProfile wide_profile(std::size_t contacts) {
    WritingStyleProfile p;
    p.analyzedCount = 1250;
    p.analyzedAt = utc_now() - 90min;
    p.medianWords = 48;
    p.averageSentenceWords = 14.5;
    p.exclamationRate = 0.004;
    p.leiShare = 0.625;
    p.overallRegister = StyleRegister::unknown;
    p.topGreetings = {{"Ciao", 40}, {"Buongiorno", 10}};
    p.signOffName = "Mario";
    p.aiSummary = "   ";
    p.commonPhrases = {{"resto a disposizione", 12}, {"fammi sapere", 7}};
    // The first two contacts are the ones a search for jose concerns: one has it in an accented
    // name, the other in its address, as it has no name.
    const std::vector<std::pair<std::optional<std::string>, std::string>> people{
        {"José Pérez", "pm@studio.it"}, {std::nullopt, "jose.luis@x.it"}, {"Anna Bianchi", "anna@x.it"}};
    for (std::size_t i = 0; i < contacts; ++i) {
        ContactStyle c;
        if (i < people.size()) {
            c.name = people[i].first;
            c.address = people[i].second;
        } else {
            c.name = "Contatto con un nome piuttosto lungo " + std::to_string(i);
            c.address = "contatto" + std::to_string(i) + "@azienda-di-esempio.it";
        }
        c.messageCount = 1000 + i;
        // Odd rows get no greeting and show a dash in the table.
        if (i % 2 == 0) c.greeting = "Buongiorno dottoressa, come promesso le scrivo";
        c.closing = "Cordiali saluti";
        // Cycles through the values 0 to 3; row 0 is shown as Tu and row 1 as Lei.
        c.register_ = static_cast<StyleRegister>(i % 4);
        p.contacts.push_back(std::move(c));
    }
    return p;
}

// A main window open on the style page, with its own store. harness must stay declared before
// window: members are built in declaration order, and window takes its root from harness.app.
struct StyleWindow {
    explicit StyleWindow(MailArchive store, bool dark = false, bool tall = false)
        : harness(false, std::move(store), [dark](MailAppOptions& o) {
              o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
              o.transport = std::make_shared<AcceptingTransport>();
          }),
          window(harness.app->root, {1280, tall ? 2400 : 900}) {
        // Start-up work finishes before the page is opened, so later counts of pending work cover
        // what the test itself starts.
        harness.settle();
        app().shell.navigate(Section::of(Section::Kind::Style));
        window.draw();
    }
    AppParts& app() { return *harness.app; }
    // Goes through the store: the profile is saved under the setting key, then reload_data brings
    // it into the app, and the settle has to come before the draw.
    void show_profile(const WritingStyleProfile& profile) {
        EXPECT_TRUE(save_style_profile(app().store, style_profile_setting_key, profile));
        app().shell.reload_data();
        harness.settle();
        window.draw();
    }
    // Draws again first, so the picture shows the current state; files go to an artefacts folder
    // under the working directory, created when missing.
    void keep_png(const std::string& name) {
        const QString dir = QDir::currentPath() + "/artefacts";
        QDir().mkpath(dir);
        window.draw();
        window.save_png(dir + "/" + QString::fromStdString(name) + ".png");
    }
    ViewHarness harness;
    qui::testing::TestWindow window;
};

TEST(StylePageWindow, AnalysingTheSeededSentFolderFillsThePage) {
    StyleWindow w(store_with_sent_folder(true));
    EXPECT_TRUE(w.window.find("style-empty"));
    EXPECT_EQ(texts(w.window.find("style-analyze")), "Analizza le email inviate");
    w.keep_png("style-empty-light");

    w.window.click("style-analyze");
    // The click sets the state at once, before the background job has run; the settle below is
    // what runs it.
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Downloading{0, 0}));
    w.window.click("style-analyze");  // disabled while it runs, and ignored anyway
    start_style_analysis(w.app().style_view, w.app());
    // Neither the second click nor the direct call queues another job.
    EXPECT_EQ(w.harness.manual.pending_work(), 1u);
    w.window.draw();
    EXPECT_EQ(texts(w.window.find("style-status")), "Scarico le email inviate… 0/0");
    ASSERT_TRUE(w.window.bounds("style-progress"));
    EXPECT_FALSE(w.window.find("style-empty"));  // no profile, not idle: header and status alone

    w.harness.settle();
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Idle{}));
    ASSERT_TRUE(w.app().style_profile);
    EXPECT_EQ(w.app().style_profile->analyzedCount, 3u);
    w.window.draw();
    EXPECT_EQ(texts(w.window.find("style-analyze")), "Aggiorna analisi");
    const std::string status = texts(w.window.find("style-status"));
    // Only the two ends are compared, because the time between them depends on the clock.
    EXPECT_TRUE(status.starts_with("Ultima analisi ") && status.ends_with(" su 3 email")) << status;
    EXPECT_EQ(texts(w.window.find("style-stat-count")), "Email analizzate|3|dalle cartelle Inviata");
    // The recipient's name is replaced by {nome}, so both messages to Anna count as one greeting.
    EXPECT_EQ(texts(w.window.find("style-greetings")), "Come apri|Saluti iniziali più usati|Ciao {nome},|2|Buongiorno,|1");
    EXPECT_NE(texts(w.window.find("style-contacts")).find("anna@x.it"), std::string::npos);
}

TEST(StylePageWindow, ThePollerCopiesTheCellUntilTheJobEnds) {
    StyleWindow w(store_with_sent_folder(true));
    w.window.click("style-analyze");
    // Progress passes through this shared cell, and a timer copies it to the view. The test plays
    // the job's part, writing under the cell's lock while the real job waits for settle().
    const std::shared_ptr<StyleProgress> cell = w.app().style_view.progress;
    ASSERT_TRUE(cell);
    {
        std::lock_guard lock(cell->lock);
        cell->done = 2;
        cell->total = 5;
    }
    // The poller's interval is 150 ms: after 149 the old value is still there, and one more
    // millisecond brings 2 of 5.
    w.harness.manual.advance(149ms);
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Downloading{0, 0}));
    w.harness.manual.advance(1ms);
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Downloading{2, 5}));
    w.window.draw();
    EXPECT_EQ(texts(w.window.find("style-status")), "Scarico le email inviate… 2/5");
    const qui::Element& track = *w.window.find("style-progress");
    EXPECT_NEAR(track.child_elements().at(0)->bounds().width() / track.bounds().width(), 0.4, 0.01);
    {
        std::lock_guard lock(cell->lock);
        cell->analysing = true;
    }
    w.harness.manual.advance(150ms);
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Analyzing{}));
    // The job ends before the next pass: the poller stops without touching the state.
    w.harness.settle();
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Idle{}));
    // The timer left over fires once more and isn't set again, so none remains and the state stays
    // Idle.
    w.harness.manual.advance(150ms);
    EXPECT_EQ(w.harness.manual.pending_timers(), 0u);
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Idle{}));
}

TEST(StylePageWindow, AFailedAnalysisKeepsTheOldProfileUntilTheNextPress) {
    // The Sent folder exists but is empty, so the analysis fails with a profile already in place.
    StyleWindow w(store_with_sent_folder(false));
    w.show_profile(wide_profile(3));
    w.window.click("style-analyze");
    w.harness.settle();
    const std::string message = "Nessuna email inviata trovata. Sincronizza gli account e riprova.";
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Failed{message}));
    ASSERT_TRUE(w.app().style_profile);
    EXPECT_EQ(w.app().style_profile->analyzedCount, 1250u);
    w.window.draw();
    EXPECT_EQ(texts(w.window.find("style-status")), message);
    EXPECT_TRUE(w.window.find("style-stat-count"));
    w.window.click("style-analyze");
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Downloading{0, 0}));
}

TEST(StylePageWindow, WithoutAccountsTheButtonDoesNothing) {
    StyleWindow w(memory_store());
    w.window.click("style-analyze");
    EXPECT_EQ(w.app().style_view.analysis, StyleAnalysisState(style_analysis::Idle{}));
    EXPECT_EQ(w.harness.manual.pending_work(), 0u);
}

TEST(StylePageWindow, FiguresListsAndContactsOfAProfile) {
    for (const bool dark : {false, true}) {
        StyleWindow w(store_with_sent_folder(false), dark, true);
        const WritingStyleProfile profile = wide_profile(200);
        w.show_profile(profile);
        EXPECT_EQ(texts(w.window.find("style-stat-formal")), "Registro formale|63%|Prevalente: —");
        EXPECT_EQ(texts(w.window.find("style-stat-exclamation")), "Con punto esclamativo|0%|Frasi da 15 parole");
        // The page reads the real clock: 90 minutes ago is "ieri" just after midnight.
        EXPECT_EQ(texts(w.window.find("style-status")),
                  "Ultima analisi " + relative_time_text(profile.analyzedAt) + " su 1250 email");
        EXPECT_FALSE(w.window.find("style-summary"));  // a summary of blanks, and the sign-off with it
        EXPECT_EQ(texts(w.window.find("style-closings")), "Come chiudi|Chiusure più usate|Nessun dato");
        EXPECT_EQ(texts(w.window.find("style-phrase-0")), "«resto a disposizione»|12");
        // The largest count fills the whole band, a smaller one its share.
        const auto band = [&](std::size_t row) {
            const qui::Element& item = *w.window.find("style-greetings")->child_elements().at(1)->child_elements().at(row);
            const qui::Element& track = *item.child_elements().at(1);
            return track.child_elements().at(0)->bounds().width() / track.bounds().width();
        };
        EXPECT_NEAR(band(0), 1.0, 0.01);
        EXPECT_NEAR(band(1), 0.25, 0.01);
        EXPECT_NE(texts(w.window.find("style-page")).find("Come ti rivolgi ai contatti|200 destinatari"), std::string::npos);
        // The table draws 80 of the 200 contacts, numbered from 0, although the heading checked
        // above counts them all.
        EXPECT_TRUE(w.window.find("style-contact-79"));
        EXPECT_FALSE(w.window.find("style-contact-80"));
        EXPECT_EQ(texts(w.window.find("style-contact-0")), "JP|José Pérez|pm@studio.it|1000|"
                                                           "Buongiorno dottoressa, come promesso le scrivo|"
                                                           "Cordiali saluti|Tu");
        // Without a name the address takes its place and gives the initials, JL from jose.luis.
        EXPECT_EQ(texts(w.window.find("style-contact-1")), "JL|jose.luis@x.it|1001|—|Cordiali saluti|Lei");
        w.keep_png(dark ? "style-profile-dark" : "style-profile-light");
        w.window.click("style-contact-search");
        EXPECT_TRUE(w.app().style_view.contact_search->focus_handle.is_focused(w.window.window()));
        w.window.render();  // the focused input takes typing once painted
        w.window.type(" JOSE ");
        w.window.draw();
        EXPECT_TRUE(w.window.find("style-contact-1"));
        EXPECT_FALSE(w.window.find("style-contact-2"));
        EXPECT_NE(texts(w.window.find("style-contacts")).find("jose.luis@x.it"), std::string::npos);
        w.keep_png(dark ? "style-search-dark" : "style-search-light");
    }
}

}  // namespace
}  // namespace quillery::test
