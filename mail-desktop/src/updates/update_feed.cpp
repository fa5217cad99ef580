/*
 * Reads the feed body twice, because the stable release shares the top-level object with the beta.
 * read_beta_member() checks the whole document and extracts the beta, then read_update_feed()
 * reads the top-level members again as a FeedEntry. The RecordForm tables tell the shared JSON
 * reader which keys fill which fields.
 */
#include "updates/update_feed.h"

#include "models/json_reader.h"

#include <array>
#include <span>

namespace quillery {

namespace json_form {

template <>
struct RecordForm<Payload> {
    static constexpr std::string_view name = "Payload";
    static std::span<const Field<Payload>> fields() {
        // The table is static, so the returned span stays valid after the call. A key left out of
        // the table is treated as unknown, so a new field needs a row here.
        static constexpr std::array<Field<Payload>, 4> table{
            field<&Payload::url>("url"),
            field<&Payload::size>("size"),
            field<&Payload::sha256>("sha256"),
            field<&Payload::signature>("signature"),
        };
        return table;
    }
};

template <>
struct RecordForm<FeedEntry> {
    static constexpr std::string_view name = "FeedEntry";
    static std::span<const Field<FeedEntry>> fields() {
        // The macos package is read although update offers use only the windows one, so a fault in
        // it also rejects the feed.
        static constexpr std::array<Field<FeedEntry>, 5> table{
            field<&FeedEntry::version>("version"),
            field<&FeedEntry::notes>("notes", Presence::defaulted),
            field<&FeedEntry::url>("url", Presence::optional),
            field<&FeedEntry::macos>("macos", Presence::optional),
            field<&FeedEntry::windows>("windows", Presence::optional),
        };
        return table;
    }
};

}  // namespace json_form

namespace {

using json_form::Read;
using json_form::TextSource;

// First pass: the document's syntax and depth, the one `beta` member read
// where it stands, every other member only validated.
Read<std::optional<FeedEntry>> read_beta_member(std::string_view body) {
    TextSource source(body);
    auto next = source.peek_after_space();
    if (!next) return json_form::read_fail(source.error_at_next("EOF while parsing a value"));
    if (*next != '{') return json_form::read_fail(source.invalid_type_ahead("struct Feed"));
    source.eat();
    if (auto entered = source.enter(); !entered) return json_form::read_fail(entered.error());
    std::optional<FeedEntry> beta;
    // A separate flag is needed because reading the member may leave beta empty; the optional
    // alone couldn't reveal a second occurrence.
    bool seen_beta = false;
    Read<void> members = [&]() -> Read<void> {
        bool first = true;
        for (;;) {
            auto key = source.next_key(first);
            if (!key) return json_form::read_fail(key.error());
            if (!*key) return {};
            if (**key == "beta" && seen_beta) return json_form::read_fail(json_form::duplicate_field("beta"));
            if (auto colon = source.parse_colon(); !colon) return colon;
            if (**key != "beta") {
                // Skipping still parses the value, so broken syntax inside an unused member is
                // noticed.
                if (auto skipped = source.skip_value(); !skipped) return skipped;
                continue;
            }
            seen_beta = true;
            if (auto read = json_form::read_text(source, beta); !read) return read;
        }
    }();
    source.leave();
    // The object's end is attempted before the members' result is examined, and located() then
    // works from the position reached. A member error still takes precedence over one from the
    // closing.
    auto closed = source.end_object();
    if (!members) return json_form::read_fail(source.located(members.error()));
    if (!closed) return json_form::read_fail(closed.error());
    // Anything but white space after the object is refused here. The second pass has no such check
    // and depends on this one having succeeded.
    if (auto finished = source.finish(); !finished) return json_form::read_fail(finished.error());
    return beta;
}

}  // namespace

Result<Feed> read_update_feed(std::string_view body) {
    auto beta = read_beta_member(body);
    if (!beta) return fail(beta.error().to_error());
    // Second pass: the stable release from the top-level members; `beta` is
    // an unknown member of a FeedEntry and is skipped there.
    TextSource source(body);
    Feed feed;
    if (auto read = json_form::read_record_text(source, feed.stable); !read) return fail(read.error().to_error());
    // The beta is attached only after both passes succeed, so a caller never receives a half-read
    // feed.
    feed.beta = std::move(*beta);
    return feed;
}

}  // namespace quillery
