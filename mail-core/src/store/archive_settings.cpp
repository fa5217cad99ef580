/*
 * Keeps text values by key in the setting table, with the saved filters as one JSON list under a
 * single key. A key without a row counts as unset rather than as an error, and for the filters
 * that means an empty list.
 */
#include "models/json_form.h"
#include "store/mail_archive.h"

namespace quillery {

// No value deletes the row, while an empty string is stored, so get_setting can tell the two
// apart.
Result<void> MailArchive::set_setting(const std::string& key, const std::optional<std::string>& value) const {
    return with_connection([&](sql::Connection& c) -> Result<void> {
        auto done = value ? c.execute("INSERT INTO setting(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET "
                                      "value=excluded.value",
                                      {sql::text(key), sql::text(*value)})
                          : c.execute("DELETE FROM setting WHERE key=?", {sql::text(key)});
        if (!done) return fail(done.error());
        return {};
    });
}

Result<std::optional<std::string>> MailArchive::get_setting(const std::string& key) const {
    return with_connection([&](sql::Connection& c) -> Result<std::optional<std::string>> {
        auto value = sql::query_text(c, "SELECT value FROM setting WHERE key=?", {sql::text(key)});
        if (value) return std::optional<std::string>(std::move(*value));
        // Only the missing row is turned into an empty result; any other error is passed on.
        if (sql::is_no_rows(value.error())) return std::optional<std::string>();
        return fail(value.error());
    });
}

Result<std::vector<SavedFilter>> MailArchive::load_saved_filters() const {
    auto text = get_setting(saved_filters_key);
    if (!text) return fail(text.error());
    if (!*text) return std::vector<SavedFilter>();
    return list_from_json_text<SavedFilter>(**text);
}

// Replaces the whole list, so a filter left out is lost. To change one, load the list, edit it and
// save it in full; nothing here guards against another save in between.
Result<void> MailArchive::save_saved_filters(const std::vector<SavedFilter>& filters) const {
    return set_setting(saved_filters_key, list_to_json_text(filters));
}

}  // namespace quillery
