// Finding the icon of one domain on the web: each host's home page is read
// for icon link tags, the ranked icon URLs and the two usual fixed paths are
// tried in turn, and the first that gives a usable picture wins. A fetch has
// 20 seconds and runs on a thread of its own.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <QByteArray>

#include "platform/fetch_budget.h"
#include "platform/http_agent.h"

namespace quillery::sender_icons {

inline constexpr std::chrono::seconds kDomainFetchTime{20};

// The fixed address of the Gmail icon, tried first for the Gmail web host.
inline constexpr std::string_view kGmailIconUrl = "https://ssl.gstatic.com/ui/v2/icons/mail/rfr/gmail.ico";

struct IconFetchRequest {
    std::string domain;
    std::vector<std::string> hosts;
    std::filesystem::path icon_file;
    CancelFlag cancel;
};

// The hosts a fetch tries: the domain and its "www." form, then the same
// for every parent domain that is known, longest first.
std::vector<std::string> icon_fetch_hosts(const std::string& domain, const std::unordered_set<std::string>& known_domains);

std::optional<QByteArray> fetch_domain_icon(const std::string& domain, const std::vector<std::string>& hosts,
                                            const FetchBudget& budget, const NetworkPolicy& policy);

// The whole fetch as its thread runs it: the icon is written (privately and
// atomically) to the icon file unless the fetch was cancelled first.
std::optional<QByteArray> run_icon_fetch(const IconFetchRequest& request, const NetworkPolicy& policy);

}  // namespace quillery::sender_icons
