/*
 * Stores labels and their assignments to messages, and assigns labels automatically from earlier
 * examples. An assignment is tied to an account and a message key rather than to a message row, so
 * copies of one message in several folders share their labels. Its source matters throughout:
 * 'local' marks automatic assignments, which give way to the other sources, are left out of the
 * examples and can be cleared together. An automatic run loads labels, examples and candidates,
 * builds a model from them and writes the suggestions back as 'local' rows.
 */
#include <fmt/format.h>

#include <set>
#include <utility>

#include "filter/filter_sql.h"
#include "models/json_form.h"
#include "store/label_catalogue.h"
#include "store/mail_archive.h"
#include "store/message_sql.h"
#include "store/record_readers.h"

namespace quillery {

// An empty Message-ID counts as missing. The fallback for row id a7 is "id:a7";
// unread_counts_by_label takes this prefix apart with substr, and other queries compare the stored
// key with message_key_sql, so all of them must change together.
std::string message_key(const MailMessage& message) {
    if (message.messageId && !message.messageId->empty()) return *message.messageId;
    return "id:" + message.id;
}

namespace {

// Each pair binds two parameters, so a full batch binds 800. SQLite limits how many parameters one
// statement may have.
constexpr std::size_t pairs_per_statement = 400;

using MessageKey = std::pair<std::string, std::string>;

// Keeps the first message for each key, so the input order decides which copy survives; the
// callers sort by date descending and thus keep the newest. The account is part of the key, so the
// same Message-ID in two accounts stays as two messages.
std::vector<MailMessage> dedupe_by_message_key(std::vector<MailMessage> messages) {
    std::set<MessageKey> seen;
    std::vector<MailMessage> kept;
    for (MailMessage& message : messages) {
        if (seen.emplace(message.accountId, message_key(message)).second) kept.push_back(std::move(message));
    }
    return kept;
}

// Joins messages with their label ids by row id, in message order. Messages without an entry in
// labels are dropped, and each entry is used up once matched.
std::vector<MessageWithLabels> attach_message_labels(std::vector<MailMessage> messages, MessageLabels labels) {
    std::vector<MessageWithLabels> pairs;
    for (MailMessage& message : messages) {
        auto entry = labels.find(message.id);
        if (entry == labels.end()) continue;
        std::vector<std::string> ids = std::move(entry->second);
        labels.erase(entry);
        pairs.push_back({std::move(message), std::move(ids)});
    }
    return pairs;
}

// Adds or removes one label and returns the summed row changes, which can be lower than the number
// of messages. It opens no transaction itself and relies on the caller's, so that a failure part
// way does not leave half the rows written.
Result<std::uint64_t> write_label_rows(sql::Connection& c, const std::vector<MailMessage>& messages,
                                       const std::string& labelId, bool add, LabelSource source,
                                       const std::string& now) {
    std::set<MessageKey> handled;
    std::uint64_t total = 0;
    for (const MailMessage& message : messages) {
        const std::string key = message_key(message);
        // Copies of a message share one assignment row, so a single statement per key is enough.
        if (!handled.emplace(message.accountId, key).second) continue;
        // On a conflict only a 'local' row changes, and only to a different source. Setting a
        // label as user over 'local' turns the row into 'user', while 'local' over 'user' or
        // 'agent' over 'user' changes nothing. createdAt keeps its first value. Removal does not
        // look at the source.
        auto changed =
            add ? c.execute("INSERT INTO messageLabel(accountId,messageKey,labelId,source,createdAt) VALUES(?,?,?,?,?) "
                            "ON CONFLICT DO UPDATE SET source=excluded.source WHERE messageLabel.source='local' AND "
                            "excluded.source!='local'",
                            {sql::text(message.accountId), sql::text(key), sql::text(labelId),
                             sql::text(to_string(source)), sql::text(now)})
                : c.execute("DELETE FROM messageLabel WHERE accountId=? AND messageKey=? AND labelId=?",
                            {sql::text(message.accountId), sql::text(key), sql::text(labelId)});
        if (!changed) return fail(changed.error());
        total += static_cast<std::uint64_t>(*changed);
    }
    return total;
}

}  // namespace

// These texts are stored in messageLabel.source, and several queries compare against the literal
// 'local', so changing one here would also need the stored rows and the SQL to change. The last
// return covers a value outside the enum.
std::string_view to_string(LabelSource source) {
    switch (source) {
        case LabelSource::user: return "user";
        case LabelSource::local: return "local";
        case LabelSource::agent: return "agent";
    }
    return "user";
}

Result<void> MailArchive::upsert_label(const MailLabel& label) const {
    return with_connection([&](sql::Connection& c) { return upsert_record(c, tables::label, to_json(label)); });
}

Result<std::vector<MailLabel>> MailArchive::load_labels() const {
    return with_connection(
        [](sql::Connection& c) { return query_labels(c, "SELECT * FROM label ORDER BY sortOrder,name COLLATE NOCASE", {}); });
}

Result<void> MailArchive::delete_label(const std::string& labelId) const {
    // The label and the saved-filter conditions naming it go in one
    // transaction, so a failure in between leaves both as they were.
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&]() -> Result<void> {
            if (auto deleted = c.run("DELETE FROM label WHERE id=?", {sql::text(labelId)}); !deleted) return deleted;
            auto text = sql::query_text(c, "SELECT value FROM setting WHERE key=?", {sql::text(saved_filters_key)});
            // Having no saved filters is normal, so a missing setting ends the transaction
            // successfully with the label deleted.
            if (!text) return sql::is_no_rows(text.error()) ? Result<void>() : Result<void>(fail(text.error()));
            auto filters = list_from_json_text<SavedFilter>(*text);
            // Saved filters that cannot be parsed make the whole call fail, which also undoes the
            // label deletion.
            if (!filters) return fail(filters.error());
            bool changed = false;
            for (SavedFilter& saved : *filters) {
                if (saved.filter.label && *saved.filter.label == labelId) {
                    // Only the label condition is dropped; the saved filter stays with its other
                    // conditions.
                    saved.filter.label.reset();
                    changed = true;
                }
            }
            if (!changed) return {};
            return c.run("UPDATE setting SET value=? WHERE key=?",
                         {sql::text(list_to_json_text(*filters)), sql::text(saved_filters_key)});
        });
    });
}

