// The full-text index's own tokenizer, on one connection: the words it makes
// of a text, and whether a row's texts hold a word beginning with each of
// some prefixes. A search checks a short prefix this way on its candidate
// rows instead of asking the index for it, which would merge the lists of
// the thousands of words the prefix begins. Being the index's tokenizer
// (unicode61 with its defaults, as the table declares it), it folds case and
// diacritics and cuts words exactly as the index does. It is reached through
// the FTS5 API and registers nothing on the connection, which other programs
// share. Internal to the store's sources.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "store/sqlite_connection.h"

namespace quillery {

// What the connection's last search found checking its rows (checked_rows.h).
struct TokenCheckCounts {
    std::uint64_t rows = 0;
    std::uint64_t held = 0;
    std::uint64_t failed_bytes = 0;  // of text walked in the rows that failed
    bool gave_up = false;
};

class IndexTokens {
public:
    // The connection's instance, made on first use; it lives as long as the
    // connection.
    static Result<IndexTokens*> of(sql::Connection& connection);

    // The words the index makes of a query's prefix string.
    Result<std::vector<std::string>> query_words(std::string_view text) const;

    // Whether each of the prefixes (words as query_words makes them) begins
    // a word of one of the texts. The texts are walked until every prefix
    // has been seen.
    Result<bool> begin_words(const std::vector<std::string>& prefixes, std::span<const std::string_view> texts) const;

    TokenCheckCounts counts;

    struct Tokenizer;
    explicit IndexTokens(std::unique_ptr<Tokenizer> tokenizer);
    IndexTokens(const IndexTokens&) = delete;
    IndexTokens& operator=(const IndexTokens&) = delete;
    ~IndexTokens();

private:
    std::unique_ptr<Tokenizer> tokenizer_;
};

}  // namespace quillery
