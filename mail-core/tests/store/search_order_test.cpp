// Full-text searches read newest first without ordering every match; they
// must give the rows, and the order, of ordering every match. Each search
// here is compared with "ORDER BY date DESC,rowid DESC" over its whole match,
// on stores whose rowids follow the dates, come in two runs (an account whose
// older mail was stored later), or follow no order at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <functional>
#include <random>
#include <set>

#include "filter/search_terms.h"
#include "store/index_tokens.h"
#include "store/message_sql.h"
#include "store_builders.h"

namespace quillery {
namespace {

using testing::exec;
using testing::make_account;
using testing::make_folder;
using testing::make_message;

enum class Layout { in_date_order, two_runs, shuffled };

constexpr int kMessages = 3000;

// Words by density: "comune" in every other message, "medio" in one of 40,
// "raro" in one old message, "vecchio" in every message of the older half
// and none of the newer, "nuovo" in the newest 30.
void words_by_density(MailMessage& m, int i) {
    std::string words = i % 2 == 0 ? "comune" : "altro";
    if (i % 40 == 3) words += " medio";
    if (i == 17) words += " raro";
    words += i < kMessages / 2 ? " vecchio" : "";
    if (i >= kMessages - 30) words += " nuovo";
    m.subject = m.snippet = fmt::format("{} numero {}", words, i);
}

// `count` messages, their texts written by `write`. Every tenth message has
// the date of the one before; the folders cycle through every role.
struct VariedStore {
    explicit VariedStore(Layout layout, void (*write)(MailMessage&, int) = words_by_density, int count = kMessages) {
        auto opened = open_memory_store();
        EXPECT_TRUE(opened) << opened.error().full();
        store.emplace(std::move(*opened));
        for (const char* id : {"a1", "a2"}) {
            EXPECT_TRUE(store->upsert_account(make_account(id, std::string(id) + "@example.com")));
            for (FolderRole role : {FolderRole::inbox, FolderRole::sent, FolderRole::archive, FolderRole::trash,
                                    FolderRole::junk, FolderRole::other}) {
                folders.push_back(make_folder(fmt::format("{}-{}", id, to_string(role)), id, role));
            }
        }
        EXPECT_TRUE(store->upsert_folders(folders));
        std::vector<MailMessage> messages;
        for (int i = 0; i < count; ++i) {
            const Folder& folder = folders[static_cast<std::size_t>(i * 7) % folders.size()];
            auto m = make_message(folder, i, "");
            write(m, i);
            m.date = testing::at("2024-01-01 00:00:00.000") + std::chrono::minutes(i % 10 == 0 && i > 0 ? i - 1 : i);
            m.isSeen = i % 3 != 0;
            messages.push_back(std::move(m));
        }
        store_in(std::move(messages), layout);
    }

    // Rowids far apart where rows of neighbouring dates were stored at
    // different times; the full-text index is rebuilt for the moved rowids.
    void store_in(std::vector<MailMessage> messages, Layout layout) {
        switch (layout) {
            case Layout::in_date_order: break;
            case Layout::two_runs:
                std::stable_partition(messages.begin(), messages.end(),
                                      [](const MailMessage& m) { return m.accountId == "a1"; });
                break;
            case Layout::shuffled: std::shuffle(messages.begin(), messages.end(), std::mt19937(7)); break;
        }
        EXPECT_TRUE(store->upsert_messages(messages));
        const char* spread = layout == Layout::two_runs   ? "UPDATE message SET rowid=rowid+1000000 WHERE accountId='a2'"
                             : layout == Layout::shuffled ? "UPDATE message SET rowid=rowid*5000"
                                                          : nullptr;
        if (spread) {
            EXPECT_TRUE(exec(*store, spread));
        }
        EXPECT_TRUE(exec(*store, "INSERT INTO messageFts(messageFts) VALUES('rebuild')"));
    }

