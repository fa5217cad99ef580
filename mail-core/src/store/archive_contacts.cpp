/*
 * Derives contact knowledge from stored mail: who awaits a reply, how often people are written to,
 * which contacts match typed text, and which domains sent mail goes to. Contact suggestions and
 * the contact table read the same SQL of weighted sightings, and the awaiting list and its count
 * share one query and one sender filter; such pairs must change together. Recipient domains can be
 * read afresh or through a cache that the caller keeps between calls.
 */
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <unordered_map>

#include <fmt/format.h>

#include "core/unicode.h"
#include "models/style_profile.h"
#include "store/contact_table.h"
#include "store/mail_archive.h"
#include "store/record_readers.h"

namespace quillery {

namespace {

// Matched anywhere in a lowered address, so new entries must be in lower case.
constexpr std::array<std::string_view, 8> automatic_sender_marks = {
    "noreply", "no-reply", "donotreply", "notifiche", "notification", "newsletter", "mailer-daemon", "info@"};

// True for a sender who is neither the user nor an automatic one. The set own must already be
// lower-cased, as own_addresses makes it.
bool awaiting_sender(std::string_view from_address, const std::set<std::string>& own) {
    const std::string address = unicode::to_lower(from_address);
    if (own.contains(address)) return false;
    return std::ranges::none_of(automatic_sender_marks,
                                [&](std::string_view mark) { return address.find(mark) != std::string::npos; });
}

// Every sighting of a contact: the senders of received mail (weight 1) and
// the To and Cc recipients of sent mail (weight 3), addresses lower-cased.
constexpr std::string_view contact_candidates_sql =
    "(SELECT fromName AS name,lower(fromAddress) AS address,1 AS weight,date FROM message WHERE folderRole NOT IN "
    "('sent','drafts','junk','trash') UNION ALL SELECT json_extract(j.value,'$.name'),"
    "lower(json_extract(j.value,'$.address')),3,m.date FROM message m,json_each(m.toList) j WHERE "
    "m.folderRole='sent' UNION ALL SELECT json_extract(j.value,'$.name'),lower(json_extract(j.value,"
    "'$.address')),3,m.date FROM message m,json_each(m.ccList) j WHERE m.folderRole='sent')";

// Puts the candidates between head and tail without adding spaces, so head must end with "FROM "
// and tail must begin with a space.
std::string over_candidates(std::string_view head, std::string_view tail) {
    std::string text(head);
    return text.append(contact_candidates_sql).append(tail);
}

// A row of (name, address, lowered name, weight, latest date) added to the
// contact it belongs to. A value the suggestion query could not read as
// text stays with its contact as the error that query would give.
void add_sighting(std::vector<ContactTable::Contact>& contacts, const sql::Statement& row) {
    // Rows must come sorted by address, since only the last contact is compared. Two names under
    // one address followed by another address give two contacts, the first with two sightings.
    const bool address_is_text = row.column_type(1) == sql::ColumnType::text;
    const std::string_view address = address_is_text ? row.column_text(1) : std::string_view();
    // A value that is not text reads as an empty address here; comparing the flag as well keeps it
    // apart from a stored empty text.
    if (contacts.empty() || contacts.back().address != address || contacts.back().address_is_text != address_is_text) {
        ContactTable::Contact contact;
        contact.address = std::string(address);
        contact.address_is_text = address_is_text;
        // The address error is set first, and a name error below does not replace it.
        if (!address_is_text) contact.error = row.text_at(1).error();
        contacts.push_back(std::move(contact));
    }
    ContactTable::Contact& contact = contacts.back();
    ContactTable::Sighting sighting;
    const sql::ColumnType name_type = row.column_type(0);
    // A missing name leaves both the name and its lowered form unset; it is no error.
    if (name_type != sql::ColumnType::null) sighting.lowered = std::string(row.column_text(2));
    if (name_type == sql::ColumnType::text) {
        sighting.name = std::string(row.column_text(0));
    } else if (name_type != sql::ColumnType::null && !contact.error) {
        contact.error = row.text_at(0).error();
    }
    sighting.weight = row.column_int64(3);
    sighting.last = std::string(row.column_text(4));
    contact.sightings.push_back(std::move(sighting));
}

// Three times the value, or the largest number when that would overflow: 30 gives 90.
std::uint64_t saturating_triple(std::uint64_t value) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    return value > max / 3 ? max : value * 3;
}

constexpr std::string_view awaiting_candidates_sql =
    " FROM message WHERE folderRole='inbox' AND isAnswered=0 AND date>=? ORDER BY date DESC LIMIT ?";

// The cutoff of the last `days` days (none below 0) and the candidates' parameters.
Result<sql::Params> awaiting_params(std::int64_t days, std::uint64_t limit) {
    using std::chrono::seconds;
    const UtcTime now = utc_now();
    const std::int64_t day_count = days < 0 ? 0 : days;
    // The largest span a millisecond count holds, in seconds.
    constexpr std::int64_t largest_span = 9'223'372'036'854'775;
    // Tested by division, so the multiplication in the next step cannot overflow.
    if (day_count > largest_span / 86'400) return fail("Invalid days");
    const std::int64_t span = day_count * 86'400;
    // UtcTime counts nanoseconds in 64 bits: its first moment is in 1677.
    const std::int64_t earliest = std::chrono::duration_cast<seconds>(UtcTime::min().time_since_epoch()).count() + 1;
    const std::int64_t now_seconds = std::chrono::duration_cast<seconds>(now.time_since_epoch()).count();
    if (now_seconds - span < earliest) return fail("Invalid date range");
    const UtcTime cutoff = now - seconds(span);
    // Three times as many rows as wanted are read, because own and automatic senders are filtered
    // out afterwards; a limit of 10 reads up to 30.
    return sql::Params{sql::text(format_store_datetime(cutoff)), sql::capped(saturating_triple(limit))};
}

// The accounts' addresses, lower-cased.
Result<std::set<std::string>> own_addresses(const MailArchive& store) {
    auto accounts = store.load_accounts();
    if (!accounts) return fail(accounts.error());
    std::set<std::string> own;
    for (const Account& account : *accounts) own.insert(unicode::to_lower(account.email));
    return own;
}

}  // namespace

// Takes the newest unanswered inbox mail and keeps the messages whose sender passes
// awaiting_sender, up to limit. The result can be shorter than limit although older mail would
// qualify, since only the rows read are filtered.
Result<std::vector<MailMessage>> MailArchive::awaiting_reply_messages(std::int64_t days, std::uint64_t limit) const {
    auto params = awaiting_params(days, limit);
    if (!params) return fail(params.error());
    auto own = own_addresses(*this);
    if (!own) return fail(own.error());
    auto candidates = with_connection([&](sql::Connection& c) {
        return query_messages(c, "SELECT *" + std::string(awaiting_candidates_sql), *params);
    });
    if (!candidates) return fail(candidates.error());
    std::vector<MailMessage> kept;
    for (MailMessage& message : *candidates) {
        // Checked before adding, so a limit of 0 gives an empty list.
        if (kept.size() >= limit) break;
        if (awaiting_sender(message.fromAddress, *own)) kept.push_back(std::move(message));
    }
    return kept;
}

// Gives the number of messages awaiting_reply_messages would return for the same arguments, but
// reads the sender column alone. It must keep the same parameters, row query and filter to agree
// with the list.
Result<std::uint64_t> MailArchive::awaiting_reply_count(std::int64_t days, std::uint64_t limit) const {
    auto params = awaiting_params(days, limit);
    if (!params) return fail(params.error());
    auto own = own_addresses(*this);
    if (!own) return fail(own.error());
    return with_connection([&](sql::Connection& c) -> Result<std::uint64_t> {
        std::uint64_t kept = 0;
        auto read = sql::for_each_row(c, "SELECT fromAddress" + std::string(awaiting_candidates_sql), *params,
                                      [&](const sql::Statement& row) -> Result<void> {
                                          // Returning success does not end the query: the
                                          // remaining rows are still stepped through, but neither
                                          // read nor counted.
                                          if (kept >= limit) return {};
                                          auto address = row.text_at(0);
                                          if (!address) return fail(address.error());
                                          if (awaiting_sender(*address, *own)) ++kept;
                                          return {};
                                      });
        if (!read) return fail(read.error());
        return kept;
    });
}

// Gives the number of messages sent to each address. Without an account filter the counts of the
// stored style profile are used when there are any; otherwise the To recipients of sent mail are
// counted.
Result<TaskScoreContext> MailArchive::load_task_score_context(UtcTime now, const std::optional<IdSet>& accountIds) const {
    TaskScoreContext context;
    context.now = now;
    if (!accountIds) {
        auto stored = get_setting("style.profile");
        // A setting that is missing, unreadable or not parseable is no error here; the count from
        // sent mail takes over.
        if (stored && *stored) {
            if (auto profile = parse_writing_style_profile(**stored)) {
                for (const ContactStyle& contact : profile->contacts) {
                    context.sentCounts[unicode::to_lower(contact.address)] = contact.messageCount;
                }
            }
        }
        // A profile without contacts falls through to the count as well.
        if (!context.sentCounts.empty()) return context;
    }
    MessageQuery query;
    query.role = FolderRole::sent;
    query.accountIds = accountIds;
    // At most 1,000 sent messages are loaded, so the counts are a sample for a larger mailbox.
    query.limit = 1000;
    auto sent = load_messages(query);
    if (!sent) return fail(sent.error());
    for (const MailMessage& message : *sent) {
        for (const MailAddress& to : message.toList) ++context.sentCounts[unicode::to_lower(to.address)];
    }
    return context;
}

// Ranks the contacts whose address or name contains the typed text by their weighted sightings.
// Someone who sent five messages and received two scores 5 + 2 * 3 = 11, and the latest date
// decides between equal scores.
Result<std::vector<MailAddress>> MailArchive::suggest_contacts(std::string_view text, std::uint64_t limit) const {
    const auto typed = contact_search_text(text);
    // Text that gives no search term suggests nothing and skips the database.
    if (!typed) return std::vector<MailAddress>();
    const std::string pattern = "%" + *typed + "%";
    auto rows = with_connection([&](sql::Connection& c) -> Result<std::vector<MailAddress>> {
        std::vector<MailAddress> addresses;
        auto read = sql::for_each_row(c,
            over_candidates("SELECT MAX(name) AS name,address,SUM(weight) AS score,MAX(date) AS last FROM ",
                            " WHERE address LIKE ? OR lower(name) LIKE ? GROUP BY address ORDER BY score DESC,last DESC "
                            "LIMIT ?"),
            {sql::text(pattern), sql::text(pattern), sql::capped(limit)}, [&](const sql::Statement& row) -> Result<void> {
                std::optional<std::string> name;
                // MAX ignores NULL, so the name is missing only when none of the matching
                // sightings has one.
                if (row.column_type(0) != sql::ColumnType::null) {
                    auto n = row.text_at(0);
                    if (!n) return fail(n.error());
                    name = std::move(*n);
                }
                auto address = row.text_at(1);
                if (!address) return fail(address.error());
                addresses.push_back(make_mail_address(std::move(name), *address));
                return {};
            });
        if (!read) return fail(read.error());
        return addresses;
    });
    if (!rows) return fail(rows.error());
    // This comes after the SQL limit, so entries without an at sign have used up places and the
    // list can be shorter than limit.
    std::erase_if(*rows, [](const MailAddress& a) { return a.address.find('@') == std::string::npos; });
    return rows;
}

// Reads all sightings, summed per address and name, into a table built in memory. It applies no
// text filter and no limit.
Result<ContactTable> MailArchive::load_contact_table() const {
    return with_connection([](sql::Connection& c) -> Result<ContactTable> {
        std::vector<ContactTable::Contact> contacts;
        // One row per address and name, in the order and with the column
        // names and places of the suggestion query's rows.
        auto read = sql::for_each_row(c,
            over_candidates("SELECT name,address,lower(name),SUM(weight),MAX(date) FROM ",
                            " GROUP BY address,name ORDER BY address,name"),
            {}, [&](const sql::Statement& row) -> Result<void> {
                add_sighting(contacts, row);
                return {};
            });
        if (!read) return fail(read.error());
        return ContactTable(std::move(contacts));
    });
}

namespace {

// The recipients' domains of the rows of `sent` (a table of toList and
// ccList, with `extra` columns before the domain).
std::string domains_sql(std::string_view sent, std::string_view row_column, std::string_view head) {
    // The sent rows are materialized because both halves of the union read them, To first and then
    // Cc. Placeholder 1 puts the row column into both halves and placeholder 2 puts head before
    // the domain. With the at sign at position 4 the domain starts at position 5; an address
    // without one is dropped.
    return fmt::format(
        "WITH m AS MATERIALIZED ({0}) SELECT {2}lower(substr(a,instr(a,'@')+1)) FROM (SELECT {1}json_extract(j.value,"
        "'$.address') AS a FROM m,json_each(m.toList) j UNION ALL SELECT {1}json_extract(j.value,'$.address') FROM m,"
        "json_each(m.ccList) j) WHERE instr(a,'@')>0",
        sent, row_column, head);
}

constexpr std::string_view newest_sent_sql = "FROM message WHERE folderRole='sent' ORDER BY date DESC LIMIT 5000";
// 1,200 rows are read in three statements of 500, 500 and 200.
constexpr std::size_t rows_per_statement = 500;

// The domains of the given rows, by rowid.
Result<void> read_row_domains(sql::Connection& c, const std::vector<std::int64_t>& rowids,
                              std::unordered_map<std::int64_t, std::vector<std::string>>& out) {
    static const std::string text =
        domains_sql("SELECT rowid AS r,toList,ccList FROM message WHERE rowid IN (SELECT value FROM json_each(?))",
                    "m.r AS r,", "r,");
    for (std::size_t start = 0; start < rowids.size(); start += rows_per_statement) {
        // The ids are bound as one JSON array such as [4,7,9], so the statement text stays the
        // same for every batch size.
        std::string list = "[";
        for (std::size_t i = start; i < std::min(rowids.size(), start + rows_per_statement); ++i)
            list += fmt::format("{}{}", i == start ? "" : ",", rowids[i]);
        list += "]";
        auto read = sql::for_each_row(c, text, {sql::text(list)}, [&](const sql::Statement& row) -> Result<void> {
            auto domain = row.text_at(1);
            if (!domain) return fail(domain.error());
            out[row.column_int64(0)].push_back(std::move(*domain));
            return {};
        });
        if (!read) return read;
    }
    return {};
}

}  // namespace

// Reads the domains of the newest 5,000 sent messages in one query, with SQLite removing the
// duplicates.
Result<std::set<std::string>> MailArchive::sent_recipient_domains() const {
    static const std::string text = domains_sql("SELECT toList,ccList " + std::string(newest_sent_sql), "", "DISTINCT ");
    return with_connection([](sql::Connection& c) -> Result<std::set<std::string>> {
        std::set<std::string> domains;
        auto read = sql::for_each_row(c, text, {}, [&](const sql::Statement& row) -> Result<void> {
            auto domain = row.text_at(0);
            if (!domain) return fail(domain.error());
            domains.insert(std::move(*domain));
            return {};
        });
        if (!read) return fail(read.error());
        return domains;
    });
}

// Gives the same kind of set as the overload without a cache, but reads recipients only for rows
// that reuse does not know. The caller keeps reuse between calls, and it is replaced only after
// all reads have succeeded.
Result<std::set<std::string>> MailArchive::sent_recipient_domains(RecipientDomainReuse& reuse) const {
    static const std::string rows_text = "SELECT rowid,date " + std::string(newest_sent_sql);
    return with_connection([&](sql::Connection& c) -> Result<std::set<std::string>> {
        // One read transaction: the rows and their addresses come from one state of the file.
        return sql::in_transaction(c, [&]() -> Result<std::set<std::string>> {
            std::vector<std::string> rows;
            std::vector<std::int64_t> rowids;
            auto listed = sql::for_each_row(c, rows_text, {}, [&](const sql::Statement& row) -> Result<void> {
                // rows and rowids are filled together, so one index means the same message in
                // both. The key comes from the rowid and the date, and a row counts as known while
                // its key is unchanged.
                rows.push_back(stored_row_key(row));
                rowids.push_back(row.column_int64(0));
                return {};
            });
            if (!listed) return fail(listed.error());
            // The same keys in the same order mean the same messages, so the saved set is the
            // answer and no recipient is read.
            if (rows == reuse.rows) return reuse.domains;
            std::vector<std::int64_t> unknown;
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (!reuse.domains_by_row.contains(rows[i])) unknown.push_back(rowids[i]);
            std::unordered_map<std::int64_t, std::vector<std::string>> fresh;
            if (auto read = read_row_domains(c, unknown, fresh); !read) return fail(read.error());
            // Built anew from the current rows, so messages that have left the newest 5,000 drop
            // out of the cache along with domains only they had.
            RecipientDomainReuse next;
            for (std::size_t i = 0; i < rows.size(); ++i) {
                auto kept = reuse.domains_by_row.find(rows[i]);
                std::vector<std::string> found;
                if (kept != reuse.domains_by_row.end()) found = kept->second;
                else if (auto read = fresh.find(rowids[i]); read != fresh.end()) found = read->second;
                // The domains are copied into the set before the list is moved away in the next
                // step.
                next.domains.insert(found.begin(), found.end());
                next.domains_by_row.emplace(rows[i], std::move(found));
            }
            // rows can be moved only after the loop, which still takes its keys from it.
            next.rows = std::move(rows);
            reuse = std::move(next);
            return reuse.domains;
        });
    });
}

}  // namespace quillery
