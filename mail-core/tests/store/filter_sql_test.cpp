#include <gtest/gtest.h>

#include "filter/filter_sql.h"
#include "store_builders.h"
#include "testing/store_probe.h"

namespace quillery {
namespace {

using testing::make_message;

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
    filter.from = " anna ;rossi, ,";
    filter.words = "fatt-2024";
    filter.without = "promo spam";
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
    EXPECT_EQ(params, (sql::Params{sql::text("%anna%"), sql::text("%anna%"), sql::text("%rossi%"),
                                   sql::text("%rossi%"), sql::text("\"fatt\"* AND \"2024\"*"),
                                   sql::text("\"promo\" OR \"spam\"")}));
    EXPECT_EQ(active_criteria_count(filter), 3u);
}

TEST(FilterSql, PeriodsAreRollingWindows) {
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
    EXPECT_GT(*today.start, now - std::chrono::hours(25));
}

// Each filter against the same rows: which subjects it keeps.
TEST(FilterSql, FiltersSelectTheExpectedRows) {
    testing::StoreWithAccount store;
    const UtcTime now = utc_now();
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
    auto with = [](auto set) {
        MessageFilter f;
        set(f);
        return f;
    };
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

}  // namespace
}  // namespace quillery
