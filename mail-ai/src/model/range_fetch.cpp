/*
 * Fetches one byte range of a file over HTTP with libcurl and hands the body to a sink as it
 * arrives. The client sets the lasting options once, and each fetch adds the address, range and a
 * Transfer that the callbacks share. Headers are gathered first, the response head is judged
 * before the first body byte reaches the sink, and a callback that stops the transfer leaves its
 * reason in the Transfer. Afterwards fetch picks the most telling error, putting that reason ahead
 * of curl's own code.
 */
#include "model/range_fetch.h"

#include <curl/curl.h>

#include <cctype>
#include <mutex>

#include <fmt/format.h>

#include "core/ascii.h"
#include "core/program_version.h"
#include "model/model_files.h"

namespace quillery {

namespace {

// Global curl setup belongs before the first handle, and must not run twice at once when clients
// are created on several threads.
std::once_flag curl_ready;

std::string_view trim_header(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// State of one range request, reached from curl's callbacks.
struct Transfer {
    CURL* curl = nullptr;
    // Both ends are inclusive, so the range holds end - start + 1 bytes.
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    std::uint64_t total = 0;
    const CancelFlag* cancel = nullptr;
    const RangeClient::ChunkSink* sink = nullptr;
    std::optional<std::string> content_range;
    std::optional<std::string> content_length;
    // Set by the first body chunk, or by fetch when no body came, so the head is judged once.
    bool head_checked = false;
    bool head_seen = false;
    std::optional<Error> failure;  // set by a callback that stopped the transfer

    // A 206 must name exactly the requested range. A 200 carries the file from its first byte, so
    // it is accepted only when the range is the whole file; for a resumed or split download it
    // would put wrong bytes at start.
    Result<void> check_head() {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 206) {
            std::optional<std::string_view> header;
            if (content_range) header = visible_header_value(*content_range);
            if (auto range = check_content_range(header, start, end, total); !range) return range;
        } else if (!(status == 200 && start == 0 && end + 1 == total)) {
            return fail(fmt::format("Download del modello non riuscito (HTTP {}, intervallo non supportato)", status));
        }
        if (content_length) {
            if (auto value = visible_header_value(*content_length)) {
                // An absent or unreadable length is passed over, but a readable one must fit:
                // bytes 0 to 16,777,215 need 16,777,216.
                if (auto length = parse_content_length(*value); length && *length != end - start + 1) {
                    return fail("Dimensione della risposta del modello non valida");
                }
            }
        }
        return {};
    }
};

// curl calls this for each header line, and returning anything but the full byte count would end
// the transfer. The data has no terminating zero, hence the sized view.
size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        // A new response (after a redirect) starts; forget the earlier headers.
        transfer.content_range.reset();
        transfer.content_length.reset();
        transfer.head_seen = true;
        return size * count;
    }
    const std::size_t colon = line.find(':');
    // The blank line that ends the headers has no colon and is simply accepted.
    if (colon == std::string_view::npos) return size * count;
    // HTTP header names ignore case, so they are compared in lower case. If a name is repeated,
    // the last value stays.
    const std::string name = ascii::to_lower(trim_header(line.substr(0, colon)));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n')) value.remove_suffix(1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    if (name == "content-range") transfer.content_range = std::string(value);
    if (name == "content-length") transfer.content_length = std::string(value);
    return size * count;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    // Judging the head here keeps the body of an error page away from the sink, and so out of the
    // partial file.
    if (!transfer.head_checked) {
        transfer.head_checked = true;
        if (auto head = transfer.check_head(); !head) {
            transfer.failure = head.error();
            return CURL_WRITEFUNC_ERROR;
        }
    }
    if (is_set(*transfer.cancel)) {
        transfer.failure = cancelled();
        return CURL_WRITEFUNC_ERROR;
    }
    // The sink's error is stored because curl itself would report only a general write failure.
    if (auto taken = (*transfer.sink)(std::string_view(data, size * count)); !taken) {
        transfer.failure = taken.error();
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

// curl also calls this while no data flows, so a cancel takes effect during connecting or a stall.
// A non-zero result ends the transfer with CURLE_ABORTED_BY_CALLBACK.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto& transfer = *static_cast<Transfer*>(user);
    return is_set(*transfer.cancel) ? 1 : 0;
}

}  // namespace