Result<std::uint64_t> MailArchive::set_label_on_messages(const std::vector<MailMessage>& messages,
                                                         const std::string& labelId, bool add,
                                                         LabelSource source) const {
    return with_connection([&](sql::Connection& c) {
        return in_transaction(c, [&] {
            return write_label_rows(c, messages, labelId, add, source, format_store_datetime(utc_now()));
        });
    });
}

// Applies all additions and removals as one unit with a shared timestamp. Additions run first, so
// an id present in both lists ends up removed.
Result<void> MailArchive::change_message_labels(const std::vector<MailMessage>& messages,
                                                const std::vector<std::string>& addIds,
                                                const std::vector<std::string>& removeIds, LabelSource source) const {
    const std::string now = format_store_datetime(utc_now());
    return with_connection([&](sql::Connection& c) {
        // Immediate mode takes SQLite's write lock at the start instead of at the first write.
        return in_transaction(c, sql::TransactionMode::immediate, [&]() -> Result<void> {
            for (const auto& [ids, add] : {std::pair{&addIds, true}, std::pair{&removeIds, false}}) {
                for (const std::string& labelId : *ids) {
                    auto written = write_label_rows(c, messages, labelId, add, source, now);
                    if (!written) return fail(written.error());
                }
            }
            return {};
        });
    });
}

