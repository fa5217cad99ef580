/*
 * Runs the source scanner on small in-memory snippets, then over the real desktop sources, and
 * checks what it finds there against the embedded catalogues. The snippet tests fix which call
 * shapes count; they compare plain sets of texts, so order, repeats and line numbers play no part
 * in them. The last test builds on that: a call shape the scanner missed would let an untranslated
 * text through without failing here. It also uses the path and line of what was found, to tell
 * where a lacking text is used.
 */
#include "source_texts.h"

#include "assets/embedded_file.h"
#include "core/json.h"
#include "i18n/translator.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quillery::testing {
namespace {

// The sets are compared for equality, so a text too many fails as surely as one too few; the
// snippets use "no" for literals that must stay out.
std::set<std::string> texts_of(const std::vector<SourceFile>& files) {
    std::set<std::string> out;
    for (const SourceText& found : translated_source_texts(files)) out.insert(found.text);
    return out;
}

TEST(SourceTexts, FindsWhatReachesTheTranslator) {
    struct Case {
        const char* source;
        std::set<std::string> texts;
    };
    const std::vector<Case> cases = {
        {R"(auto a = tr("Uno"); auto b = tr_args("Due %@", {name("no")});)", {"Uno", "Due %@"}},
        {R"(auto a = tr("Una " "riga\n\"due\"\u00e8");)", {"Una riga\n\"due\"è"}},
        {R"(auto a = tr(open ? "Chiudi" : "Apri"); auto b = tr(std::string("no") + x);)", {"Chiudi", "Apri"}},
        {R"(QString t(const char* source) { return q(tr(source)); }
            Row row(Ctx c, std::string id, const char* title, const char* d) { return make(t(title), t(d)); }
            void page() { row(c, "row-id", "Titolo", "Descrizione"); row<int>(c, "id", "Tipo", nullptr); })",
         {"Titolo", "Descrizione", "Tipo"}},
        {R"(auto title = [](std::string_view label) { return tr(label); };
            void menu() { title("Voce"); other("no"); item.t("no"); })",
         {"Voce"}},
        {R"(constexpr const char* kHint = "Suggerimento";
            constexpr std::array<const char*, 2> kNames{"Primo", "Secondo"};
            const Pair kTable[] = {{"id", "no"}};
            void f(int i) { tr(kHint); tr(kNames[i]); tr(kTable[i].second); })",
         {"Suggerimento", "Primo", "Secondo"}},
        {R"(const char* role_label(Role r) { switch (r) { case A: return "Posta"; default: return ok ? "Bozze" : "Cestino"; } }
            std::string f(Role r) { return tr(role_label(r)); })",
         {"Posta", "Bozze", "Cestino"}},
        {R"(struct Group { const char* caption; std::array<int, 2> pages; int count() const; const char* id, *tip; };
            constexpr std::array<Group, 2> kGroups{{{"App", {1, 2}, "g-app", "Suggerimento"}, {nullptr, {3}, "g", "Altro"}}};
            constexpr std::array<std::pair<int, const char*>, 2> kPeriods{{{1, "Oggi"}, {2, "Ieri"}}};
            void f() { for (const Group& g : kGroups) { t_one(tr(g.caption)); tr(g.tip); tr(kPeriods[0].second); } })",
         {"App", "Suggerimento", "Altro", "Oggi", "Ieri"}},
        {R"(auto a = tr(std::string("Indirizzo ") + kExample + "."); auto b = tr(std::string("Nome ") + name);)", {}},
        {R"(constexpr const char* kExample = "a@b.it";
            auto a = tr(std::string("Per esempio ") + kExample + ".");)",
         {"Per esempio a@b.it."}},
        {R"(// tr("commento")
            /* tr("blocco") */
            #define X tr("macro")
            auto a = tr(R"x(Grezzo "sì")x");)",
         {"Grezzo \"sì\""}},
    };
    for (const Case& c : cases) EXPECT_EQ(texts_of({{"a.cpp", c.source}}), c.texts) << c.source;
}

// Only "Diretto" is left: "Tradotto" already passes through `tr`, `t` is a translating helper even
// though it is named among the sinks, and a choice between two literals is not taken here, unlike
// inside `tr`.
TEST(SourceTexts, FindsLiteralsHandedStraightToTheScreen) {
    const std::vector<SourceFile> files = {{"a.cpp", R"(QString t(const char* s) { return q(tr(s)); }
        void f(MailApp& app) {
            app.show_toast("Diretto", ToastKind::Info);
            app.show_toast(tr("Tradotto"), ToastKind::Info);
            t("Aiutante");
            q(ok ? "Scelto" : "Altro");
        })"}};
    std::set<std::string> found;
    for (const SourceText& text : literals_handed_to(files, {"show_toast", "t", "q"})) found.insert(text.text);
    EXPECT_EQ(found, std::set<std::string>{"Diretto"});
}

// `shared_row` is declared in the header, so the call in page.cpp counts; `t` appears only in
// rows.cpp, so a `t` called elsewhere is taken for a different function.
TEST(SourceTexts, HelpersOfAnotherFileCountOnlyWhenItsHeaderDeclaresThem) {
    const std::vector<SourceFile> files = {
        {"rows.h", "Row shared_row(const char* title);"},
        {"rows.cpp", "Row shared_row(const char* title) { return Row(tr(title)); }\n"
                     "QString t(const char* s) { return q(tr(s)); }"},
        {"page.cpp", R"(void page() { shared_row("Condiviso"); t("no"); })"},
    };
    EXPECT_EQ(texts_of(files), std::set<std::string>{"Condiviso"});
}

TEST(SourceTexts, EveryTextHandedToTheTranslatorIsInAllNineCatalogues) {
    const std::vector<SourceText> found = translated_source_texts(read_source_tree(QUILLERY_DESKTOP_SOURCES));
    std::set<std::string> texts;
    for (const SourceText& text : found) texts.insert(text.text);
    // A scanner that lost its way would pass by finding nothing.
    for (const char* known : {"Controlla ora", "Canale", "Ultimo controllo", "Impostazioni", "Copia"})
        EXPECT_TRUE(texts.contains(known)) << known;
    EXPECT_GT(texts.size(), 500u);

    for (const EmbeddedFile& file : embedded_catalog_files()) {
        const Json catalog = Json::parse(file.bytes);
        std::map<std::string, std::string> missing;  // text -> where it is used first
        // Empty text is skipped, as the translator does not report it missing either. `emplace`
        // keeps the first place found for a text and ignores later ones.
        for (const SourceText& text : found) {
            if (!text.text.empty() && !catalog.contains(text.text))
                missing.emplace(text.text, text.path + ":" + std::to_string(text.line));
        }
        std::string report;
        for (const auto& [text, where] : missing) report += "\n  " + where + "  \"" + text + "\"";
        EXPECT_TRUE(missing.empty()) << file.path << " lacks " << missing.size() << " texts:" << report;
    }
}

}  // namespace
}  // namespace quillery::testing
