/*
 * Checks how a message filter becomes SQL conditions with bound parameters, and how part of it
 * becomes a full-text match expression. Some tests compare the generated text exactly, while
 * others run the built query against a filled store through StoreProbe and compare the rows. The
 * last test sets load_messages beside the plain conditions, because narrowing by the index may
 * save work but must not change rows or their order. Parameters are bound by position, so their
 * order has to follow the placeholders in the SQL.
 */
#include <gtest/gtest.h>

#include "filter/filter_sql.h"
#include "filter/search_terms.h"
#include "store_builders.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

using testing::make_message;

// The conditions are appended to a query that already has a WHERE part, so an unset filter must
// leave both the text and the parameters as they were.
TEST(FilterSql, EmptyFilterAppendsNothing) {
    std::string sql;
    sql::Params params;
    append_filter_sql(MessageFilter{}, sql, params, utc_now());
    EXPECT_EQ(sql, "");
    EXPECT_TRUE(params.empty());
    EXPECT_EQ(active_criteria_count(MessageFilter{}), 0u);
}

TEST(FilterSql, TermsBecomeBoundConditions) {
    MessageFilter filter;
    // Semicolons and commas separate the terms, blanks around them are trimmed and empty pieces
    // dropped, which leaves "anna" and "rossi".
    filter.from = " anna ;rossi, ,";
    filter.words = "fatt-2024";
    // The space separates two words joined with OR, so a message holding either one is excluded.
    // Unlike the words above, they carry no prefix star.
    filter.without = "promo spam";
    // A blank subject and an empty label count as unset: they add no SQL, and the criteria count
    // stays at 3.
    filter.subject = "  ";
    filter.label = "";
    std::string sql;
    sql::Params params;
    append_filter_sql(filter, sql, params, utc_now());
    EXPECT_EQ(sql,
              " AND (IFNULL(fromAddress,'') LIKE ? ESCAPE '\\' OR IFNULL(fromName,'') LIKE ? ESCAPE '\\' OR "
              "IFNULL(fromAddress,'') LIKE ? ESCAPE '\\' OR IFNULL(fromName,'') LIKE ? ESCAPE '\\')"
              " AND rowid IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?)"
              " AND rowid NOT IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?)");
    // Each sender term is bound twice, once for the address and once for the name, so two terms
    // fill the first four placeholders. The two match expressions follow in the order of their
    // conditions.
    EXPECT_EQ(params, (sql::Params{sql::text("%anna%"), sql::text("%anna%"), sql::text("%rossi%"),
                                   sql::text("%rossi%"), sql::text("\"fatt\"* AND \"2024\"*"),
                                   sql::text("\"promo\" OR \"spam\"")}));
    EXPECT_EQ(active_criteria_count(filter), 3u);
}

TEST(FilterSql, PeriodsAreRollingWindows) {
    // The windows count back from the given instant and keep its time of day. Seven days before 10
    // March is 3 March, and thirty days before it is 9 February, as February has 29 days in 2024.
    const UtcTime now = testing::at("2024-03-10 12:00:00.250");
    auto week = period_bounds(FilterPeriod::week, now);
    EXPECT_EQ(format_store_datetime(*week.start), "2024-03-03 12:00:00.250");
    EXPECT_FALSE(week.end);
    auto older = period_bounds(FilterPeriod::olderThanMonth, now);
    EXPECT_FALSE(older.start);
    EXPECT_EQ(format_store_datetime(*older.end), "2024-02-09 12:00:00.250");
    auto today = period_bounds(FilterPeriod::today, now);
    ASSERT_TRUE(today.start);
    EXPECT_LE(*today.start, now);
    // The exact start of today is left open here. The 25 hours leave room for a day made longer by
    // a clock change.
    EXPECT_GT(*today.start, now - std::chrono::hours(25));
}