Result<MessageLabels> MailArchive::labels_for_messages(const std::vector<MailMessage>& messages,
                                                       bool excludeLocal) const {
    // Maps each key to the row ids that carry it, because the table knows keys while the result is
    // indexed by row id. Two copies of a message put two ids under one key.
    std::map<MessageKey, std::vector<std::string>> ids_by_key;
    for (const MailMessage& message : messages) ids_by_key[{message.accountId, message_key(message)}].push_back(message.id);
    if (ids_by_key.empty()) return MessageLabels();
    std::vector<MessageKey> keys;
    for (const auto& entry : ids_by_key) keys.push_back(entry.first);

    return with_connection([&](sql::Connection& c) -> Result<MessageLabels> {
        MessageLabels labels;
        // With 900 keys the batches cover 0 to 400, 400 to 800 and 800 to 900. The keys are
        // distinct, so the labels of one message come from a single batch and keep the order the
        // query gives them.
        for (std::size_t start = 0; start < keys.size(); start += pairs_per_statement) {
            const std::size_t end = std::min(keys.size(), start + pairs_per_statement);
            std::string statement =
                "SELECT ml.accountId,ml.messageKey,ml.labelId FROM messageLabel ml JOIN label ON label.id=ml.labelId "
                "WHERE (ml.accountId,ml.messageKey) IN (VALUES ";
            sql::Params params;
            for (std::size_t i = start; i < end; ++i) {
                statement += i == start ? "(?,?)" : ",(?,?)";
                params.push_back(sql::text(keys[i].first));
                params.push_back(sql::text(keys[i].second));
            }
            statement += ")";
            if (excludeLocal) statement += " AND ml.source!='local'";
            statement += " ORDER BY label.sortOrder,label.name COLLATE NOCASE";
            auto read = sql::for_each_row(c, statement, params, [&](const sql::Statement& row) -> Result<void> {
                auto account = row.text_at(0);
                auto key = row.text_at(1);
                auto label = row.text_at(2);
                if (!account) return fail(account.error());
                if (!key) return fail(key.error());
                if (!label) return fail(label.error());
                auto found = ids_by_key.find({*account, *key});
                if (found == ids_by_key.end()) return {};
                // Each copy gets the label. Messages without labels get no entry in the result, so
                // callers must handle a missing id.
                for (const std::string& id : found->second) labels[id].push_back(*label);
                return {};
            });
            if (!read) return fail(read.error());
        }
        return labels;
    });
}

// Labels set by user or agent stay. Messages left without an assignment can become candidates for
// automatic labelling again.
Result<std::uint64_t> MailArchive::clear_auto_labels() const {
    return with_connection([](sql::Connection& c) -> Result<std::uint64_t> {
        auto removed = c.execute("DELETE FROM messageLabel WHERE source='local'");
        if (!removed) return fail(removed.error());
        return static_cast<std::uint64_t>(*removed);
    });
}

// Labels without unread inbox messages are missing from the map rather than present with 0. The
// two halves of the union mirror message_key, with an empty Message-ID treated like a null one, so
// a message row matches in one half only. CROSS JOIN makes SQLite keep messageLabel as the outer
// table.
Result<std::map<std::string, std::uint64_t>> MailArchive::unread_counts_by_label() const {
    // Driven by the assignments, through the index that matches each kind of
    // message key (a Message-ID, or "id:" and the row id), instead of by
    // every unread message of the inboxes.
    const std::string statement =
        "SELECT labelId,COUNT(*) FROM (SELECT ml.labelId FROM messageLabel ml CROSS JOIN message ON "
        "message.accountId=ml.accountId AND message.messageId=ml.messageKey WHERE message.messageId<>'' AND "
        "message.folderRole='inbox' AND message.isSeen=0 UNION ALL SELECT ml.labelId FROM messageLabel ml CROSS "
        "JOIN message ON message.id=substr(ml.messageKey,4) WHERE substr(ml.messageKey,1,3)='id:' AND "
        "message.accountId=ml.accountId AND coalesce(message.messageId,'')='' AND message.folderRole='inbox' AND "
        "message.isSeen=0) GROUP BY labelId";
    return with_connection([&](sql::Connection& c) -> Result<std::map<std::string, std::uint64_t>> {
        std::map<std::string, std::uint64_t> counts;
        auto read = sql::for_each_row(c, statement, {}, [&](const sql::Statement& row) -> Result<void> {
            auto label = row.text_at(0);
            auto count = row.integer_at(1);
            if (!label) return fail(label.error());
            if (!count) return fail(count.error());
            counts[*label] = *count < 0 ? 0 : static_cast<std::uint64_t>(*count);
            return {};
        });
        if (!read) return fail(read.error());
        return counts;
    });
}

