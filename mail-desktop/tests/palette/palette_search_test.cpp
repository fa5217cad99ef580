/*
 * Checks which rows the palette offers for a typed text and in what order. Rows are reduced to
 * short strings, so the expected lists can be read as plain text. Most tests search through an app
 * over a small store, with mode and text set in the app's state; the test of destination rows
 * calls the matching function directly. The translation catalogue is shared by the whole process,
 * so tests that install an English one put the Italian one back at their end.
 */
#include "palette/palette_search.h"

#include "core/unicode.h"
#include "i18n/translator.h"
#include "palette/palette_state.h"
#include "sidebar_fixture.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// "M:<subject>", "A:<query>", "S:<label>", "N", "L:<name>", "O:<option>" or "P:<page title>".
std::string describe(const PaletteEntry& entry) {
    // T is the row's bare type, so a branch is compiled just for the kind that has the fields it
    // reads. Labels are printed as stored, in Italian, even when another catalogue is installed.
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MessageResult>) return "M:" + v.message.subject;
            if constexpr (std::is_same_v<T, ShowAllResults>) return "A:" + v.query;
            if constexpr (std::is_same_v<T, SectionEntry>) return std::string("S:") + v.label;
            if constexpr (std::is_same_v<T, NewMessage>) return "N";
            if constexpr (std::is_same_v<T, LabelResult>) return "L:" + v.name;
            // A setting without an option name stands for the page itself; with one it is a single
            // option on that page.
            if constexpr (std::is_same_v<T, SettingResult>)
                return v.option ? std::string("O:") + v.option : std::string("P:") + settings_page_title(v.page);
        },
        entry);
}

// Mode and text stay set in the app after the call, and so does the message cache, so a second
// call with the same text can be answered from it.
std::vector<std::string> rows_for(AppParts& app, const std::string& text, bool settings) {
    app.palette.settings_mode = settings;
    app.palette_input->set_input_text(text);
    std::vector<std::string> out;
    for (const PaletteEntry& entry : palette_results(app.palette, app, app.palette_input)) out.push_back(describe(entry));
    return out;
}

MailArchive small_store() {
    MailArchive store = memory_store();
    EXPECT_TRUE(store.upsert_account(sample_account("a1")));
    const Folder inbox = sample_folder("a1", "INBOX", FolderRole::inbox);
    EXPECT_TRUE(store.upsert_folders({inbox}));
    std::vector<MailMessage> messages;
    // Nine messages are more than the seven the palette lists, so the cut can be seen. Message n
    // is n hours old: number 1 is the newest although its uid is the lowest, which tells sorting
    // by date from sorting by uid.
    for (int uid = 1; uid <= 9; ++uid) {
        MailMessage m = sample_message(inbox, uid, "Preventivo " + std::to_string(uid));
        m.date = utc_now() - std::chrono::hours(uid);
        messages.push_back(m);
    }
    EXPECT_TRUE(store.upsert_messages(messages));
    EXPECT_TRUE(store.upsert_label({"l1", "Nuovo cliente", "#4C6FFF", "", 0}));
    // The colour is not a hex value, and the label must be found all the same.
    EXPECT_TRUE(store.upsert_label({"l2", "Preventivi", "zzz", "", 1}));
    return store;
}

struct Case {
    std::string text;
    bool settings;
    std::vector<std::string> rows;
};

