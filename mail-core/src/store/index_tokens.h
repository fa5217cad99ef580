// The full-text index's own tokenizer, on one connection: the words it makes
// of a text, and an SQL function that tells whether a row's texts hold a word
// beginning with each of some prefixes. A search checks a short prefix this
// way on its candidate rows instead of asking the index for it, which would
// merge the lists of the thousands of words the prefix begins. Being the
// index's tokenizer (unicode61 with its defaults, as the table declares it),
// it folds case and diacritics and cuts words exactly as the index does.
// Internal to the store's sources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "store/sqlite_connection.h"

namespace quillery {

// hasTokenPrefixes(prefixes, text...) is 1 when each of the prefixes (words
// as the tokenizer makes them, separated by spaces) begins a word of one of
// the texts, else 0. A NULL text holds no word. It gives up, failing its
// statement, once the rows that failed the check since the counts were last
// reset are many (256, or 1 MiB of text walked) and sixteen times those that
// passed: the prefixes are rare among the rows, and asking the index for
// them is then cheaper than walking the rows' texts.
inline constexpr std::string_view token_prefixes_function = "hasTokenPrefixes";

struct TokenCheckCounts {
    std::uint64_t rows = 0;
    std::uint64_t held = 0;
    std::uint64_t failed_bytes = 0;  // of text walked in the rows that failed
    bool gave_up = false;
};

class IndexTokens {
public:
    // The connection's instance, made with the SQL function on first use; it
    // lives as long as the connection.
    static Result<IndexTokens*> of(sql::Connection& connection);

    // The words the index makes of a query's prefix string.
    Result<std::vector<std::string>> query_words(std::string_view text) const;

    TokenCheckCounts counts;

    struct Tokenizer;
    explicit IndexTokens(std::unique_ptr<Tokenizer> tokenizer);
    IndexTokens(const IndexTokens&) = delete;
    IndexTokens& operator=(const IndexTokens&) = delete;
    ~IndexTokens();
    const Tokenizer& tokenizer() const { return *tokenizer_; }

private:
    std::unique_ptr<Tokenizer> tokenizer_;
};

}  // namespace quillery