// Returns recent messages that carry a label not set automatically, leaving out trash, junk and
// rows above the size limit. The limit applies before copies are merged, so fewer messages may
// come back.
Result<std::vector<MessageWithLabels>> MailArchive::load_label_examples(std::uint64_t limit) const {
    const std::string statement = fmt::format(
        "SELECT {} FROM message WHERE folderRole NOT IN ('trash','junk') AND ({}) <= 65536 AND EXISTS(SELECT 1 FROM "
        "messageLabel ml WHERE ml.accountId=message.accountId AND ml.messageKey={} AND ml.source!='local') "
        "ORDER BY date DESC LIMIT ?",
        message_columns_cut_bodies, message_row_size_sql, message_key_sql);
    auto messages = with_connection([&](sql::Connection& c) -> Result<std::vector<MailMessage>> {
        auto rows = query_messages(c, statement, {sql::capped(limit)});
        if (!rows) return fail(rows.error());
        return dedupe_by_message_key(std::move(*rows));
    });
    if (!messages) return fail(messages.error());
    // Passing true leaves out 'local' labels, so the model does not learn from its own earlier
    // guesses.
    auto labels = labels_for_messages(*messages, true);
    if (!labels) return fail(labels.error());
    return attach_message_labels(std::move(*messages), std::move(*labels));
}

// Picks messages without an assignment from any source, 'local' included, so one that was labelled
// automatically is not picked again while that row exists.
Result<std::vector<MailMessage>> MailArchive::auto_label_candidates(const std::optional<IdSet>& accountIds,
                                                                    UtcTime since, std::uint64_t limit) const {
    std::string statement = fmt::format(
        "SELECT {} FROM message WHERE folderRole IN ('inbox','archive','other') AND date>=? AND ({}) <= 65536 AND "
        "NOT EXISTS(SELECT 1 FROM messageLabel ml WHERE ml.accountId=message.accountId AND ml.messageKey={})",
        message_columns_cut_bodies, message_row_size_sql, message_key_sql);
    sql::Params params{sql::text(format_store_datetime(since))};
    // Parameters must follow the order of the placeholders: the date first, then the accounts,
    // then the limit.
    append_in_condition(statement, params, "accountId", accountIds);
    statement += " ORDER BY date DESC LIMIT ?";
    params.push_back(sql::capped(limit));
    return with_connection([&](sql::Connection& c) -> Result<std::vector<MailMessage>> {
        auto rows = query_messages(c, statement, params);
        if (!rows) return fail(rows.error());
        return dedupe_by_message_key(std::move(*rows));
    });
}

Result<std::uint64_t> MailArchive::auto_label_messages(UtcTime since, std::uint64_t limit) const {
    auto labels = load_labels();
    if (!labels) return fail(labels.error());
    // Without labels there is nothing to suggest, so the loading of examples and candidates is
    // skipped.
    if (labels->empty()) return 0;
    auto examples = load_label_examples(2000);
    if (!examples) return fail(examples.error());
    auto candidates = auto_label_candidates(std::nullopt, since, limit);
    if (!candidates) return fail(candidates.error());

    std::vector<LabelledExample> labelled;
    labelled.reserve(examples->size());
    for (auto& example : *examples) labelled.push_back({std::move(example.message), std::move(example.labelIds)});
    const LabelModel model = build_label_model(*labels, labelled, *candidates);

    std::map<std::string, std::vector<MailMessage>> groups;
    std::uint64_t labelled_messages = 0;
    for (const MailMessage& candidate : *candidates) {
        const auto suggestions = suggest_labels(model, candidate);
        // Counts messages, not assignments: a candidate with two suggestions adds 1 here but joins
        // two groups below.
        if (!suggestions.empty()) ++labelled_messages;
        for (const auto& suggestion : suggestions) groups[suggestion.first].push_back(candidate);
    }
    for (const auto& [labelId, messages] : groups) {
        // Each label is written in its own transaction, so an error keeps the groups already
        // written.
        auto written = set_label_on_messages(messages, labelId, true, LabelSource::local);
        if (!written) return fail(written.error());
    }
    return labelled_messages;
}

}  // namespace quillery
