#include <algorithm>
#include <array>
#include <chrono>
#include <limits>

#include "core/unicode.h"
#include "models/style_profile.h"
#include "store/contact_table.h"
#include "store/mail_archive.h"
#include "store/record_readers.h"

namespace quillery {

namespace {

constexpr std::array<std::string_view, 8> automatic_sender_marks = {
    "noreply", "no-reply", "donotreply", "notifiche", "notification", "newsletter", "mailer-daemon", "info@"};

std::vector<MailMessage> filter_awaiting_senders(std::vector<MailMessage> messages, const std::set<std::string>& own,
                                                 std::uint64_t limit) {
    std::vector<MailMessage> kept;
    for (MailMessage& message : messages) {
        if (kept.size() >= limit) break;
        const std::string address = unicode::to_lower(message.fromAddress);
        if (own.contains(address)) continue;
        const bool automatic = std::ranges::any_of(
            automatic_sender_marks, [&](std::string_view mark) { return address.find(mark) != std::string::npos; });
        if (!automatic) kept.push_back(std::move(message));
    }
    return kept;
}

// Every sighting of a contact: the senders of received mail (weight 1) and
// the To and Cc recipients of sent mail (weight 3), addresses lower-cased.
constexpr std::string_view contact_candidates_sql =
    "(SELECT fromName AS name,lower(fromAddress) AS address,1 AS weight,date FROM message WHERE folderRole NOT IN "
    "('sent','drafts','junk','trash') UNION ALL SELECT json_extract(j.value,'$.name'),"
    "lower(json_extract(j.value,'$.address')),3,m.date FROM message m,json_each(m.toList) j WHERE "
    "m.folderRole='sent' UNION ALL SELECT json_extract(j.value,'$.name'),lower(json_extract(j.value,"
    "'$.address')),3,m.date FROM message m,json_each(m.ccList) j WHERE m.folderRole='sent')";

std::string over_candidates(std::string_view head, std::string_view tail) {
    std::string text(head);
    return text.append(contact_candidates_sql).append(tail);
}

// A row of (name, address, lowered name, weight, latest date) added to the
// contact it belongs to. A value the suggestion query could not read as
// text stays with its contact as the error that query would give.
void add_sighting(std::vector<ContactTable::Contact>& contacts, const sql::Statement& row) {
    const bool address_is_text = row.column_type(1) == sql::ColumnType::text;
    const std::string_view address = address_is_text ? row.column_text(1) : std::string_view();
    if (contacts.empty() || contacts.back().address != address || contacts.back().address_is_text != address_is_text) {
        ContactTable::Contact contact;
        contact.address = std::string(address);
        contact.address_is_text = address_is_text;
        if (!address_is_text) contact.error = row.text_at(1).error();
        contacts.push_back(std::move(contact));
    }
    ContactTable::Contact& contact = contacts.back();
    ContactTable::Sighting sighting;
    const sql::ColumnType name_type = row.column_type(0);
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

std::uint64_t saturating_triple(std::uint64_t value) {
    constexpr auto max = std::numeric_limits<std::uint64_t>::max();
    return value > max / 3 ? max : value * 3;
}

}  // namespace

Result<std::vector<MailMessage>> MailArchive::awaiting_reply_messages(std::int64_t days, std::uint64_t limit) const {
    using std::chrono::seconds;
    const UtcTime now = utc_now();
    const std::int64_t day_count = days < 0 ? 0 : days;
    // The largest span a millisecond count holds, in seconds.
    constexpr std::int64_t largest_span = 9'223'372'036'854'775;
    if (day_count > largest_span / 86'400) return fail("Invalid days");
    const std::int64_t span = day_count * 86'400;
    // UtcTime counts nanoseconds in 64 bits: its first moment is in 1677.
    const std::int64_t earliest = std::chrono::duration_cast<seconds>(UtcTime::min().time_since_epoch()).count() + 1;
    const std::int64_t now_seconds = std::chrono::duration_cast<seconds>(now.time_since_epoch()).count();
    if (now_seconds - span < earliest) return fail("Invalid date range");
    const UtcTime cutoff = now - seconds(span);

    auto accounts = load_accounts();
    if (!accounts) return fail(accounts.error());
    std::set<std::string> own;
    for (const Account& account : *accounts) own.insert(unicode::to_lower(account.email));

    auto candidates = with_connection([&](sql::Connection& c) {
        return query_messages(c,
                              "SELECT * FROM message WHERE folderRole='inbox' AND isAnswered=0 AND date>=? "
                              "ORDER BY date DESC LIMIT ?",
                              {sql::text(format_store_datetime(cutoff)), sql::capped(saturating_triple(limit))});
    });
    if (!candidates) return fail(candidates.error());
    return filter_awaiting_senders(std::move(*candidates), own, limit);
}

Result<TaskScoreContext> MailArchive::load_task_score_context(UtcTime now, const std::optional<IdSet>& accountIds) const {
    TaskScoreContext context;
    context.now = now;
    if (!accountIds) {
        auto stored = get_setting("style.profile");
        if (stored && *stored) {
            if (auto profile = parse_writing_style_profile(**stored)) {
                for (const ContactStyle& contact : profile->contacts) {
                    context.sentCounts[unicode::to_lower(contact.address)] = contact.messageCount;
                }
            }
        }
        if (!context.sentCounts.empty()) return context;
    }
    MessageQuery query;
    query.role = FolderRole::sent;
    query.accountIds = accountIds;
    query.limit = 1000;
    auto sent = load_messages(query);
    if (!sent) return fail(sent.error());
    for (const MailMessage& message : *sent) {
        for (const MailAddress& to : message.toList) ++context.sentCounts[unicode::to_lower(to.address)];
    }
    return context;
}

Result<std::vector<MailAddress>> MailArchive::suggest_contacts(std::string_view text, std::uint64_t limit) const {
    const auto typed = contact_search_text(text);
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
    std::erase_if(*rows, [](const MailAddress& a) { return a.address.find('@') == std::string::npos; });
    return rows;
}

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

Result<std::set<std::string>> MailArchive::sent_recipient_domains() const {
    return with_connection([](sql::Connection& c) -> Result<std::set<std::string>> {
        std::set<std::string> domains;
        auto read = sql::for_each_row(c,
            // The newest sent rows are read once for both lists.
            "WITH m AS MATERIALIZED (SELECT toList,ccList FROM message WHERE folderRole='sent' ORDER BY date DESC "
            "LIMIT 5000) SELECT DISTINCT lower(substr(a,instr(a,'@')+1)) FROM (SELECT json_extract(j.value,'$.address') "
            "AS a FROM m,json_each(m.toList) j UNION ALL SELECT json_extract(j.value,'$.address') FROM m,"
            "json_each(m.ccList) j) WHERE instr(a,'@')>0",
            {}, [&](const sql::Statement& row) -> Result<void> {
                auto domain = row.text_at(0);
                if (!domain) return fail(domain.error());
                domains.insert(std::move(*domain));
                return {};
            });
        if (!read) return fail(read.error());
        return domains;
    });
}

}  // namespace quillery