TEST(PaletteSearch, TypedTextGivesItsRowsInTheirFixedOrder) {
    ViewHarness h(true, small_store());
    const std::vector<std::string> all_pages{"P:Generale", "P:Aspetto", "P:Notifiche", "P:Caselle", "P:Firme", "P:Lettura",
                                             "P:Scrittura", "P:Etichette", "P:AI locale", "P:Claude e ChatGPT",
                                             "P:Aggiornamenti", "P:Supporto"};
    const std::vector<std::string> defaults{"N", "S:Home", "S:In arrivo", "S:Da rispondere", "S:Inviata", "S:To-do",
                                            "S:Contrassegnati", "S:Stile di scrittura", "S:Agenti", "S:Impostazioni"};
    // Outside the settings the order is messages, the show-all row, destinations, then labels; in
    // the settings, options come before pages. Spaces alone count as no text. "CREATIVITA" shows
    // that case and accents are folded, and "dark" or "taskbar" that a setting can be found by
    // words its name does not contain. An unknown word leaves the settings list empty, while
    // elsewhere the show-all row remains.
    const std::vector<Case> cases{
        {"", false, defaults},
        {"   ", false, defaults},
        {"", true, all_pages},
        {"  ", true, all_pages},
        {"nuovo", false, {"A:nuovo", "N", "L:Nuovo cliente"}},
        {"in", false, {"A:in", "S:In arrivo", "S:Inviata"}},
        {"preventiv", false,
         {"M:Preventivo 1", "M:Preventivo 2", "M:Preventivo 3", "M:Preventivo 4", "M:Preventivo 5", "M:Preventivo 6",
          "M:Preventivo 7", "A:preventiv", "L:Preventivi"}},
        {"house", false, {"A:house"}},
        {"segna", true, {"O:Segna come letto"}},
        {"dark", true, {"O:Tema", "P:Aspetto"}},
        {"CREATIVITA", true, {"O:Creatività", "P:AI locale"}},
        {"taskbar", true, {"P:Notifiche"}},
        {"dock", true, {"P:Notifiche"}},
        {"barra dei menu", true, {"P:Generale"}},
        {"tray", true, {"P:Generale"}},
        {"apple intelligence", true, {"P:AI locale"}},
        {"xyzzy", true, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(rows_for(*h.app, c.text, c.settings), c.rows) << "«" << c.text << "»";
}

// The outbox page is a destination while it lists something, as the sidebar's row is.
TEST(PaletteSearch, TheOutboxPageIsFoundWhileASentCopyIsKept) {
    for (const bool kept : {false, true}) {
        MailArchive store = small_store();
        // The copy has to be in the store before the harness takes it over, and settling then lets
        // the app load it.
        if (kept) {
            EXPECT_TRUE(store.keep_sent_copy({"a1", "<kept@esempio.it>", "Preventivo", "luca@esempio.it", utc_now(),
                                              std::nullopt, "Subject: Preventivo\r\n\r\nCiao\r\n"}));
        }
        ViewHarness h(true, std::move(store));
        h.settle();
        const std::vector<std::string> rows = kept ? std::vector<std::string>{"A:uscita", "S:In uscita"}
                                                   : std::vector<std::string>{"A:uscita"};
        EXPECT_EQ(rows_for(*h.app, "uscita", false), rows) << "kept " << kept;
    }
}

// The destination rows kept for a typed text, folded as the palette folds it.
std::vector<std::string> destinations_for(std::string_view typed) {
    // Trimming affects the ends alone. Spaces inside the text stay as typed, so "stile  di" with
    // two spaces matches nothing.
    const std::string folded = search_fold(unicode::trim(typed));
    std::vector<std::string> kept;
    for (const PaletteEntry& entry : default_palette_entries())
        if (palette_entry_matches(folded, entry)) kept.push_back(describe(entry));
    return kept;
}

TEST(PaletteSearch, DestinationRowsMatchTheirShownNameAsOneRun) {
    install_catalog(load_catalog("it"));
    const std::vector<std::string> all{"N", "S:Home", "S:In arrivo", "S:Da rispondere", "S:Inviata", "S:To-do",
                                       "S:Contrassegnati", "S:Stile di scrittura", "S:Agenti", "S:Impostazioni"};
    // The text may start in the middle of a word, as "ti" does in "Contrassegnati" and "Agenti",
    // but it must appear as one unbroken run. Case and accents are folded and punctuation is not
    // dropped, so "impostazioni!" fails. An empty text keeps the full list.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases{
        {"nuovo", {"N"}},
        {"mess", {"N"}},
        {"in", {"S:In arrivo", "S:Inviata"}},
        {"ti", {"S:Contrassegnati", "S:Stile di scrittura", "S:Agenti"}},
        {"stile di", {"S:Stile di scrittura"}},
        {"stile  di", {}},
        {"house", {}},
        {"cmd", {}},
        {"  CONTRASSEGNATI ", {"S:Contrassegnati"}},
        {"impostazióni", {"S:Impostazioni"}},
        {"scrittura", {"S:Stile di scrittura"}},
        {"impostazioni!", {}},
        {"", all},
    };
    for (const auto& [typed, kept] : cases) EXPECT_EQ(destinations_for(typed), kept) << "«" << typed << "»";

    // Rows of the other kinds never pass, whatever the text.
    MailMessage message;
    message.subject = "In arrivo";
    // Most of these contain "in" and would pass on their text, so it is their kind that keeps them
    // out. The empty text is tried too, because it lets the destination rows through.
    const std::vector<PaletteEntry> others{MessageResult{message}, ShowAllResults{"in"},
                                           LabelResult{"l1", "In arrivo", {}}, SettingResult{"Lingua dell'app", SettingsPage::General},
                                           SettingResult{nullptr, SettingsPage::General}};
    for (const PaletteEntry& entry : others) {
        EXPECT_FALSE(palette_entry_matches("", entry)) << describe(entry);
        EXPECT_FALSE(palette_entry_matches("in", entry)) << describe(entry);
    }

    // With a catalogue, only the translated name counts.
    install_catalog(TranslationCatalog{"en", {{"In arrivo", "Inbox"}, {"Nuovo messaggio", "New message"}}});
    EXPECT_EQ(destinations_for("arrivo"), std::vector<std::string>{});
    // The match is made on "Inbox", yet the row still prints its Italian label, which is the key
    // of the translation.
    EXPECT_EQ(destinations_for("inbox"), std::vector<std::string>{"S:In arrivo"});
    EXPECT_EQ(destinations_for("new"), std::vector<std::string>{"N"});
    // Without this, later tests in the same process would match against English names.
    install_catalog(load_catalog("it"));
}

TEST(PaletteSearch, MatchingFollowsTheInterfaceLanguage) {
    ViewHarness h(true, small_store());
    TranslationCatalog english{"en", {{"Nuovo messaggio", "New message"}, {"Creatività", "Creativity"},
                                      {"AI locale", "Local AI"}, {"Impostazioni", "Settings"}}};
    // Installed once the harness is up, so this catalogue is the one in force for the searches
    // below, whatever start-up has set.
    install_catalog(english);
    EXPECT_EQ(rows_for(*h.app, "new", false), (std::vector<std::string>{"A:new", "N"}));
    // The label is the user's own text and is not translated, so "nuovo" still finds it while the
    // new message row now answers to "new".
    EXPECT_EQ(rows_for(*h.app, "nuovo", false), (std::vector<std::string>{"A:nuovo", "L:Nuovo cliente"}));
    EXPECT_EQ(rows_for(*h.app, "creativ", true), (std::vector<std::string>{"O:Creatività", "P:AI locale"}));
    EXPECT_EQ(rows_for(*h.app, "settings", false), (std::vector<std::string>{"A:settings", "S:Impostazioni"}));
    install_catalog(load_catalog("it"));
}

TEST(PaletteSearch, SearchOperatorsAreTakenAsPlainWords) {
    ViewHarness h(true, small_store());
    // These could be read as syntax by a full-text query, and some would be malformed, such as the
    // quote or bracket left open. The show-all row must appear once and carry the text unchanged.
    for (const std::string text : {"NEAR(preventivo 1)", "subject:preventivo", "prev*", "\"preventivo", "(preventivo",
                                   "preventivo OR", "-preventivo", "^preventivo"}) {
        const std::vector<std::string> rows = rows_for(*h.app, text, false);
        ASSERT_FALSE(rows.empty()) << text;
        EXPECT_EQ(std::count(rows.begin(), rows.end(), "A:" + text), 1) << text;
    }
    // Each word is a quoted term: the text with an operator still finds the word.
    const std::vector<std::string> rows = rows_for(*h.app, "preventivo*", false);
    EXPECT_EQ(rows.front(), "M:Preventivo 1");
}

TEST(PaletteSearch, TheStoreIsAskedOncePerTextAndRevision) {
    ViewHarness h(true, small_store());
    // This first call is made for its side effect, which is to fill the cache.
    rows_for(*h.app, "preventivo", false);
    ASSERT_TRUE(h.app->palette.message_cache);
    EXPECT_EQ(h.app->palette.message_cache->messages.size(), 7u);
    // A message that arrives without a reload is not seen: the cache answers.
    const Folder inbox = sample_folder("a1", "INBOX", FolderRole::inbox);
    MailMessage fresh = sample_message(inbox, 50, "Preventivo nuovo");
    // Written straight to the store, so the app's data revision does not change and the cached
    // seven messages stay valid.
    EXPECT_TRUE(h.store->upsert_messages({fresh}));
    EXPECT_EQ(rows_for(*h.app, "preventivo", false).front(), "M:Preventivo 1");
    // Raising the revision by hand stands for a reload. The text is the same, so the revision
    // alone makes the palette ask again, and the new message leads the one that is an hour old.
    h.app->data_revision += 1;
    EXPECT_EQ(rows_for(*h.app, "preventivo", false).front(), "M:Preventivo nuovo");
}

}  // namespace
}  // namespace quillery::test
