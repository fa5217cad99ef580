/*
 * Runs SQLite's unicode61 tokenizer directly on texts, without a full-text query. One instance is
 * made per connection and kept in its client data, so later calls find it there. Both word
 * operations go through the same walk, which hands words to a callable that can end it early: one
 * collects a query's words, the other ticks off prefixes until none is missing. Prefixes are
 * compared byte for byte, so they must already be folded the way the first operation folds them.
 */
#include "store/index_tokens.h"

#include <sqlite3.h>

#include <algorithm>

namespace quillery {

namespace {

constexpr const char* client_data_key = "quillery.indexTokens";
// The index keeps a word's first 32768 bytes, of a text's and of a query's.
constexpr int longest_word = 32768;
// What a callback answers to end a walk early; the walk then succeeded.
constexpr int walk_ended = SQLITE_DONE;

// FTS5 hands out its API by writing through the pointer bound to the statement, so `api` is filled
// only by the step; the null check catches a row that came without it.
Result<fts5_api*> fts5_of(sql::Connection& connection) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(connection.raw(), "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return fail(connection.last_error());
    sqlite3_bind_pointer(statement, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    const int stepped = sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (stepped != SQLITE_ROW || api == nullptr) return fail("Full-text tokenizer unavailable");
    return api;
}

}  // namespace

struct IndexTokens::Tokenizer {
    fts5_tokenizer module{};
    Fts5Tokenizer* instance = nullptr;

    Tokenizer() = default;
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;
    ~Tokenizer() {
        if (instance) module.xDelete(instance);
    }

    // Calls `each` with the text's words in order while it answers true; an
    // SQLite result code.
    template <class Each>
    int walk(int flags, std::string_view text, Each& each) const {
        auto callback = [](void* context, int, const char* word, int size, int, int) -> int {
            const std::string_view kept(word, static_cast<std::size_t>(std::min(size, longest_word)));
            return (*static_cast<Each*>(context))(kept) ? SQLITE_OK : walk_ended;
        };
        const int result = module.xTokenize(instance, static_cast<void*>(&each), flags, text.data(),
                                            static_cast<int>(text.size()), callback);
        // xTokenize passes back the callback's own code when it stops, so a deliberate end has to
        // be turned into success here.
        return result == walk_ended ? SQLITE_OK : result;
    }
};

IndexTokens::IndexTokens(std::unique_ptr<Tokenizer> tokenizer) : tokenizer_(std::move(tokenizer)) {}

IndexTokens::~IndexTokens() = default;

Result<IndexTokens*> IndexTokens::of(sql::Connection& connection) {
    sqlite3* db = connection.raw();
    if (void* made = sqlite3_get_clientdata(db, client_data_key)) return static_cast<IndexTokens*>(made);
    auto api = fts5_of(connection);
    if (!api) return fail(api.error());
    auto tokenizer = std::make_unique<Tokenizer>();
    void* module_data = nullptr;
    if ((*api)->xFindTokenizer(*api, "unicode61", &module_data, &tokenizer->module) != SQLITE_OK ||
        tokenizer->module.xCreate(module_data, nullptr, 0, &tokenizer->instance) != SQLITE_OK) {
        return fail("Full-text tokenizer unavailable");
    }
    auto* tokens = new IndexTokens(std::move(tokenizer));
    // The connection owns the instance from here on, also when this fails.
    const auto release = [](void* kept) { delete static_cast<IndexTokens*>(kept); };
    if (sqlite3_set_clientdata(db, client_data_key, tokens, release) != SQLITE_OK) return fail(connection.last_error());
    return tokens;
}

Result<std::vector<std::string>> IndexTokens::query_words(std::string_view text) const {
    std::vector<std::string> words;
    auto each = [&](std::string_view word) {
        words.emplace_back(word);
        return true;
    };
    if (tokenizer_->walk(FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX, text, each) != SQLITE_OK)
        return fail("Full-text tokenizer failed");
    return words;
}

// For prefixes "inv" and "pay" and texts "Invoice 12" and "Payment due", "invoice" leaves one
// missing, "payment" leaves none, and "due" is not looked at. With no prefixes the answer is true
// and nothing is walked.
Result<bool> IndexTokens::begin_words(const std::vector<std::string>& prefixes,
                                      std::span<const std::string_view> texts) const {
    std::vector<bool> seen(prefixes.size(), false);
    std::size_t missing = prefixes.size();
    auto each = [&](std::string_view word) {
        for (std::size_t i = 0; i < prefixes.size(); ++i) {
            // The seen flag keeps a second match from lowering the unsigned count twice, which
            // could wrap it. A repeated prefix has its own slot, so one word settles both copies.
            if (!seen[i] && word.starts_with(prefixes[i])) {
                seen[i] = true;
                --missing;
            }
        }
        return missing > 0;
    };
    for (std::size_t i = 0; i < texts.size() && missing > 0; ++i) {
        if (!texts[i].empty() && tokenizer_->walk(FTS5_TOKENIZE_DOCUMENT, texts[i], each) != SQLITE_OK)
            return fail("Full-text tokenizer failed");
    }
    return missing == 0;
}

}  // namespace quillery
