// How a search asks the full-text index for the rows of its expression. The
// index answers a prefix term by merging the lists of all the words it
// begins, whole, however few rows are wanted: a prefix of few words is asked
// for as those words, and a short one (one or two letters, which begin
// thousands of words: the l of l'università, the n of "n. 843") is checked
// on the rows that the rest of the expression finds (or, with no rest, on
// the rows in date order), when the expression needs every one of its
// terms. Internal to the store's sources.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "store/index_tokens.h"
#include "store/sqlite_connection.h"

namespace quillery {

struct MatchPlan {
    // The expression as the index answers it whole: the same rows.
    std::string whole;
    // What the index is asked when the short prefixes are checked on the
    // rows it gives; empty when every row is a candidate.
    std::string indexed;
    // The short prefixes, as the index's words; none when none is left out,
    // `indexed` then being `whole`.
    std::vector<std::string> checked;
};

// Makes the connection ready to plan: the index's word list as
// temp.messageFtsWords, in its own temporary schema, and its tokenizer.
Result<IndexTokens*> prepare_match_plans(sql::Connection& connection);

// Reads the index's word list through temp.messageFtsWords
// (prepare_match_plans).
Result<MatchPlan> plan_match(sql::Connection& connection, const IndexTokens& tokens, std::string_view expression);

}  // namespace quillery
