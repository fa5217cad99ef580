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
// The check gives up past these.
constexpr std::uint64_t most_failed_rows = 256;
constexpr std::uint64_t most_failed_bytes = 1 << 20;
constexpr std::uint64_t failed_per_held = 16;

bool spent(const TokenCheckCounts& counts) {
    const std::uint64_t failed = counts.rows - counts.held;
    return failed > counts.held * failed_per_held &&
           (failed >= most_failed_rows || counts.failed_bytes >= most_failed_bytes);
}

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

std::vector<std::string> split_at_spaces(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.emplace_back(text.substr(at, std::min<std::size_t>(end - at, longest_word)));
        at = end + 1;
    }
    return words;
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
        return result == walk_ended ? SQLITE_OK : result;
    }
};

namespace {

// hasTokenPrefixes: the prefixes are parsed once per statement (they are its
// bound parameter) and the texts walked until every prefix has been seen.
void has_token_prefixes(sqlite3_context* context, int count, sqlite3_value** values) {
    auto& tokens = *static_cast<IndexTokens*>(sqlite3_user_data(context));
    std::unique_ptr<std::vector<std::string>> parsed;
    auto* prefixes = static_cast<const std::vector<std::string>*>(sqlite3_get_auxdata(context, 0));
    if (prefixes == nullptr) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
        parsed = std::make_unique<std::vector<std::string>>(
            split_at_spaces(text ? std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(values[0])))
                                 : std::string_view()));
        prefixes = parsed.get();
    }
    std::vector<bool> seen(prefixes->size(), false);
    std::size_t missing = prefixes->size();
    std::uint64_t bytes = 0;
    auto each = [&](std::string_view word) {
        for (std::size_t i = 0; i < prefixes->size(); ++i) {
            if (!seen[i] && word.starts_with((*prefixes)[i])) {
                seen[i] = true;
                --missing;
            }
        }
        return missing > 0;
    };
    for (int i = 1; i < count && missing > 0; ++i) {
        if (sqlite3_value_type(values[i]) == SQLITE_NULL) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[i]));
        if (text == nullptr) {
            sqlite3_result_error_nomem(context);
            return;
        }
        const std::string_view whole(text, static_cast<std::size_t>(sqlite3_value_bytes(values[i])));
        bytes += whole.size();
        if (const int walked = tokens.tokenizer().walk(FTS5_TOKENIZE_DOCUMENT, whole, each); walked != SQLITE_OK) {
            sqlite3_result_error_code(context, walked);
            return;
        }
    }
    TokenCheckCounts& counts = tokens.counts;
    ++counts.rows;
    if (missing == 0) ++counts.held;
    if (missing > 0) counts.failed_bytes += bytes;
    if (spent(counts)) {
        counts.gave_up = true;
        sqlite3_result_error(context, "Prefix check budget spent", -1);
        return;
    }
    sqlite3_result_int(context, missing == 0 ? 1 : 0);
    if (parsed) {
        sqlite3_set_auxdata(context, 0, parsed.release(),
                            [](void* kept) { delete static_cast<std::vector<std::string>*>(kept); });
    }
}

}  // namespace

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
    if (sqlite3_create_function_v2(db, token_prefixes_function.data(), -1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_DIRECTONLY, tokens, has_token_prefixes,
                                   nullptr, nullptr, nullptr) != SQLITE_OK) {
        Error error = connection.last_error();
        sqlite3_set_clientdata(db, client_data_key, nullptr, nullptr);
        return fail(std::move(error));
    }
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

}  // namespace quillery
