// Message filters and the saved filters of the `mail.savedFilters` setting
// (a JSON list of `SavedFilter`: list_from_json_text / list_to_json_text).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "models/folder.h"
#include "models/json_form.h"

namespace quillery {

enum class FilterPeriod { any, today, week, month, quarter, year, olderThanMonth, olderThanYear };
enum class FilterReadState { any, unread, read };

std::string_view to_string(FilterPeriod period);
std::optional<FilterPeriod> parse_filter_period(std::string_view name);
std::string_view to_string(FilterReadState state);
std::optional<FilterReadState> parse_filter_read_state(std::string_view name);

// Every key has a default; the default filter is the empty filter.
struct MessageFilter {
    std::string from;
    std::string to;
    std::string subject;
    std::string words;
    std::string without;
    FilterPeriod period = FilterPeriod::any;
    FilterReadState read = FilterReadState::any;
    bool flagged = false;
    bool attachments = false;
    bool unanswered = false;
    std::optional<std::string> label;

    bool operator==(const MessageFilter&) const = default;
};

// The key of the setting that holds the saved filters.
inline constexpr const char* saved_filters_key = "mail.savedFilters";

struct SavedFilter {
    std::string id;
    std::string name;
    MessageFilter filter;
    // Absent: every folder but trash and junk.
    std::optional<FolderRole> folder;
    // Empty: no limit.
    std::vector<std::string> accounts;

    bool operator==(const SavedFilter&) const = default;
};

Json to_json(const MessageFilter& filter);
Json to_json(const SavedFilter& filter);
template <>
Result<MessageFilter> from_json<MessageFilter>(const Json& value);
template <>
Result<MessageFilter> from_json_text<MessageFilter>(std::string_view text);
template <>
Result<SavedFilter> from_json<SavedFilter>(const Json& value);
template <>
Result<SavedFilter> from_json_text<SavedFilter>(std::string_view text);

}  // namespace quillery