// One byte outside tab and 0x20 to 0x7E rejects the whole value, so nothing is cut or replaced; an
// empty value passes.
std::optional<std::string_view> visible_header_value(std::string_view value) {
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (!(byte == '\t' || (byte >= 0x20 && byte < 0x7F))) return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
    // One leading plus sign is allowed, but a plus sign alone is not a number.
    if (value.starts_with('+')) value.remove_prefix(1);
    if (value.empty()) return std::nullopt;
    std::uint64_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so the value cannot wrap: after 1844674407370955161 a 5 still
        // fits and gives the 64-bit maximum, while a 6 yields none.
        if (number > (UINT64_MAX - digit) / 10) return std::nullopt;
        number = number * 10 + digit;
    }
    return number;
}

// Owns the curl handle and the header list. curl does not copy the list, so it has to live as long
// as requests are made with the handle.
struct RangeClient::Impl {
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    HttpSettings settings;
    // Also runs when create gives up early; a null list is accepted by curl, a null handle is
    // skipped.
    ~Impl() {
        curl_slist_free_all(headers);
        if (curl) curl_easy_cleanup(curl);
    }
};

RangeClient::RangeClient(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
RangeClient::RangeClient(RangeClient&&) noexcept = default;
RangeClient& RangeClient::operator=(RangeClient&&) noexcept = default;
// Defined here because unique_ptr needs the complete Impl type to destroy it.
RangeClient::~RangeClient() = default;

Result<RangeClient> RangeClient::create(const HttpSettings& settings) {
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    auto impl = std::make_unique<Impl>();
    impl->settings = settings;
    impl->curl = curl_easy_init();
    if (impl->curl == nullptr) return fail("Impossibile preparare il client HTTP");
    // Asks for the bytes without compression, so that ranges and lengths count bytes of the file
    // itself.
    impl->headers = curl_slist_append(nullptr, "Accept-Encoding: identity");
    CURL* curl = impl->curl;
    // curl copies string options, so the temporary may go away after the call.
    curl_easy_setopt(curl, CURLOPT_USERAGENT, std::string(program_user_agent()).c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, impl->headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(settings.whole_request.count()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings.connect.count()));
    // Together with the next option: less than 1 byte per second for the stall time ends the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(settings.stall.count()));
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, settings.max_redirects);
    // The first list limits the requested address, the second the addresses a redirect may lead
    // to.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, settings.protocols.c_str());
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, settings.redirect_protocols.c_str());
    // Keeps curl from using signals for its timeouts, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // The progress callback is called only when this is switched off, and cancelling a silent
    // connection depends on it.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
    return RangeClient(std::move(impl));
}

Result<void> RangeClient::fetch(const std::string& url, std::uint64_t start, std::uint64_t end, std::uint64_t total,
                                const CancelFlag& cancel, const ChunkSink& sink) {
    CURL* curl = impl_->curl;
    // Lives on this stack frame, so the three data pointers below are set anew for every request
    // on the reused handle.
    Transfer transfer;
    transfer.curl = curl;
    transfer.start = start;
    transfer.end = end;
    transfer.total = total;
    transfer.cancel = &cancel;
    transfer.sink = &sink;
    const std::string range = fmt::format("{}-{}", start, end);
    char error_text[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    const CURLcode code = curl_easy_perform(curl);
    // The buffer is local, so curl must forget it before this function returns.
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (transfer.failure) return fail(*transfer.failure);
    if (code == CURLE_ABORTED_BY_CALLBACK && is_set(cancel)) return fail(cancelled());
    const Error cause(error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(code)));
    // Without a body, a failure before any status, or in following redirects, means the server was
    // not reached. With another status the head check below gives the more useful HTTP code.
    if (code != CURLE_OK && !transfer.head_checked) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 0 || code == CURLE_TOO_MANY_REDIRECTS || code == CURLE_UNSUPPORTED_PROTOCOL) {
            return fail(cause.context("Impossibile raggiungere il server del modello"));
        }
    }
    // An answer with an empty body never reaches on_body. curl does not treat a status such as 404
    // as a failure here, so it is caught at this point.
    if (!transfer.head_checked) {
        transfer.head_checked = true;
        if (auto head = transfer.check_head(); !head) return head;
    }
    // The connection closed before the promised length; the sink has already taken the bytes that
    // came, so trying again can continue after them.
    if (code == CURLE_PARTIAL_FILE) return fail("Download del modello interrotto: riprova per continuare");
    if (code != CURLE_OK) return fail(cause.context("Download del modello interrotto"));
    return {};
}

}  // namespace quillery