// Each filter against the same rows: which subjects it keeps.
TEST(FilterSql, FiltersSelectTheExpectedRows) {
    testing::StoreWithAccount store;
    const UtcTime now = utc_now();
    // The ages place the rows on different sides of the period limits: 400 days is older than a
    // year, 2 hours is within the week, and 10 days is in neither group. This first row also loses
    // its sender name, so the "rossi" case finds just the other two through the builder's default
    // name.
    auto old = make_message(store.inbox, 1, "Offerta promozione 100%", format_store_datetime(now - std::chrono::hours(24 * 400)));
    old.fromAddress = "shop@negozio.it";
    old.fromName.reset();
    auto recent = make_message(store.inbox, 2, "Fattura marzo_2024", format_store_datetime(now - std::chrono::hours(2)));
    recent.isSeen = true;
    recent.isFlagged = true;
    recent.hasAttachments = true;
    recent.toList = {make_mail_address(std::string("Luca"), "luca@example.com")};
    auto spam = make_message(store.inbox, 3, "promo spam", format_store_datetime(now - std::chrono::hours(24 * 10)));
    spam.isAnswered = true;
    ASSERT_TRUE(store->upsert_messages({old, recent, spam}));
    ASSERT_TRUE(store->upsert_label(MailLabel{"l1", "Lavoro", "#4C6FFF", "", 0}));
    ASSERT_TRUE(store->set_label_on_messages({recent}, "l1", true, LabelSource::user));

    struct Case {
        const char* name;
        MessageFilter filter;
        std::string expected;
    };
    // Starts from an empty filter and lets the callback set one criterion, which is why the
    // criteria count at the end of the loop must be 1.
    auto with = [](auto set) {
        MessageFilter f;
        set(f);
        return f;
    };
    // The wildcard cases rest on the chosen subjects. "o_2" occurs literally in "marzo_2024",
    // while "a_m" would match "Fattura marzo" if the underscore stood for any character, so its
    // expected result is empty. Excluding "promo" keeps row 1, because "promozione" is a different
    // whole word, whereas "fatt" in the words criterion does find "Fattura" as a prefix.
    const std::vector<Case> cases = {
        {"from", with([](auto& f) { f.from = "NEGOZIO"; }), "1"},
        {"from name", with([](auto& f) { f.from = "rossi"; }), "2,3"},
        {"to", with([](auto& f) { f.to = "luca"; }), "2"},
        {"subject percent literal", with([](auto& f) { f.subject = "100%"; }), "1"},
        {"subject underscore literal", with([](auto& f) { f.subject = "o_2"; }), "2"},
        {"underscore is no wildcard", with([](auto& f) { f.subject = "a_m"; }), ""},
        {"words prefix", with([](auto& f) { f.words = "fatt 2024"; }), "2"},
        {"without whole words", with([](auto& f) { f.without = "promo, spam"; }), "1,2"},
        {"week", with([](auto& f) { f.period = FilterPeriod::week; }), "2"},
        {"older than year", with([](auto& f) { f.period = FilterPeriod::olderThanYear; }), "1"},
        {"unread", with([](auto& f) { f.read = FilterReadState::unread; }), "1,3"},
        {"read", with([](auto& f) { f.read = FilterReadState::read; }), "2"},
        {"flagged", with([](auto& f) { f.flagged = true; }), "2"},
        {"attachments", with([](auto& f) { f.attachments = true; }), "2"},
        {"unanswered", with([](auto& f) { f.unanswered = true; }), "1,2"},
        {"label", with([](auto& f) { f.label = "l1"; }), "2"},
    };
    for (const auto& c : cases) {
        MessageQuery query;
        query.filter = c.filter;
        auto built = message_query_sql(query);
        // Wraps the query so that one text value lists the matching uids in ascending order. Over
        // no rows group_concat still returns one row holding NULL, for which the empty string is
        // expected.
        built.sql = "SELECT group_concat(uid) FROM (SELECT uid FROM (" + built.sql + ") ORDER BY uid)";
        auto result = StoreProbe::with_connection(*store, [&](sql::Connection& conn) -> Result<std::string> {
            auto st = conn.prepare(built.sql);
            if (!st) return fail(st.error());
            if (auto bound = st->bind(built.params); !bound) return fail(bound.error());
            if (!*st->step()) return std::string();
            return std::string(st->column_text(0));
        });
        ASSERT_TRUE(result) << c.name << ": " << result.error().full();
        EXPECT_EQ(*result, c.expected) << c.name;
        EXPECT_EQ(active_criteria_count(c.filter), 1u) << c.name;
    }
}

// The words of a term that begin a word wherever the term occurs: those
// after its first ASCII separator.
TEST(FilterSql, WordStartPhrases) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"fattura", std::nullopt},
        {"mario.rossi@example.com", "\"rossi example com\"*"},
        {"@dominio1", "\"dominio1\"*"},
        {"anna@", std::nullopt},
        {"Fattura  marzo-2024", "\"marzo 2024\"*"},
        {"l\u2019ufficio", std::nullopt},
        {"caff\u00e8 d\u2019orzo", "\"d\u2019orzo\"*"},
        {"100%", std::nullopt},
        {"o_2", "\"2\"*"},
        {"\"x\" y", "\"x y\"*"},
        {"", std::nullopt},
    };
    for (const auto& [term, phrase] : cases) EXPECT_EQ(word_start_phrase(term), phrase) << term;
}

