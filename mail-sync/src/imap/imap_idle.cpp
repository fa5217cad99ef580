/*
 * Waits for a change in the inbox and returns true for a change, false for a time-out or a stop.
 * With IDLE, one command is opened, read in slices, renewed when it gets old and closed with DONE;
 * without it, the folder is reopened at intervals and its message count compared. Both ways cut
 * their waits with next_slice, which is how a stop is noticed before the full wait is over.
 */
#include "imap/imap_idle.h"

#include <algorithm>
#include <thread>

#include "imap/imap_messages.h"

namespace quillery::imap {
namespace {

using Clock = std::chrono::steady_clock;

// The text is compared whole, line ending included. Any other response counts as a change to its
// callers.
bool is_keep_alive(const ImapResponse& response) { return iequals(response.text, "* ok still here\r\n"); }

// Rounds up so that a remainder of 0.4 ms becomes a wait of 1 ms and not of 0. The upper bound is
// 2^32 - 1 ms, a little under 50 days.
std::chrono::milliseconds round_up_ms(Clock::duration span) {
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(span);
    return std::clamp(ms, std::chrono::milliseconds(1), std::chrono::milliseconds(4'294'967'295LL));
}

// What is left until `until`, in slices short enough to see a stop soon.
Clock::duration next_slice(Clock::time_point until, const CancelFlag& stop, const WaitTimings& timings) {
    auto left = until - Clock::now();
    if (is_set(stop)) return Clock::duration::zero();
    return stop ? std::min<Clock::duration>(left, timings.stop_check) : left;
}

// The tag is kept because only it identifies the completion that end_idle must read up to.
struct IdleStart {
    std::string tag;
    bool changed = false;  // an update came before the continuation
};

Result<IdleStart> start_idle(ImapSession& session) {
    session.begin_response();
    auto tag = session.send_tagged("IDLE");
    if (!tag) return fail(tag.error().to_error());
    IdleStart started{std::move(*tag)};
    // Updates such as EXISTS may come before the continuation.
    for (;;) {
        auto response = session.read_response();
        if (!response) return fail(response.error().to_error());
        if (response->is_continuation()) return started;
        // A tagged line in place of the continuation means the server ended the command without
        // idling. The added space keeps tag A1 from matching A12.
        if (response->text.starts_with(started.tag + " ")) return fail(completion_error(response->text));
        // Once set it stays set: these updates have been read already and no later read would
        // bring them again.
        started.changed = started.changed || !is_keep_alive(*response);
    }
}

// DONE and the IDLE's completion; true when updates came with it.
Result<bool> end_idle(ImapSession& session, const std::string& tag) {
    (void)session.set_read_timeout(kSocketTimeout);
    if (auto sent = session.send_raw("DONE\r\n"); !sent) return fail(sent.error().to_error());
    session.begin_response();
    auto reply = session.read_until_tagged(tag);
    if (!reply) return fail(reply.error());
    // Updates can arrive between the last read and the completion; ignoring them here would lose a
    // change.
    return std::any_of(reply->untagged.begin(), reply->untagged.end(),
                       [](const ImapResponse& response) { return !is_keep_alive(response); });
}

// Reads what the server sends while idling, up to the deadline, with the
// IDLE renewed when it has been open for the renewal time.
Result<bool> idle_until(ImapSession& session, std::string& tag, Clock::time_point deadline, const CancelFlag& stop,
                        const WaitTimings& timings) {
    auto renew_at = Clock::now() + timings.idle_renewal;
    for (;;) {
        // No renewal is made when it would fall at or after the deadline. With a renewal time of
        // 25 minutes and a wait of 60, IDLE is renewed after about 25 and 50 minutes, and the wait
        // ends before a third.
        if (Clock::now() >= renew_at && renew_at < deadline) {
            auto ended = end_idle(session, tag);
            if (!ended) return std::unexpected(ended.error());
            if (*ended) return true;
            auto again = start_idle(session);
            if (!again) return std::unexpected(again.error());
            // The tag is the caller's own variable, so wait_with_idle later ends the IDLE that is
            // open now and not the first one.
            tag = std::move(again->tag);
            if (again->changed) return true;
            renew_at = Clock::now() + timings.idle_renewal;
        }
        auto slice = next_slice(std::min(deadline, renew_at), stop, timings);
        // Nothing is left of the slice for one of three reasons: a stop, the deadline, or a
        // renewal that is due. The first two end the wait; the third goes back to the top of the
        // loop to renew.
        if (slice <= Clock::duration::zero()) {
            if (is_set(stop) || Clock::now() >= deadline) return false;
            continue;
        }
        auto arrived = session.wait_for_data(round_up_ms(slice));
        if (!arrived) return fail(arrived.error().to_error());
        if (!*arrived) continue;
        session.begin_response();
        auto response = session.read_response();
        if (!response) return fail(response.error().to_error());
        // A keep-alive is read and dropped, and the wait goes on with the same deadline.
        if (!is_keep_alive(*response)) return true;
    }
}

Result<bool> wait_with_idle(ImapSession& session, std::chrono::nanoseconds timeout, const CancelFlag& stop,
                            const WaitTimings& timings) {
    auto started = start_idle(session);
    if (!started) return std::unexpected(started.error());
    // The branches below set the outcome and do not return, so each of them, the refused time-out
    // included, still passes through end_idle.
    Result<bool> outcome = false;
    if (timeout <= std::chrono::nanoseconds::zero())
        outcome = fail(Error("IDLE time-out must be above zero"));
    else if (started->changed)
        outcome = true;
    else
        outcome = idle_until(session, started->tag,
                             Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout), stop, timings);
    // The outcome stands whatever DONE meets.
    (void)end_idle(session, started->tag);
    return outcome;
}

// Sleeps one poll interval (or to the deadline); false when stopped first.
bool sleep_one_interval(Clock::time_point deadline, std::chrono::nanoseconds interval, const CancelFlag& stop,
                        const WaitTimings& timings) {
    // The deadline caps the sleep: with 10 seconds left and an interval of 30, it lasts 10.
    const auto until = std::min(deadline, Clock::now() + std::chrono::duration_cast<Clock::duration>(interval));
    for (auto slice = next_slice(until, stop, timings); slice > Clock::duration::zero();
         slice = next_slice(until, stop, timings))
        std::this_thread::sleep_for(slice);
    return !is_set(stop);
}

// Compares the message count with the one found when this call began. Arrivals and removals both
// change it; a flag change does not and goes unreported.
Result<bool> wait_by_polling(ImapSession& session, std::string_view path, std::chrono::nanoseconds timeout,
                             const CancelFlag& stop, const WaitTimings& timings) {
    auto baseline = open_folder(session, path, true);
    if (!baseline) return std::unexpected(baseline.error());
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
    std::chrono::nanoseconds interval = std::min<std::chrono::nanoseconds>(timeout, kPollInterval);
    for (;;) {
        // Tested before the sleep, so a sleep that ends at the deadline is still followed by one
        // last comparison. A time-out of zero returns false here at once.
        if (Clock::now() >= deadline) return false;
        if (!sleep_one_interval(deadline, interval, stop, timings)) return false;
        auto now = open_folder(session, path, true);
        if (!now) return std::unexpected(now.error());
        if (now->exists != baseline->exists) return true;
    }
}

}  // namespace

// The path serves polling only. IDLE reports on whatever folder the session has open, so the
// caller must have opened the inbox before.
Result<bool> wait_for_change(ImapSession& session, std::string_view inbox_path, bool use_idle,
                             std::chrono::nanoseconds timeout, const CancelFlag& stop, const WaitTimings& timings) {
    return use_idle ? wait_with_idle(session, timeout, stop, timings)
                    : wait_by_polling(session, inbox_path, timeout, stop, timings);
}

}  // namespace quillery::imap