    const MailArchive& operator*() const { return *store; }
    const MailArchive* operator->() const { return &*store; }
    std::optional<MailArchive> store;
    std::vector<Folder> folders;
};

std::vector<std::string> ids(const Result<std::vector<MailMessage>>& messages) {
    EXPECT_TRUE(messages) << messages.error().full();
    std::vector<std::string> out;
    if (messages)
        for (const MailMessage& m : *messages) out.push_back(m.id);
    return out;
}

// The ids of "SELECT id FROM message WHERE 1<conditions> AND rowid IN (the
// match) ORDER BY date DESC,rowid DESC LIMIT ?".
std::vector<std::string> ordered_whole(const MailArchive& store, const std::string& conditions, sql::Params params,
                                       const std::string& expression, std::uint64_t limit) {
    params.push_back(sql::text(expression));
    params.push_back(sql::capped(limit));
    auto read = StoreProbe::with_connection(store, [&](sql::Connection& c) -> Result<std::vector<std::string>> {
        std::vector<std::string> out;
        auto rows = sql::for_each_row(
            c,
            "SELECT id FROM message WHERE 1" + conditions +
                " AND rowid IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?) ORDER BY date DESC,rowid DESC "
                "LIMIT ?",
            params, [&](const sql::Statement& row) -> Result<void> {
                out.emplace_back(row.column_text(0));
                return {};
            });
        if (!rows) return fail(rows.error());
        return out;
    });
    EXPECT_TRUE(read) << read.error().full();
    return read ? *read : std::vector<std::string>{};
}

std::set<std::string> id_set(const std::vector<std::string>& ids) { return {ids.begin(), ids.end()}; }

std::string prefix_expression(std::string_view text) {
    return fts_expression(word_terms(text), "*", " AND ");
}

// What a list query with words must give: its other conditions and the
// whole match of its words.
std::vector<std::string> list_ordered_whole(const MailArchive& store, const MessageQuery& query) {
    MessageQuery rest = query;
    rest.filter.words.clear();
    BuiltQuery built = message_query_sql(rest, "id");
    const std::string conditions = built.sql.substr(std::string("SELECT id FROM message WHERE 1").size());
    return ordered_whole(store, conditions, built.params, prefix_expression(query.filter.words), query.limit);
}

const std::vector<std::string> texts = {"comune", "medio", "raro", "vecchio", "nuovo", "comune medio",
                                        "vecchio nuovo", "assente", "com", "c", "numero 29"};
const std::vector<std::uint64_t> limits = {1, 7, 20, 100, 500, 5000, std::numeric_limits<std::uint64_t>::max()};

class SearchOrder : public ::testing::TestWithParam<Layout> {};

TEST_P(SearchOrder, PaletteSearchGivesTheNewestOfTheWholeMatch) {
    VariedStore store(GetParam());
    const std::vector<std::pair<std::optional<IdSet>, std::string>> scopes = {
        {std::nullopt, ""}, {IdSet{"a1"}, " AND accountId IN ('a1')"}, {IdSet{}, " AND 0"}};
    for (const std::string& text : texts) {
        for (std::uint64_t limit : limits) {
            for (const auto& [accounts, condition] : scopes) {
                SCOPED_TRACE(fmt::format("{} / {} / {}", text, limit, condition));
                EXPECT_EQ(ids(store->find_messages(text, accounts, limit)),
                          ordered_whole(*store, condition, {}, prefix_expression(text), limit));
            }
        }
    }
    EXPECT_TRUE(ids(store->find_messages("comune", std::nullopt, 0)).empty());
}

TEST_P(SearchOrder, AgentSearchKeepsItsBudgetAndCap) {
    VariedStore store(GetParam());
    // A row over the size budget matches but is never returned.
    auto huge = make_message(store.folders[0], 99'999, "comune " + std::string(70'000, 'x'));
    huge.date = testing::at("2030-01-01 00:00:00.000");
    ASSERT_TRUE(store->upsert_messages({huge}));
    const std::string budget = fmt::format(" AND ({}) <= {}", message_row_size_sql, message_row_budget);
    for (const std::string& text : texts) {
        for (std::uint64_t limit : {1ull, 20ull, 100ull, 1000ull}) {
            SCOPED_TRACE(fmt::format("{} / {}", text, limit));
            EXPECT_EQ(ids(store->agent_search_messages(text, IdSet{"a1", "a2"}, limit)),
                      ordered_whole(*store, budget + " AND accountId IN ('a1','a2')", {}, prefix_expression(text),
                                    std::min<std::uint64_t>(limit, 100)));
        }
    }
}

// The list's search and a saved filter's words go through the list query,
// with their place, flags and other criteria.
TEST_P(SearchOrder, ListWordsGiveTheNewestOfTheWholeMatch) {
    VariedStore store(GetParam());
    std::vector<MessageQuery> queries(5);
    queries[0].role = FolderRole::inbox;
    queries[1].folderId = "a2-archive";
    queries[2].excludeTrashJunk = true;
    queries[3].unreadOnly = true;
    queries[3].filter.subject = "numero";
    queries[4].accountIds = IdSet{"a2"};
    queries[4].filter.without = "medio";
    for (std::size_t query_index = 0; query_index < queries.size(); ++query_index) {
        MessageQuery query = queries[query_index];
        for (const std::string& text : texts) {
            for (std::uint64_t limit : {1ull, 7ull, 500ull}) {
                query.filter.words = text;
                query.limit = limit;
                SCOPED_TRACE(fmt::format("{} / {} / {}", text, limit, query_index));
                EXPECT_EQ(ids(store->load_messages(query)), list_ordered_whole(*store, query));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SearchOrder,
                         ::testing::Values(Layout::in_date_order, Layout::two_runs, Layout::shuffled));

// Dates the store never writes (a number) order before every text date; the
// walk stops at them and the match is ordered from there.
TEST(SearchOrderEdges, RowsDatedByANumberAreStillFound) {
    VariedStore store(Layout::in_date_order);
    ASSERT_TRUE(exec(*store,
                     "INSERT INTO message(id,accountId,folderId,folderRole,uid,threadKey,subject,fromAddress,toList,"
                     "ccList,date,isSeen,isFlagged,isAnswered,hasAttachments,snippet,bodyFetched) VALUES"
                     "('n|1','a1','a1-inbox','inbox',1,'t','altro','b@x','[]','[]',20240101,0,0,0,0,'',0)"));
    for (const std::string& text : {std::string("comune"), std::string("raro"), std::string("nuovo")}) {
        EXPECT_EQ(ids(store->find_messages(text, std::nullopt, 5000)),
                  ordered_whole(*store, "", {}, prefix_expression(text), 5000));
    }
}

// ---- Short words ----
// A one- or two-letter word begins thousands of indexed words; the search
// checks it on the rows its longer words find (or, alone, on the rows in
// date order) instead of asking the index. The rows and their order must
// stay those of asking the index for the whole query.

// How many rows the last search checked a short word on.
std::uint64_t rows_checked(const MailArchive& store) {
    auto tokens = StoreProbe::with_connection(store, [](sql::Connection& c) { return IndexTokens::of(c); });
    EXPECT_TRUE(tokens) << tokens.error().full();
    return tokens ? (*tokens)->counts.rows : 0;
}

TEST(ShortWordSearch, ElisionsAndInitialsKeepTheirMeaning) {
    testing::StoreWithAccount store;
    std::vector<MailMessage> messages;
    const auto add = [&](const std::string& subject) {
        auto m = make_message(store.inbox, static_cast<std::int64_t>(messages.size()), subject);
        m.fromName = "Bruno";
        m.fromAddress = "bruno@posta.it";
        m.date = testing::at("2024-01-01 00:00:00.000") + std::chrono::minutes(messages.size());
        messages.push_back(std::move(m));
    };
    // Enough words of each short letter that none is asked of the index.
    for (const char* letter : {"d", "l", "n", "c", "e"}) {
        for (int k = 0; k < 40; ++k) add(fmt::format("{}{}x", letter, k));
    }
    const std::vector<std::string> subjects = {
        "Lettera da D'Angelo",          // 200
        "Angelo Rossi scrive",          // 201: angelo, but no word begins with d
        "D’ANGELO con apostrofo",       // 202
        "dangelo attaccato",            // 203: no word begins with angelo
        "Angelo e Daniela",             // 204: d begins daniela
        "Iscrizione all'università",    // 205: no word begins with l
        "L'Università di Pisa",         // 206
        "l’universita senza accento",   // 207
        "Fattura n. 843 del 2026",      // 208
        "Fattura 843 saldata",          // 209: no word begins with n
        "fattura numero 8430",          // 210
        "FATTURA N°843",                // 211
        "Élodie, fattura 843",          // 212: no word begins with n
        "C'è posta",                    // 213
        "Che bella cosa",               // 214: no word begins with e
    };
    for (const std::string& subject : subjects) add(subject);
    ASSERT_TRUE(store->upsert_messages(messages));
    const auto uid_ids = [&](std::initializer_list<int> uids) {
        std::vector<std::string> out;
        for (int uid : uids) out.push_back(fmt::format("a1-inbox|{}", uid));
        return out;
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"D'Angelo", uid_ids({204, 202, 200})},
        {"Angelo", uid_ids({204, 202, 201, 200})},
        {"l'università", uid_ids({207, 206})},
        {"Fattura n. 843", uid_ids({211, 210, 208})},
        {"c'è", uid_ids({213})},
    };
    std::vector<std::string> every_id;
    for (const MailMessage& m : messages) every_id.push_back(m.id);
    MessageQuery query;
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ids(store->find_messages(text, std::nullopt, 7)), expected);
        EXPECT_EQ(ordered_whole(*store, "", {}, prefix_expression(text), 7), expected);
        EXPECT_EQ(ids(store->agent_search_messages(text, IdSet{"a1"}, 20)), expected);
        query.filter.words = text;
        EXPECT_EQ(store->count_messages(query), static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(store->filter_message_ids(every_id, query.filter), id_set(expected));
    }
    // The short words were checked on rows, not asked of the index, by
    // every caller (a search without them checks none).
    query.filter.words = "D'Angelo";
    const std::vector<std::pair<const char*, std::function<bool()>>> callers = {
        {"search", [&] { return store->find_messages("D'Angelo", std::nullopt, 7).has_value(); }},
        {"count", [&] { return store->count_messages(query).has_value(); }},
        {"filter", [&] { return store->filter_message_ids(every_id, query.filter).has_value(); }},
    };
    for (const auto& [caller, run] : callers) {
        SCOPED_TRACE(caller);
        ASSERT_TRUE(store->find_messages("Fattura", std::nullopt, 7));
        ASSERT_EQ(rows_checked(*store), 0u);
        ASSERT_TRUE(run());
        EXPECT_GT(rows_checked(*store), 0u);
    }
}

// Checking a word that few rows begin on long texts costs more than asking
// the index; the search gives up the check and asks for the whole query.
TEST(ShortWordSearch, ARareShortWordAmongLongTextsIsAskedOfTheIndex) {
    testing::StoreWithAccount store;
    std::vector<MailMessage> messages;
    for (int uid = 0; uid < 40; ++uid) {
        auto m = make_message(store.inbox, uid, fmt::format("fattura {}", uid));
        m.date = testing::at("2024-01-01 00:00:00.000") + std::chrono::minutes(uid);
        m.textBody = std::string(100'000, 'x') + (uid == 3 ? " qui" : "");
        messages.push_back(std::move(m));
    }
    ASSERT_TRUE(store->upsert_messages(messages));
    const auto gave_up = [&] {
        auto tokens = StoreProbe::with_connection(*store, [](sql::Connection& c) { return IndexTokens::of(c); });
        return tokens && (*tokens)->counts.gave_up;
    };
    MessageQuery query;
    query.filter.words = "fattura q";
    for (bool count : {false, true}) {
        SCOPED_TRACE(count ? "count" : "search");
        ASSERT_TRUE(store->find_messages("fattura", std::nullopt, 7));
        ASSERT_FALSE(gave_up());
        if (count) {
            EXPECT_EQ(store->count_messages(query), 1);
        } else {
            EXPECT_EQ(ids(store->find_messages("fattura q", std::nullopt, 7)), std::vector<std::string>{"a1-inbox|3"});
        }
        EXPECT_TRUE(gave_up());
    }
}

// Other programs share the database and must be able to run any statement
// on it: searching adds no SQL function, collation or module of its own.
TEST(ShortWordSearch, LeavesTheConnectionAsSQLiteMadeIt) {
    const auto names = [](sql::Connection& c) -> Result<std::vector<std::string>> {
        std::vector<std::string> out;
        for (const char* list : {"function_list", "collation_list", "module_list"}) {
            auto read = sql::for_each_row(c, fmt::format("SELECT '{}',name FROM pragma_{} ORDER BY 2", list, list), {},
                                          [&](const sql::Statement& row) -> Result<void> {
                                              out.push_back(fmt::format("{} {}", row.column_text(0), row.column_text(1)));
                                              return {};
                                          });
            if (!read) return fail(read.error());
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    auto plain = sql::Connection::open(":memory:", 0x6);
    ASSERT_TRUE(plain) << plain.error().full();
    // SQLite adds its JSON tables to a connection on their first use.
    ASSERT_TRUE(plain->run("SELECT count(*) FROM json_each('[]'),json_tree('[]')"));
    const auto own = names(*plain);
    ASSERT_TRUE(own) << own.error().full();

    testing::StoreWithAccount store;
    ASSERT_TRUE(store->upsert_messages({make_message(store.inbox, 1, "Lettera da D'Angelo")}));
    EXPECT_EQ(ids(store->find_messages("D'Angelo", std::nullopt, 7)), std::vector<std::string>{"a1-inbox|1"});
    EXPECT_GT(rows_checked(*store), 0u);
    const auto after = StoreProbe::with_connection(*store, names);
    ASSERT_TRUE(after) << after.error().full();
    std::vector<std::string> added;
    std::set_difference(after->begin(), after->end(), own->begin(), own->end(), std::back_inserter(added));
    EXPECT_EQ(added, std::vector<std::string>{});
}

// Words of letters that the tokenizer folds in every way it has (case,
// accents, ligatures, other scripts, accents written apart, numerals),
// between the separators texts hold. No letter is a c, m or q: "comune" is
// only in the even messages, and words that begin with q only in some odd
// ones, so a q is checked on hundreds of rows that fail.
const std::vector<std::string> letters = {"a", "b", "d", "e",  "l",  "n",  "s",        "t",  "A",  "D",
                                          "E", "L", "N", "0",  "1",  "8",  "à",        "è",  "é",  "É",
                                          "È", "ò", "ß", "ø",  "Ø",  "œ",  "ﬁ",        "İ",  "ı",  "σ",
                                          "Σ", "ς", "д", "Д",  "中", "ǅ",  "e\u0301", "²",  "٣",  "ⅷ"};
const std::vector<std::string> separators = {" ", " ", " ", "'", "’", "-", ".", "°", "😀", "\u00a0", "_"};

std::string random_words(std::mt19937& random, int count) {
    std::string text;
    for (int w = 0; w < count; ++w) {
        if (w > 0) text += separators[random() % separators.size()];
        for (std::size_t i = 0, length = 1 + random() % 5; i < length; ++i) text += letters[random() % letters.size()];
    }
    return text;
}

void random_texts(MailMessage& m, int i) {
    std::mt19937 random(static_cast<std::uint32_t>(i));
    m.subject = std::string(i % 2 == 0 ? "comune " : "") + (i % 7 == 0 ? "medio " : "") + random_words(random, 3);
    m.snippet = random_words(random, 4);
    if (i % 6 == 3) m.snippet += " q" + random_words(random, 1);
    m.fromName = random_words(random, 2);
    m.fromAddress = random_words(random, 1) + "@" + random_words(random, 1);
    if (i % 5 != 0) m.textBody = random_words(random, 6);
}

const std::vector<std::string> short_words = {"D", "è", "É", "ß", "ς", "Д", "ﬁ", "İ", "²", "q", "ab", "e\u0301"};

class ShortWordSearch : public ::testing::TestWithParam<Layout> {};

TEST_P(ShortWordSearch, EveryCallerGivesTheWholeMatch) {
    VariedStore store(GetParam(), random_texts, 1500);
    MessageQuery list;
    list.excludeTrashJunk = true;
    list.unreadOnly = true;
    // The ids an awaiting-reply list would hand over: every third message.
    std::vector<std::string> given_ids;
    for (int i = 0; i < 1500; i += 3) given_ids.push_back(fmt::format("{}|{}", store.folders[static_cast<std::size_t>(i * 7) % store.folders.size()].id, i));
    const std::set<std::string> given = id_set(given_ids);
    std::uint64_t checked = 0;
    for (std::size_t i = 0; i < short_words.size(); ++i) {
        const std::string& word = short_words[i];
        const std::string& other = short_words[(i + 5) % short_words.size()];
        for (const std::string& text : {word, "comune " + word, "l'" + word + " medio comune", word + " " + other}) {
            for (std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{7}}) {
                SCOPED_TRACE(fmt::format("{} / {}", text, limit));
                EXPECT_EQ(ids(store->find_messages(text, std::nullopt, limit)),
                          ordered_whole(*store, "", {}, prefix_expression(text), limit));
                checked += rows_checked(*store);
            }
            SCOPED_TRACE(text);
            EXPECT_EQ(ids(store->agent_search_messages(text, IdSet{"a2"}, 20)),
                      ordered_whole(*store,
                                    fmt::format(" AND ({}) <= {} AND accountId IN ('a2')", message_row_size_sql,
                                                message_row_budget),
                                    {}, prefix_expression(text), 20));
            list.filter.words = text;
            list.limit = 50;
            EXPECT_EQ(ids(store->load_messages(list)), list_ordered_whole(*store, list));
            MessageQuery all = list;
            all.limit = std::numeric_limits<std::uint64_t>::max();
            EXPECT_EQ(store->count_messages(all), static_cast<std::int64_t>(list_ordered_whole(*store, all).size()));
            MessageQuery filter_only;
            filter_only.filter = list.filter;
            filter_only.limit = all.limit;
            std::set<std::string> kept;
            for (const std::string& id : list_ordered_whole(*store, filter_only))
                if (given.contains(id)) kept.insert(id);
            EXPECT_EQ(store->filter_message_ids(given_ids, list.filter), kept);
        }
    }
    EXPECT_GT(checked, 0u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShortWordSearch, ::testing::Values(Layout::in_date_order, Layout::shuffled));

}  // namespace
}  // namespace quillery
