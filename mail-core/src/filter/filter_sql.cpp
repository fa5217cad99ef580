/*
 * Turns a message filter into SQL conditions with bound parameters, and separately into a
 * full-text expression that narrows the search. Typed fields are first cut into terms; each
 * criterion in use then adds its own " AND ..." piece, and its values go into the parameter list
 * in the order of the "?" marks. The full-text expression may match more messages than the
 * conditions keep, but must not miss one they would keep. The criteria count repeats the same
 * emptiness tests, so a new criterion has to be added there too.
 */
#include "filter/filter_sql.h"

#include <date/tz.h>

#include "filter/search_terms.h"
#include "store/message_sql.h"
#include "core/unicode.h"
#include "text/plain_text.h"

namespace quillery {

namespace {

// One match of any term in either column is enough: two terms give four LIKE tests joined by OR,
// and four parameters. The parentheses keep those ORs from breaking up the surrounding AND chain.
// IFNULL lets a NULL column compare as empty text, so the group yields true or false rather than
// NULL.
void append_like_group(const std::vector<std::string>& terms, std::string_view first_column,
                       std::string_view second_column, std::string& sql, sql::Params& params) {
    if (terms.empty()) return;
    std::string group;
    for (const std::string& term : terms) {
        for (std::string_view column : {first_column, second_column}) {
            if (!group.empty()) group += " OR ";
            group += "IFNULL(";
            group += column;
            group += ",'') LIKE ? ESCAPE '\\'";
            params.push_back(sql::text(escape_like(term)));
        }
    }
    sql += " AND (" + group + ")";
}

std::optional<UtcTime> local_midnight(UtcTime now) {
    try {
        const auto* zone = date::current_zone();
        const auto local = zone->to_local(now);
        const auto midnight = date::floor<date::days>(local);
        const auto info = zone->get_info(midnight);
        // Where clocks jump forward over midnight, that local time does not exist. It has to be
        // caught here, because to_sys with a choose argument would quietly return the moment of
        // the jump.
        if (info.result == date::local_info::nonexistent) return std::nullopt;
        // When clocks going back make midnight occur twice, the first one is taken, so the whole
        // local day is covered.
        return zone->to_sys(midnight, date::choose::earliest);
    } catch (const std::exception&) {
        // Without a readable local time zone the day is taken in UTC.
        return date::floor<date::days>(now);
    }
}

}  // namespace

PeriodBounds period_bounds(FilterPeriod period, UtcTime now) {
    using std::chrono::seconds;
    // The windows are fixed lengths, not calendar units: week is 7 days, month 30, quarter 91 and
    // year 365. Recent periods set only a start and the "older" ones only an end.
    switch (period) {
        case FilterPeriod::any: return {};
        case FilterPeriod::today: {
            auto start = local_midnight(now);
            return {start ? *start : now - seconds(86'400), std::nullopt};
        }
        case FilterPeriod::week: return {now - seconds(604'800), std::nullopt};
        case FilterPeriod::month: return {now - seconds(2'592'000), std::nullopt};
        case FilterPeriod::quarter: return {now - seconds(7'862'400), std::nullopt};
        case FilterPeriod::year: return {now - seconds(31'536'000), std::nullopt};
        case FilterPeriod::olderThanMonth: return {std::nullopt, now - seconds(2'592'000)};
        case FilterPeriod::olderThanYear: return {std::nullopt, now - seconds(31'536'000)};
    }
    return {};
}

// The SQL passed in must already hold a WHERE condition, since every piece starts with " AND ". It
// must also read from a table reachable as `message`, which the label subquery names. Each "?" and
// its parameter are added together; separating them would shift the later bindings.
void append_filter_sql(const MessageFilter& filter, std::string& sql, sql::Params& params, UtcTime now) {
    append_like_group(list_terms(filter.from), "fromAddress", "fromName", sql, params);
    append_like_group(list_terms(filter.to), "toList", "ccList", sql, params);
    if (auto subject = unicode::trim(filter.subject); !subject.empty()) {
        sql += " AND subject LIKE ? ESCAPE '\\'";
        params.push_back(sql::text(escape_like(subject)));
    }
    // Every word must occur, each as a prefix: "inv 2024" becomes "inv"* AND "2024"*. Text without
    // a letter or digit yields no terms and so no condition, which also keeps an empty expression
    // away from MATCH.
    if (auto words = word_terms(filter.words); !words.empty()) {
        sql += " AND rowid IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?)";
        params.push_back(sql::text(fts_expression(words, "*", " AND ")));
    }
    // Any one of these words excludes a message, hence OR. There is no "*", so excluding "art"
    // does not drop a message that only has "article".
    if (auto without = word_terms(filter.without); !without.empty()) {
        sql += " AND rowid NOT IN (SELECT rowid FROM messageFts WHERE messageFts MATCH ?)";
        params.push_back(sql::text(fts_expression(without, "", " OR ")));
    }
    const PeriodBounds bounds = period_bounds(filter.period, now);
    // The start is inclusive and the end exclusive. For the same `now`, month and olderThanMonth
    // therefore share a boundary without overlapping.
    if (bounds.start) {
        sql += " AND date>=?";
        params.push_back(sql::text(format_store_datetime(*bounds.start)));
    }
    if (bounds.end) {
        sql += " AND date<?";
        params.push_back(sql::text(format_store_datetime(*bounds.end)));
    }
    if (filter.read == FilterReadState::unread) sql += " AND isSeen=0";
    if (filter.read == FilterReadState::read) sql += " AND isSeen=1";
    if (filter.flagged) sql += " AND isFlagged=1";
    if (filter.attachments) sql += " AND hasAttachments=1";
    if (filter.unanswered) sql += " AND isAnswered=0";
    // An empty label counts as no label. EXISTS tests for the label without repeating a message
    // row, as a join could.
    if (filter.label && !filter.label->empty()) {
        sql += " AND EXISTS(SELECT 1 FROM messageLabel ml WHERE ml.accountId=message.accountId AND ml.messageKey=";
        sql += message_key_sql;
        sql += " AND ml.labelId=?)";
        params.push_back(sql::text(*filter.label));
    }
}

std::optional<std::string> filter_match_expression(const MessageFilter& filter) {
    std::vector<std::string> parts;
    if (auto words = word_terms(filter.words); !words.empty()) parts.push_back(fts_expression(words, "*", " AND "));
    if (auto senders = list_terms(filter.from); !senders.empty()) {
        std::string any;
        for (const std::string& term : senders) {
            auto phrase = word_start_phrase(term);
            // Senders are alternatives, so one term that gives no phrase drops the whole sender
            // part. For "jo-ann, bob", keeping only "ann"* would lose messages that match just
            // "bob".
            if (!phrase) {
                any.clear();
                break;
            }
            any += any.empty() ? *phrase : " OR " + *phrase;
        }
        if (!any.empty()) parts.push_back("{fromAddress fromName} : (" + any + ")");
    }
    // Trimming matters here: a leading blank would count as a separator and demand a word start
    // that the condition on the trimmed subject does not ask for. "re: offer" gives {subject} :
    // "offer"*.
    if (auto phrase = word_start_phrase(unicode::trim(filter.subject))) parts.push_back("{subject} : " + *phrase);
    if (parts.empty()) return std::nullopt;
    std::string expression;
    // Each part gets its own parentheses, so an OR or a column filter inside it cannot reach into
    // the next part.
    for (const std::string& part : parts) expression += (expression.empty() ? "(" : " AND (") + part + ")";
    return expression;
}

// Each test adds 0 or 1, so a field counts once however many terms it holds. Fields with only
// separators, such as "," in `from`, count as unused.
std::size_t active_criteria_count(const MessageFilter& filter) {
    std::size_t count = 0;
    count += !list_terms(filter.from).empty();
    count += !list_terms(filter.to).empty();
    count += !unicode::trim(filter.subject).empty();
    count += !word_terms(filter.words).empty();
    count += !word_terms(filter.without).empty();
    count += filter.period != FilterPeriod::any;
    count += filter.read != FilterReadState::any;
    count += filter.flagged;
    count += filter.attachments;
    count += filter.unanswered;
    count += filter.label && !filter.label->empty();
    return count;
}

std::string folder_role_text(FolderRole role) { return std::string(to_string(role)); }

}  // namespace quillery
