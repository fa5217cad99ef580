#include "imap/imap_idle.h"

#include <algorithm>
#include <thread>

#include "imap/imap_messages.h"

namespace quillery::imap {
namespace {

using Clock = std::chrono::steady_clock;

bool is_keep_alive(const ImapResponse& response) { return iequals(response.text, "* ok still here\r\n"); }

std::chrono::milliseconds round_up_ms(std::chrono::nanoseconds span) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(span);
    return std::min(ms, std::chrono::milliseconds(4'294'967'295LL));
}

// What is left of the wait, in slices short enough to see a stop soon.
Clock::duration next_slice(Clock::time_point deadline, const CancelFlag& stop) {
    auto left = deadline - Clock::now();
    if (is_set(stop)) return Clock::duration::zero();
    return stop ? std::min<Clock::duration>(left, kStopCheckInterval) : left;
}

// Reads what the server sends while idling, up to the deadline.
Result<bool> idle_until(ImapSession& session, Clock::time_point deadline, const CancelFlag& stop) {
    for (;;) {
        auto left = next_slice(deadline, stop);
        if (left <= Clock::duration::zero()) return false;
        auto ms = std::max(round_up_ms(left), std::chrono::milliseconds(1));
        if (auto set = session.set_read_timeout(ms); !set) return std::unexpected(set.error());
        session.begin_response();
        auto response = session.read_response();
        if (!response) {
            if (response.error().kind == net::IoErrorKind::timed_out) return false;
            return fail(response.error().to_error());
        }
        if (!is_keep_alive(*response)) return true;
    }
}

Result<bool> wait_with_idle(ImapSession& session, std::chrono::nanoseconds timeout, const CancelFlag& stop) {
    session.begin_response();
    auto tag = session.send_tagged("IDLE");
    if (!tag) return fail(tag.error().to_error());
    // Updates such as EXISTS may come before the continuation.
    bool changed_early = false;
    for (;;) {
        auto response = session.read_response();
        if (!response) return fail(response.error().to_error());
        if (response->is_continuation()) break;
        if (response->text.starts_with(*tag + " ")) return fail(completion_error(response->text));
        changed_early = changed_early || !is_keep_alive(*response);
    }
    Result<bool> outcome = false;
    if (timeout <= std::chrono::nanoseconds::zero())
        outcome = fail(Error("IDLE time-out must be above zero"));
    else if (changed_early)
        outcome = true;
    else
        outcome = idle_until(session, Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout), stop);

    (void)session.set_read_timeout(kSocketTimeout);
    if (session.send_raw("DONE\r\n")) {
        session.begin_response();
        (void)session.read_until_tagged(*tag);
    }
    return outcome;
}

// Sleeps one poll interval (or to the deadline); false when stopped first.
bool sleep_one_interval(Clock::time_point deadline, std::chrono::nanoseconds interval, const CancelFlag& stop) {
    const auto until = std::min(deadline, Clock::now() + std::chrono::duration_cast<Clock::duration>(interval));
    for (auto slice = next_slice(until, stop); slice > Clock::duration::zero(); slice = next_slice(until, stop))
        std::this_thread::sleep_for(slice);
    return !is_set(stop);
}

Result<bool> wait_by_polling(ImapSession& session, std::string_view path, std::chrono::nanoseconds timeout,
                             const CancelFlag& stop) {
    auto baseline = open_folder(session, path, true);
    if (!baseline) return std::unexpected(baseline.error());
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    std::chrono::nanoseconds interval = std::min<std::chrono::nanoseconds>(timeout, kPollInterval);
    for (;;) {
        if (Clock::now() >= deadline) return false;
        if (!sleep_one_interval(deadline, interval, stop)) return false;
        auto now = open_folder(session, path, true);
        if (!now) return std::unexpected(now.error());
        if (now->exists != baseline->exists) return true;
    }
}

}  // namespace

Result<bool> wait_for_change(ImapSession& session, std::string_view inbox_path, bool use_idle,
                             std::chrono::nanoseconds timeout, const CancelFlag& stop) {
    return use_idle ? wait_with_idle(session, timeout, stop) : wait_by_polling(session, inbox_path, timeout, stop);
}

}  // namespace quillery::imap
