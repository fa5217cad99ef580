/*
 * Judges update addresses with libcurl's URL parser. Both public functions load text into a CURLU
 * handle, have describe() copy out the parts, and put the result to allowed(), so first addresses
 * and redirect targets meet the same rule. A redirect first loads the current address into the
 * handle and then the Location value, and that order is what makes relative targets work.
 */
#include "updates/update_address.h"

#include "core/ascii.h"

#include <curl/curl.h>

#include <memory>

namespace quillery {

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

// Copies one part out of the handle. libcurl allocates the string, so it is released with
// curl_free() once copied. A part the address lacks comes back as nullopt, as with a missing user
// name.
std::optional<std::string> part_of(CURLU* url, CURLUPart part) {
    char* value = nullptr;
    if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
    std::string text(value);
    curl_free(value);
    return text;
}

struct ParsedUrl {
    std::string scheme;
    std::string host;
    bool has_credentials = false;
    std::string full;
};

std::optional<ParsedUrl> describe(CURLU* url) {
    ParsedUrl parsed;
    auto scheme = part_of(url, CURLUPART_SCHEME);
    auto host = part_of(url, CURLUPART_HOST);
    auto full = part_of(url, CURLUPART_URL);
    if (!scheme || !host || host->empty() || !full) return std::nullopt;
    // Scheme and host are compared in lower case, so "HTTPS" and "LocalHost" are judged like their
    // usual spellings. The full address keeps its own case.
    parsed.scheme = ascii::to_lower(*scheme);
    parsed.host = ascii::to_lower(*host);
    parsed.full = std::move(*full);
    const auto user = part_of(url, CURLUPART_USER);
    const auto password = part_of(url, CURLUPART_PASSWORD);
    parsed.has_credentials = (user && !user->empty()) || (password && !password->empty());
    return parsed;
}

std::optional<ParsedUrl> parse_absolute(std::string_view text) {
    UrlHandle url(curl_url());
    if (!url) return std::nullopt;
    const std::string owned(text);
    // The flag lets schemes libcurl can't fetch through the parser, which leaves the decision
    // about schemes to allowed().
    if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return describe(url.get());
}

bool allowed(const ParsedUrl& url) {
    if (url.has_credentials) return false;
    if (url.scheme == "https") return true;
    if (url.scheme != "http") return false;
    // libcurl reports an IPv6 host with its brackets, hence their place in the comparison.
    return url.host == "localhost" || url.host == "127.0.0.1" || url.host == "[::1]";
}

bool is_header_byte(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); }

}  // namespace

bool is_allowed_update_url(std::string_view url) {
    auto parsed = parse_absolute(url);
    return parsed && allowed(*parsed);
}

Result<std::string> update_redirect_target(std::string_view current, const std::optional<std::string>& location,
                                           bool started_on_https) {
    if (!location) return fail("reindirizzamento senza indirizzo");
    // The raw value is checked before parsing, so control bytes and non-ASCII bytes never reach
    // the URL parser.
    for (char c : *location) {
        if (!is_header_byte(static_cast<unsigned char>(c))) return fail("valore di intestazione non valido: Location");
    }
    UrlHandle url(curl_url());
    if (!url) return fail("memoria esaurita");
    const std::string base(current);
    if (curl_url_set(url.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return fail("indirizzo corrente non valido");
    // Setting a URL on a handle that already holds one resolves it relatively.
    if (const CURLUcode code = curl_url_set(url.get(), CURLUPART_URL, location->c_str(), CURLU_NON_SUPPORT_SCHEME);
        code != CURLUE_OK) {
        return fail(std::string("indirizzo di reindirizzamento non valido: ") + curl_url_strerror(code));
    }
    // The rule is applied to the resolved address, not to the Location text. From a current path
    // /feed/stable.json, the value "beta.json" is judged as /feed/beta.json on the same host.
    auto target = describe(url.get());
    // Once a fetch has begun on https, even the loopback addresses that allowed() accepts over
    // http are refused.
    if (!target || !allowed(*target) || (started_on_https && target->scheme != "https"))
        return fail("reindirizzamento aggiornamento non sicuro");
    return target->full;
}

}  // namespace quillery