TEST(FilterSql, MatchExpressionOfTheCriteriaTheIndexCanNarrow) {
    MessageFilter filter;
    EXPECT_EQ(filter_match_expression(filter), std::nullopt);
    // The terms of a list are alternatives, so narrowing by the first alone would lose rows that
    // match just "anna".
    filter.from = "mario.rossi@example.com; anna";  // one term without a phrase: none for the list
    filter.subject = " fattura ";
    EXPECT_EQ(filter_match_expression(filter), std::nullopt);
    filter.from = "mario.rossi@example.com; @negozio.it";
    filter.subject = "Fattura marzo";
    filter.words = "fatt 2024";
    // Typed words search the whole index and come first. The sender phrases are tied to the two
    // sender columns and joined with OR, and the subject keeps just "marzo", since "Fattura" is
    // its first word.
    EXPECT_EQ(filter_match_expression(filter),
              "(\"fatt\"* AND \"2024\"*) AND ({fromAddress fromName} : (\"rossi example com\"* OR "
              "\"negozio it\"*)) AND ({subject} : \"marzo\"*)");
}

// A list whose criteria the full-text index narrows keeps the rows and the
// order its conditions alone give: words inside other words, letter case,
// accents and punctuation around the terms.
TEST(FilterSql, NarrowedListsKeepTheRowsOfTheirConditions) {
    testing::StoreWithAccount store;
    // Apart from plain matches, the rows hold near misses: the term inside a longer word, an
    // accented spelling, ".community" after ".com", swapped words, repeated spaces and words run
    // together.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"mario.rossi@example.com", "Fattura marzo 2024"},
        {"xmario.rossi@example.com", "Prefattura marzoline"},
        {"MARIO.ROSSI@EXAMPLE.COM", "fattura-marzo"},
        {"m\u00e0rio.r\u00f2ssi@example.com", "fattura march"},
        {"mario.rossi@example.community", "La fattura marzo"},
        {"rossi.mario@example.com", "marzo fattura"},
        {"info@negozio.it", "Fattura   marzo"},
        {"ordini@negozio.it.example", "fatturamarzo"},
    };
    std::vector<MailMessage> messages;
    // The eight rows are repeated four times. Three neighbours share a minute, so their order
    // depends on the rowid. As 3 and 8 have no common factor, each kind of row occurs both read
    // and unread.
    for (std::size_t i = 0; i < rows.size() * 4; ++i) {
        auto m = make_message(store.inbox, static_cast<std::int64_t>(i), rows[i % rows.size()].second,
                              format_store_datetime(testing::at("2024-05-01 10:00:00.000") + std::chrono::minutes(i / 3)));
        m.fromAddress = rows[i % rows.size()].first;
        m.fromName = i % 2 == 0 ? std::optional<std::string>("Mario Rossi") : std::nullopt;
        m.isSeen = i % 3 == 0;
        messages.push_back(m);
    }
    ASSERT_TRUE(store->upsert_messages(messages));
    // "a marzo" narrows to words starting with "marzo", which lets "marzo fattura" through the
    // index. The full condition must still reject it.
    const std::vector<std::pair<std::string, std::string>> filters = {
        {"mario.rossi@example.com", ""}, {"@negozio.it", ""}, {"Mario Rossi", ""},
        {"o.rossi@example.com; @negozio.it", ""}, {"", "fattura marzo"}, {"", "a marzo"},
        {"rossi@example.com", "fattura marzo"},
    };
    for (const auto& [from, subject] : filters) {
        for (bool unread : {false, true}) {
            MessageQuery query;
            query.filter.from = from;
            query.filter.subject = subject;
            query.unreadOnly = unread;
            // Without a match expression there would be no narrowing to compare, so the filters
            // are required to produce one.
            ASSERT_TRUE(filter_match_expression(query.filter)) << from << subject;
            auto built = message_query_sql(query, "id");
            built.sql += " ORDER BY date DESC,rowid DESC LIMIT 300";
            std::vector<std::string> expected;
            // Runs the conditions directly with the list's own order to get the expected ids. The
            // check at the end that they are not empty keeps two empty lists from passing as
            // agreement.
            StoreProbe::with_connection(*store, [&](sql::Connection& c) {
                return sql::for_each_row(c, built.sql, built.params, [&](const sql::Statement& row) -> Result<void> {
                    expected.emplace_back(row.column_text(0));
                    return {};
                });
            });
            auto listed = store->load_messages(query);
            ASSERT_TRUE(listed) << listed.error().full();
            std::vector<std::string> got;
            for (const MailMessage& m : *listed) got.push_back(m.id);
            EXPECT_EQ(got, expected) << from << " / " << subject << " / " << unread;
            EXPECT_FALSE(expected.empty()) << from << " / " << subject;
        }
    }
}

}  // namespace
}  // namespace quillery
