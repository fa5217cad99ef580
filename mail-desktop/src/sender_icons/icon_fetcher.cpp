/*
 * Tries a domain's hosts in order under one time budget and returns the first icon found as PNG.
 * run_icon_fetch sets the deadline and writes the file, fetch_domain_icon walks the hosts, and
 * icon_of_host reads one home page and tries its icon URLs.
 */
#include "sender_icons/icon_fetcher.h"

#include "core/utf8.h"
#include "private_file/private_file.h"
#include "sender_icons/icon_domain.h"
#include "sender_icons/icon_png.h"
#include "sender_icons/link_tags.h"

namespace quillery::sender_icons {
namespace {

constexpr std::chrono::seconds kRequestTime{8};
constexpr std::size_t kMaxPageBytes = 300'000;
constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 15_0) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/26.0 "
    "Safari/605.1.15";

std::optional<QByteArray> icon_of_host(HttpAgent& agent, const std::string& host, const FetchBudget& budget) {
    const std::string page_url = "https://" + host + "/";
    if (!plain_web_host(page_url)) return std::nullopt;
    std::string base_url = page_url;
    std::string page;
    if (auto fetched = agent.fetch_capped(page_url, kMaxPageBytes, budget)) {
        // Icon links are resolved against the address reached after redirects. When the page
        // cannot be fetched, the empty page and the home address still go on to the loop below.
        base_url = std::move(fetched->final_url);
        page = utf8_well_formed(fetched->body);
    }
    for (const std::string& url : icon_urls_to_try(page, base_url)) {
        if (auto png = fetch_icon_png(agent, url, budget)) return png;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> icon_fetch_hosts(const std::string& domain,
                                          const std::unordered_set<std::string>& known_domains) {
    std::vector<std::string> hosts{domain, "www." + domain};
    for (std::string& parent : parent_icon_domains(domain)) {
        if (!known_domains.contains(parent)) continue;
        hosts.push_back(parent);
        hosts.push_back("www." + parent);
    }
    return hosts;
}

std::optional<QByteArray> fetch_domain_icon(const std::string& domain, const std::vector<std::string>& hosts,
                                            const FetchBudget& budget, const NetworkPolicy& policy) {
    HttpAgent agent(kRequestTime, std::string(kBrowserUserAgent), true, policy);
    if (domain == kGmailIconDomain) {
        // If the fixed address gives no picture, the usual hosts are tried.
        if (auto png = fetch_icon_png(agent, kGmailIconUrl, budget)) return png;
    }
    for (const std::string& host : hosts) {
        if (!budget.remaining()) return std::nullopt;
        if (auto png = icon_of_host(agent, host, budget)) return png;
    }
    return std::nullopt;
}

std::optional<QByteArray> run_icon_fetch(const IconFetchRequest& request, const NetworkPolicy& policy) {
    // The time starts when the fetch runs, so waiting in the queue does not use it up.
    const FetchBudget budget{request.cancel, FetchBudget::Clock::now() + kDomainFetchTime};
    auto png = fetch_domain_icon(request.domain, request.hosts, budget, policy);
    // Checked again after the download so that a cancelled fetch writes no file. A cancel that
    // comes later is handled by finish_icon_fetch, which removes the file.
    if (!png || is_set(request.cancel)) return std::nullopt;
    // A failed write keeps the icon for this run; it is fetched again next time.
    (void)write_private_file(request.icon_file, std::string_view(png->constData(), std::size_t(png->size())));
    return png;
}

}  // namespace quillery::sender_icons
