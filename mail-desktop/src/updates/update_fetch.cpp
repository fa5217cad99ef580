/*
 * Streams an HTTP or HTTPS response body to a sink, following redirects in its own loop. One curl
 * handle serves the whole fetch and performs one transfer per hop, while a fresh Hop carries state
 * from the callbacks back to the loop. The header callback records where a redirect points and the
 * body callback passes on only 2xx bytes; once curl returns, the loop finishes, fails or moves to
 * the next address. The text variant runs the same fetch with a sink that collects the body in
 * memory.
 */
#include "updates/update_fetch.h"

#include "core/ascii.h"
#include "core/program_version.h"
#include "core/utf8.h"
#include "updates/update_address.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <optional>

namespace quillery {

namespace {

// Receive buffer size requested from curl; the sink must still accept chunks of other sizes.
constexpr long kChunkBytes = 262144;

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// One hop's response as the callbacks see it.
struct Hop {
    CURL* curl = nullptr;
    std::uint64_t limit = 0;
    // Borrowed from the caller of fetch_update, which blocks until the transfer ends, so the
    // pointer stays valid.
    const UpdateBodySink* sink = nullptr;
    std::optional<std::string> location;
    // Bytes handed to the sink in this hop. It never exceeds limit, so the subtraction in on_body
    // cannot wrap around.
    std::uint64_t delivered = 0;
    // Marks a deliberate stop in on_body, which curl reports with the same write error as a real
    // failure.
    bool body_skipped = false;
    // Set just before on_body aborts, so that the loop can report the cause instead of curl's
    // generic write error.
    std::optional<Error> failure;

    long status() const {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

std::string_view without_line_end(std::string_view text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
    return text;
}

// curl calls this once per complete header line, without a terminating null, and expects the full
// byte count back as a sign of success.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& hop = *static_cast<Hop*>(user);
    const std::string_view line(data, size * count);
    // A status line opens a new header block, for instance after an interim 100 response, so a
    // location from an earlier block must not survive.
    if (line.starts_with("HTTP/")) {
        hop.location.reset();
        return size * count;
    }
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && ascii::iequals(line.substr(0, colon), "location")) {
        std::string_view value = without_line_end(line.substr(colon + 1));
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
        // If the header is repeated within a block, the last one wins.
        hop.location = std::string(value);
    }
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& hop = *static_cast<Hop*>(user);
    const long status = hop.status();
    if (status < 200 || status > 299) {
        // Bodies of redirects and failures are never read.
        hop.body_skipped = true;
        // Returning fewer bytes than were offered makes curl end the transfer with
        // CURLE_WRITE_ERROR.
        return 0;
    }
    std::string_view chunk(data, size * count);
    // With a limit of 100 and 90 bytes delivered, a chunk of 25 is cut to 10 for the sink and the
    // fetch then fails. A body of exactly 100 bytes passes.
    const std::uint64_t room = hop.limit - hop.delivered;
    const bool over = chunk.size() > room;
    if (over) chunk = chunk.substr(0, static_cast<std::size_t>(room));
    if (!chunk.empty()) {
        hop.delivered += chunk.size();
        if (auto taken = (*hop.sink)(chunk); !taken) {
            hop.failure = taken.error();
            return 0;
        }
    }
    if (over) {
        hop.failure = Error(ErrorKind::over_limit, fmt::format("risposta oltre il limite di {} byte", hop.limit));
        return 0;
    }
    return size * count;
}

std::once_flag curl_ready;

// The agent of one fetch: every decision about redirects, statuses and
// proxies stays with the fetch.
std::unique_ptr<CURL, CurlDeleter> make_agent(char* error_buffer) {
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return curl;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // curl copies string options, so the temporary may end with this statement.
    curl_easy_setopt(c, CURLOPT_USERAGENT, std::string(program_user_agent()).c_str());
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for timeouts, which would not suit worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kChunkBytes);
    // curl keeps this pointer, so the buffer must outlive the handle; fetch_update declares it
    // before the agent for that reason.
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_buffer);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    return curl;
}

// Prefers curl's detailed message and falls back to the general text for the code. This relies on
// the buffer being cleared before each hop.
std::string client_error(CURLcode code, const char* error_buffer) {
    if (error_buffer[0] != '\0') return error_buffer;
    return curl_easy_strerror(code);
}

}  // namespace

Result<void> fetch_update(std::string_view url, UpdateFetchLimits limits, const UpdateBodySink& sink,
                          const UpdateClock& clock) {
    if (!is_allowed_update_url(url)) return fail("indirizzo aggiornamento non sicuro");
    // Taken from the first address and given to each redirect check, so later hops are still
    // judged by how the fetch began.
    const bool started_on_https = ascii::istarts_with(url, "https:");
    char error_buffer[CURL_ERROR_SIZE] = {};
    auto agent = make_agent(error_buffer);
    if (!agent) return fail("client HTTP non disponibile");
    const auto now = [&] { return clock ? clock() : std::chrono::steady_clock::now(); };
    const auto start = now();
    std::string current(url);
    for (int redirects = 0;; ++redirects) {
        // Time spent on earlier hops is taken off: with a budget of 30 s and 12 s gone, this hop
        // gets 18000 ms.
        const auto elapsed = now() - start;
        if (elapsed >= limits.budget) return fail("timeout aggiornamento");
        // At least one millisecond: zero would mean no limit to the client.
        const auto remaining = std::max<long long>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(limits.budget - elapsed).count());
        // Starts clean for each hop, so no location or failure of an earlier response can leak
        // into this one.
        Hop hop;
        hop.curl = agent.get();
        hop.limit = limits.body_limit;
        hop.sink = &sink;
        error_buffer[0] = '\0';
        curl_easy_setopt(agent.get(), CURLOPT_URL, current.c_str());
        curl_easy_setopt(agent.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
        // The handle is reused but hop lives for one pass of the loop, so both data pointers must
        // be set again every time.
        curl_easy_setopt(agent.get(), CURLOPT_HEADERDATA, &hop);
        curl_easy_setopt(agent.get(), CURLOPT_WRITEDATA, &hop);
        const CURLcode code = curl_easy_perform(agent.get());
        if (hop.failure) return fail(*hop.failure);
        // A redirect or error response with a body ends in a write error because on_body refused
        // it; its status must still be looked at below.
        if (code != CURLE_OK && !(code == CURLE_WRITE_ERROR && hop.body_skipped))
            return fail(client_error(code, error_buffer));
        const long status = hop.status();
        if (status >= 200 && status <= 299) return {};
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
            return fail(fmt::format("HTTP {}", status));
        // The counter is 0 at the first response, so the sixth redirect fails and at most six
        // requests are sent.
        if (redirects == kMaxUpdateRedirects) return fail("troppi reindirizzamenti aggiornamento");
        auto next = update_redirect_target(current, hop.location, started_on_https);
        if (!next) return fail(next.error());
        current = std::move(*next);
    }
}

Result<std::string> fetch_update_text(std::string_view url, UpdateFetchLimits limits, const UpdateClock& clock) {
    std::string body;
    auto fetched = fetch_update(
        url, limits,
        [&](std::string_view chunk) -> Result<void> {
            body.append(chunk);
            return {};
        },
        clock);
    if (!fetched) return fail(fetched.error());
    // Checked on the whole body, because a chunk may end in the middle of a multi-byte character.
    if (!is_valid_utf8(body)) return fail("la risposta non è testo UTF-8 valido");
    return body;
}

}  // namespace quillery
