/*
 * Builds the text of IMAP message commands, sends it through the session and turns the untagged
 * replies into folder states, UIDs, headers, flags and message bodies. Replies are read in two
 * steps: fetch_responses and searched_uids pick the relevant responses out of a CommandReply, then
 * small converters such as flags_of and take_headers make the returned records. UID and sequence
 * commands act on the folder currently selected in the session, so a folder must be opened before
 * them; folder_has_message_id selects one itself. No state is kept here between calls: the
 * selected folder and the response limit live in the session. Errors travel back as Result values,
 * some with a context that names the failed step.
 */
#include "imap/imap_messages.h"

#include <algorithm>
#include <charconv>
#include <fmt/core.h>

#include "mime/header_block.h"

namespace quillery::imap {
namespace {

// Bounds the header downloads of folder_has_message_id: 32 matches make four batches of
// kHeaderBatch (8), and more than that is reported as an error.
constexpr std::size_t kMaxMessageIdMatches = 32;

// Works on decoded code points: besides the ASCII controls and DEL it covers 0x80 to 0x9F, values
// that also occur as the second byte of ordinary accented letters.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The code points of UTF-8 text; bytes that are not UTF-8 count as themselves.
template <class Visit>
void for_each_code_point(std::string_view text, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        auto byte = static_cast<unsigned char>(text[i]);
        char32_t c = byte;
        std::size_t length = 1;
        // Two-byte letters are joined before the visit, so their second byte is not mistaken for a
        // control. "À" is C3 80: (0x03 << 6) | 0x00 gives 0xC0, a letter, while 0x80 alone would
        // be refused by is_control.
        if (byte >= 0xC2 && byte <= 0xDF && i + 1 < text.size()) {
            c = static_cast<char32_t>(((byte & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F));
            length = 2;
        }
        visit(c);
        i += length;
    }
}

// {4, 7, 9} becomes "4,7,9", in the given order and without ranges. An empty list gives an empty
// text, which is no valid IMAP set, so callers must return before building a command from it.
std::string uid_set(const std::vector<std::uint32_t>& uids) {
    std::string set;
    for (auto uid : uids) {
        if (!set.empty()) set += ',';
        set += std::to_string(uid);
    }
    return set;
}

// The items of a "* n FETCH (...)" response.
struct FetchItems {
    // The optionals keep "not in the response" apart from a real value. Callers depend on that:
    // take_headers skips responses without header and date, and fetch_raw_message treats a missing
    // size as an error.
    std::optional<std::uint32_t> uid;
    std::vector<std::string> flags;
    std::optional<std::string> internal_date;
    std::optional<std::uint64_t> size;
    std::optional<std::string> header;
    std::optional<std::string> body;
    std::optional<std::uint64_t> sequence;
};

// Servers name the answer to a partial fetch with its origin, so "BODY[HEADER]<0>" has to match as
// well as the bare twelve characters. The test of name[12] keeps out longer names that merely
// start the same.
bool is_header_item(std::string_view name) {
    if (iequals(name, "RFC822.HEADER")) return true;
    if (name.size() < 12 || !iequals(name.substr(0, 12), "BODY[HEADER]")) return false;
    return name.size() == 12 || name[12] == '<';
}

// The comparison of the first six characters also accepts a partial body such as "BODY[]<0>".
// "BODY[HEADER]" does not match, because its sixth character is not the closing bracket.
bool is_body_item(std::string_view name) {
    return iequals(name, "RFC822") || iequals(name.substr(0, std::min<std::size_t>(name.size(), 6)), "BODY[]");
}

// Every FETCH response of a reply, also those the server sent unasked.
std::vector<FetchItems> fetch_responses(const CommandReply& reply) {
    std::vector<FetchItems> found;
    for (const auto& response : reply.untagged) {
        auto head = numbered(response);
        if (!head || !iequals(head->name, "FETCH")) continue;
        auto tokens = tokenize(response);
        // The tokens are "*", the number, "FETCH" and the item list, hence index 3. A response
        // that cannot be tokenized or has no list is passed over without failing the whole reply.
        if (!tokens || tokens->size() < 4 || tokens->at(3).kind != ImapToken::Kind::list) continue;
        FetchItems items;
        items.sequence = head->number;
        const auto& list = tokens->at(3).items;
        // The list alternates names and values, as in (UID 7 FLAGS (\Seen)). Stopping at i + 1
        // drops a trailing name that has no value instead of reading past the end.
        for (std::size_t i = 0; i + 1 < list.size(); i += 2) {
            const ImapToken& name = list[i];
            const ImapToken& value = list[i + 1];
            if (name.is_atom("UID")) {
                auto number = value.number();
                // Zero and numbers above 32 bits are no UIDs; the field then stays empty and
                // callers treat the response as one without a UID.
                if (number && *number > 0 && *number <= 0xFFFFFFFFu) items.uid = static_cast<std::uint32_t>(*number);
            } else if (name.is_atom("FLAGS") && value.kind == ImapToken::Kind::list) {
                for (const auto& flag : value.items) items.flags.push_back(flag.text);
            } else if (name.is_atom("INTERNALDATE") && value.kind == ImapToken::Kind::string) {
                items.internal_date = value.text;
            } else if (name.is_atom("RFC822.SIZE")) {
                items.size = value.number();
            } else if (name.kind == ImapToken::Kind::atom && is_header_item(name.text)) {
                // The first header wins, and NIL leaves the field empty because it is not a string
                // token. The body below follows the same rule.
                if (!items.header && value.kind == ImapToken::Kind::string) items.header = value.text;
            } else if (name.kind == ImapToken::Kind::atom && is_body_item(name.text)) {
                if (!items.body && value.kind == ImapToken::Kind::string) items.body = value.text;
            }
        }
        found.push_back(std::move(items));
    }
    return found;
}

bool has_flag(const std::vector<std::string>& flags, std::string_view name) {
    return std::any_of(flags.begin(), flags.end(), [&](const std::string& flag) { return iequals(flag, name); });
}

// Flag names are compared without regard to case. Flags other than these three, for example
// \Deleted or keywords, are dropped here.
MessageFlags flags_of(const FetchItems& items) {
    return {has_flag(items.flags, "\\Seen"), has_flag(items.flags, "\\Flagged"), has_flag(items.flags, "\\Answered")};
}

// Stored UIDs are 64-bit signed, while IMAP UIDs run from 1 to 4294967295. The range is checked
// before the cast, which would otherwise wrap 4294967296 to 0.
std::optional<std::uint32_t> uid_from_long(std::int64_t value) {
    if (value <= 0 || value > 0xFFFFFFFFll) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

// Quoting comes first, so a text with a line break fails before anything is sent. `before` and
// `after` go into the command unchanged and must bring their own blanks, like the one at the end
// of "EXAMINE ".
Result<CommandReply> command_with_quoted(ImapSession& session, std::string_view before, std::string_view text,
                                         std::string_view after = {}) {
    auto quoted = quote(text);
    if (!quoted) return std::unexpected(quoted.error());
    return session.command(fmt::format("{}{}{}", before, *quoted, after));
}

const char* flag_name(MessageFlag flag) {
    switch (flag) {
        case MessageFlag::seen: return "\\Seen";
        case MessageFlag::flagged: return "\\Flagged";
        case MessageFlag::answered: return "\\Answered";
    }
    return "\\Seen";
}

Result<FolderStatus> folder_status(const CommandReply& reply, bool require_uid_validity) {
    FolderStatus status;
    bool has_validity = false;
    for (const auto& response : reply.untagged) {
        std::string_view text = response.trimmed();
        if (auto head = numbered(response); head && iequals(head->name, "EXISTS")) {
            // A count beyond 32 bits is held at the maximum instead of wrapping to a small number.
            // If several EXISTS responses arrive, the last one counts.
            status.exists = static_cast<std::uint32_t>(std::min<std::uint64_t>(head->number, 0xFFFFFFFFu));
            continue;
        }
        std::size_t code = text.find("[UIDVALIDITY ");
        if (!text.starts_with("* OK") || code == std::string_view::npos) continue;
        // "[UIDVALIDITY " is 13 characters long, so the digits begin right after it. from_chars
        // stops at the closing bracket; a value that overflows 32 bits gives an error and counts
        // as not supplied.
        std::string_view digits = text.substr(code + 13);
        std::uint32_t value = 0;
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error == std::errc() && end != digits.data()) {
            status.uid_validity = value;
            has_validity = true;
        }
    }
    // Stored UIDs mean something only together with the UIDVALIDITY they were read under, so
    // callers that rely on them ask for it to be present.
    if (require_uid_validity && !has_validity) return fail("Il server IMAP non ha fornito UIDVALIDITY");
    return status;
}

// EXAMINE opens the folder read-only and SELECT read-write. Either one replaces the folder the
// session had selected before.
Result<FolderStatus> open_mailbox(ImapSession& session, std::string_view path, bool read_only,
                                  bool require_uid_validity) {
    auto reply = command_with_quoted(session, read_only ? "EXAMINE " : "SELECT ", path);
    if (!reply) return std::unexpected(reply.error());
    return folder_status(*reply, require_uid_validity);
}

// The FETCH responses of one header batch as records.
Result<void> take_headers(const CommandReply& reply, std::vector<FetchedHeader>& headers) {
    for (auto& items : fetch_responses(reply)) {
        // A flag update the server sends unasked in the middle of the
        // reply carries neither header data nor a date: it is no record.
        if (!items.header && !items.internal_date) continue;
        // Past the check above, the response claims to be a record, so a missing UID or header
        // fails the batch instead of silently losing a message.
        if (!items.uid) return fail("Risposta IMAP senza UID");
        if (!items.header) return fail("Risposta IMAP senza intestazioni");
        FetchedHeader header;
        header.uid = *items.uid;
        header.header = std::move(*items.header);
        auto date = items.internal_date ? parse_internal_date(*items.internal_date) : std::nullopt;
        // A missing or unreadable date does not cost the message: it is given the current time
        // instead.
        header.internal_date = date ? *date : utc_now();
        header.flags = flags_of(items);
        headers.push_back(std::move(header));
    }
    return {};
}

std::string search_command(std::string_view criteria) { return fmt::format("UID SEARCH {}", criteria); }

// Accepts several SEARCH responses in one reply and merges their numbers. The result is sorted
// because servers need not answer in order, and uids_above relies on ascending UIDs when it cuts
// the list. Duplicates are kept.
std::vector<std::uint32_t> searched_uids(const CommandReply& reply) {
    std::vector<std::uint32_t> uids;
    for (const auto& response : reply.untagged) {
        auto tokens = tokenize(response);
        if (!tokens || tokens->size() < 2 || !tokens->at(1).is_atom("SEARCH")) continue;
        for (std::size_t i = 2; i < tokens->size(); ++i) {
            auto number = tokens->at(i).number();
            if (number && *number > 0 && *number <= 0xFFFFFFFFu) uids.push_back(static_cast<std::uint32_t>(*number));
        }
    }
    std::sort(uids.begin(), uids.end());
    return uids;
}

// "n:*" always matches the highest UID, even one below n.
std::vector<std::uint32_t> uids_above(const std::vector<std::uint32_t>& found, std::uint32_t last_uid,
                                      std::size_t limit) {
    std::vector<std::uint32_t> uids;
    for (std::uint32_t uid : found) {
        if (uid > last_uid) uids.push_back(uid);
    }
    // The cut keeps the lowest UIDs, so a later call with a higher last_uid can go on without a
    // gap. With last_uid 40, limit 2 and found {40, 41, 45, 50}, the result is {41, 45}.
    if (uids.size() > limit) uids.resize(limit);
    return uids;
}

std::string flags_command(const std::vector<std::uint32_t>& uids) {
    return fmt::format("UID FETCH {} (UID FLAGS)", uid_set(uids));
}

// Responses without a UID cannot be assigned to a message and are skipped. If a UID comes twice,
// the later response replaces the earlier one, so an update during the reply takes effect.
ServerFlags flags_in(const CommandReply& reply) {
    ServerFlags flags;
    for (const auto& items : fetch_responses(reply)) {
        if (!items.uid) continue;
        flags[*items.uid] = flags_of(items);
    }
    return flags;
}

// last_uid must be below 0xFFFFFFFF, or the addition wraps to 0. Both callers leave out the search
// in that case.
std::string new_uids_criteria(std::uint32_t last_uid) { return fmt::format("UID {}:*", last_uid + 1); }

// Gives 1 to 12, or 0 for an unknown name, which parse_internal_date refuses.
int month_index(std::string_view name) {
    static constexpr std::string_view months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (iequals(months[i], name)) return i + 1;
    return 0;
}

}  // namespace

std::optional<UtcTime> parse_internal_date(std::string_view text) {
    // " 7-Feb-1994 21:52:25 -0800" (the day may be padded with a blank)
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    unsigned day = 0, year = 0, hour = 0, minute = 0, second = 0;
    // %3c writes three characters and no terminator, so the month is read below through a view of
    // exactly three characters.
    char month[4] = {};
    char sign = 0;
    unsigned zone = 0;
    std::string copy(text);
    int read = 0;
    // %n is not counted in the return value, so a full match gives 8. Comparing `read` with the
    // length refuses text left over after the zone.
    if (std::sscanf(copy.c_str(), "%2u-%3c-%4u %2u:%2u:%2u %c%4u%n", &day, month, &year, &hour, &minute, &second,
                    &sign, &zone, &read) != 8 ||
        static_cast<std::size_t>(read) != copy.size() || (sign != '+' && sign != '-'))
        return std::nullopt;
    int month_number = month_index(std::string_view(month, 3));
    using namespace std::chrono;
    year_month_day date{std::chrono::year(static_cast<int>(year)), std::chrono::month(static_cast<unsigned>(month_number)),
                        std::chrono::day(day)};
    // date.ok() refuses days such as 30 February. Second 60 is allowed for leap seconds and runs
    // over into the next minute.
    if (month_number == 0 || !date.ok() || hour > 23 || minute > 59 || second > 60 || zone % 100 > 59) return std::nullopt;
    // The zone is read as one number of the form HHMM: 0530 is 530, which gives 5 * 60 + 30 = 330
    // minutes.
    auto offset = minutes(static_cast<int>((zone / 100) * 60 + zone % 100));
    auto local = sys_days(date) + hours(hour) + minutes(minute) + seconds(second);
    // A zone ahead of UTC is subtracted and one behind is added: 7 February 21:52:25 -0800 becomes
    // 8 February 05:52:25 UTC.
    auto utc = sign == '+' ? local - offset : local + offset;
    // A time is kept in nanoseconds, which reach from 1677 to 2262: a date
    // outside that is no date, not a wrapped-around one.
    if (utc.time_since_epoch() > duration_cast<seconds>(nanoseconds::max()) ||
        utc.time_since_epoch() < duration_cast<seconds>(nanoseconds::min()))
        return std::nullopt;
    return UtcTime(duration_cast<nanoseconds>(utc.time_since_epoch()));
}

// The result is escaped but has no surrounding quotes; the caller's format string adds them. It
// must not go through quote() as well, which would escape the backslashes a second time. It is
// stricter than quote(), which refuses line breaks only, and it also serves for Message-ID values.
Result<std::string> check_mailbox_name(std::string_view text) {
    bool refused = false;
    for_each_code_point(text, [&](char32_t c) { refused = refused || is_control(c); });
    if (refused) return fail("Nome cartella IMAP non valido");
    std::string escaped;
    for (char c : text) {
        if (c == '\\' || c == '"') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return escaped;
}

Result<std::uint32_t> message_uid(const MailMessage& message) {
    auto uid = uid_from_long(message.uid);
    if (!uid) return fail("UID email non valido");
    return *uid;
}

// All or nothing: one message without a valid UID fails the whole list, so a command is not run on
// just a part of the selection. The order of the messages is kept.
Result<std::vector<std::uint32_t>> message_uids(const std::vector<MailMessage>& messages) {
    std::vector<std::uint32_t> uids;
    uids.reserve(messages.size());
    for (const auto& message : messages) {
        auto uid = message_uid(message);
        if (!uid) return std::unexpected(uid.error());
        uids.push_back(*uid);
    }
    return uids;
}

Result<FolderStatus> open_folder(ImapSession& session, std::string_view path, bool read_only) {
    return open_mailbox(session, path, read_only, true);
}

// Saves round trips by sending up to three commands before reading replies. SELECT has to go
// first, because the search and the flag fetch act on the folder it opens. The path is quoted
// before the pipeline is created, so a bad path sends nothing.
Result<OpenedFolder> open_folder_with_lookups(ImapSession& session, std::string_view path,
                                              std::optional<std::uint32_t> new_after, std::size_t limit,
                                              const std::vector<std::uint32_t>& window_uids) {
    auto quoted = quote(path);
    if (!quoted) return std::unexpected(quoted.error());
    // The same conditions as in fetch_new_headers: no UID can follow 0xFFFFFFFF, and a limit of 0
    // wants no results.
    const bool search = new_after && *new_after != 0xFFFFFFFFu && limit > 0;
    std::vector<std::string> commands{"SELECT " + *quoted};
    if (search) commands.push_back(search_command(new_uids_criteria(*new_after)));
    if (!window_uids.empty()) commands.push_back(flags_command(window_uids));
    PipelinedCommands pipeline(session);
    for (const std::string& command : commands) {
        if (auto sent = pipeline.send(command); !sent) return std::unexpected(sent.error());
    }
    // Told apart by kind: SEARCH answers the search, FETCH the flags (with
    // any update the server sends unasked, as a lone flag fetch would take).
    auto replies = pipeline.remaining_together();
    if (!replies) return std::unexpected(replies.error());
    auto status = folder_status(*replies, true);
    if (!status) return std::unexpected(status.error());
    OpenedFolder opened{*status, {}, {}};
    if (search) opened.new_uids = uids_above(searched_uids(*replies), *new_after, limit);
    if (!window_uids.empty()) opened.window_flags = flags_in(*replies);
    return opened;
}

// Searches the selected folder for UIDs above last_uid and fetches the headers of the lowest
// `limit` of them. When more are waiting, the caller has to call again with the highest UID it
// received.
Result<std::vector<FetchedHeader>> fetch_new_headers(ImapSession& session, std::uint32_t last_uid, std::size_t limit) {
    if (last_uid == 0xFFFFFFFFu || limit == 0) return std::vector<FetchedHeader>{};
    auto found = search_uids(session, new_uids_criteria(last_uid));
    if (!found) return std::unexpected(found.error());
    return fetch_headers(session, uids_above(*found, last_uid, limit));
}

Result<std::vector<FetchedHeader>> fetch_last_headers(ImapSession& session, std::uint32_t exists, std::size_t count) {
    if (exists == 0 || count == 0) return std::vector<FetchedHeader>{};
    std::uint64_t wanted = std::min<std::uint64_t>(count, 0xFFFFFFFFu);
    // The last messages are addressed by sequence number, counted from 1. With exists 100 and
    // count 20 the range is 81:100; with exists 5 and count 20 it is 1:5.
    std::uint64_t start = (exists > wanted ? exists - wanted : 0) + 1;
    auto reply = session.command(fmt::format("FETCH {}:{} UID", start, exists));
    if (!reply) return std::unexpected(reply.error());
    // Only UIDs are taken from the sequence range. The headers are then requested by UID, since
    // sequence numbers shift when a message is expunged.
    std::vector<std::uint32_t> uids;
    for (const auto& items : fetch_responses(*reply))
        if (items.uid) uids.push_back(*items.uid);
    return fetch_headers(session, uids);
}

Result<std::vector<FetchedHeader>> fetch_headers(ImapSession& session, const std::vector<std::uint32_t>& uids) {
    std::vector<std::string> commands;
    // 20 UIDs make three commands of 8, 8 and 4. No UIDs make no command, and the result is empty.
    for (std::size_t first = 0; first < uids.size(); first += kHeaderBatch) {
        std::vector<std::uint32_t> batch(uids.begin() + static_cast<std::ptrdiff_t>(first),
                                         uids.begin() + static_cast<std::ptrdiff_t>(std::min(uids.size(), first + kHeaderBatch)));
        commands.push_back(
            fmt::format("UID FETCH {} (UID FLAGS INTERNALDATE BODY.PEEK[HEADER]<0.65536>)", uid_set(batch)));
    }
    std::vector<FetchedHeader> headers;
    PipelinedCommands pipeline(session);
    // Runs until every command is sent and no reply is outstanding. Each turn fills the pipeline
    // up to kPipelineDepth, then reads one reply, which makes room for the next command. Messages
    // the server does not return are simply missing from the result.
    for (std::size_t next = 0; next < commands.size() || pipeline.waiting();) {
        // Keep a few commands ahead of the replies, so the round trips overlap.
        while (next < commands.size() && pipeline.in_flight() < kPipelineDepth) {
            if (auto sent = pipeline.send(commands[next++]); !sent) return std::unexpected(sent.error());
        }
        auto reply = pipeline.next_reply();
        if (!reply) return std::unexpected(reply.error());
        if (auto taken = take_headers(*reply, headers); !taken) return std::unexpected(taken.error());
    }
    return headers;
}

// UIDs that the server does not report, for example because the message was deleted, have no entry
// in the map.
Result<ServerFlags> fetch_flags(ImapSession& session, const std::vector<std::uint32_t>& uids) {
    if (uids.empty()) return ServerFlags{};
    auto reply = session.command(flags_command(uids));
    if (!reply) return std::unexpected(reply.error());
    return flags_in(*reply);
}

// The criteria go into the command as they are, so a quoted value inside them must already be
// escaped, as folder_has_message_id does.
Result<std::vector<std::uint32_t>> search_uids(ImapSession& session, std::string_view criteria) {
    auto reply = session.command(search_command(criteria));
    if (!reply) return std::unexpected(reply.error());
    return searched_uids(*reply);
}

// Asks for the size first, so an oversized message is refused before its body is transferred. An
// empty optional means the server returned no such message, which is not an error.
Result<std::optional<std::string>> fetch_raw_message(ImapSession& session, std::uint32_t uid) {
    if (uid == 0) return fail("UID email non valido");
    auto sized = session.command(fmt::format("UID FETCH {} (UID RFC822.SIZE)", uid));
    if (!sized) return std::unexpected(sized.error());
    auto responses = fetch_responses(*sized);
    auto match = std::find_if(responses.begin(), responses.end(), [&](const FetchItems& i) { return i.uid == uid; });
    if (match == responses.end()) return std::optional<std::string>{};
    if (!match->size) return fail("Il server non ha fornito la dimensione del messaggio");
    if (*match->size > kMaxMessageBytes) return fail(message_over_limit());

    session.set_response_limit(kWholeMessageResponseLimit);
    auto reply = session.command(fmt::format("UID FETCH {} (UID BODY.PEEK[])", uid));
    // The larger limit holds for this one command. It is reset before the reply is checked, so the
    // early return on failure does not leave it raised.
    session.set_response_limit(kResponseLimit);
    if (!reply) return std::unexpected(reply.error());
    auto bodies = fetch_responses(*reply);
    // The body is part of the condition because an unasked flag update for the same UID may come
    // before the response that carries the message.
    auto body = std::find_if(bodies.begin(), bodies.end(), [&](const FetchItems& i) { return i.uid == uid && i.body; });
    if (body == bodies.end()) return std::optional<std::string>{};
    // Checked again on the received bytes, since the size announced earlier need not match them.
    if (body->body->size() > kMaxMessageBytes) return fail(message_over_limit());
    return std::optional<std::string>(std::move(*body->body));
}

Result<void> store_flag_on_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, MessageFlag flag,
                                bool set) {
    if (uids.empty()) return {};
    // For UIDs 4 and 7 this gives "UID STORE 4,7 +FLAGS.SILENT (\Seen)". The sign adds or removes
    // just this flag and leaves the others alone; SILENT asks the server not to send the new flags
    // back.
    auto reply = session.command(
        fmt::format("UID STORE {} {}FLAGS.SILENT ({})", uid_set(uids), set ? '+' : '-', flag_name(flag)));
    if (!reply) return std::unexpected(reply.error());
    return {};
}

// Marks the messages but does not remove them; expunge_uids does that in a second step.
Result<void> mark_deleted(ImapSession& session, const std::vector<std::uint32_t>& uids) {
    if (uids.empty()) return {};
    auto reply = session.command(fmt::format("UID STORE {} +FLAGS.SILENT (\\Deleted)", uid_set(uids)));
    if (!reply) return fail(reply.error().context("Contrassegno \\Deleted non riuscito"));
    return {};
}

// UID EXPUNGE removes messages that are both in the set and marked \Deleted, so mark_deleted must
// come first. The UIDPLUS check precedes the empty check: without the extension even an empty list
// fails.
Result<void> expunge_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, bool server_has_uidplus) {
    // A plain EXPUNGE would also remove other messages marked \Deleted.
    if (!server_has_uidplus) return fail("Eliminazione sicura non disponibile: il server deve supportare UIDPLUS");
    if (uids.empty()) return {};
    auto reply = session.command("UID EXPUNGE " + uid_set(uids));
    if (!reply) return fail(reply.error().context("Eliminazione IMAP (UID EXPUNGE) non riuscita"));
    return {};
}

Result<void> copy_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, std::string_view target) {
    if (uids.empty()) return {};
    auto escaped = check_mailbox_name(target);
    if (!escaped) return std::unexpected(escaped.error());
    auto reply = session.command(fmt::format("UID COPY {} \"{}\"", uid_set(uids), *escaped));
    if (!reply) return fail(reply.error().context("Copia IMAP (COPY) non riuscita"));
    return {};
}

Result<void> move_uids(ImapSession& session, const std::vector<std::uint32_t>& uids, std::string_view target) {
    if (uids.empty()) return {};
    // Called only to refuse control characters. The unescaped target is passed on, because
    // command_with_quoted does the escaping itself.
    if (auto checked = check_mailbox_name(target); !checked) return std::unexpected(checked.error());
    auto reply = command_with_quoted(session, fmt::format("UID MOVE {} ", uid_set(uids)), target);
    if (!reply) return fail(reply.error().context("Spostamento IMAP (MOVE) non riuscito"));
    return {};
}

// Sends the message as an IMAP literal: announce its byte count, wait for the server's "+", send
// the bytes, then read the tagged result. If the connection breaks after the bytes went out, the
// error leaves open whether the message was stored; folder_has_message_id can look it up.
Result<void> append_to_folder(ImapSession& session, std::string_view path, std::string_view message) {
    auto escaped = check_mailbox_name(path);
    if (!escaped) return std::unexpected(escaped.error());
    auto failed = [](Error cause) { return fail(std::move(cause).context("Copia in Inviata non confermata")); };
    session.begin_response();
    // The tripled braces print the size inside literal braces, such as {1234}. It counts bytes and
    // must equal what send_raw transfers, without the closing line break.
    auto tag = session.send_tagged(fmt::format("APPEND \"{}\" (\\Seen) {{{}}}", *escaped, message.size()));
    if (!tag) return failed(tag.error().to_error());
    CommandReply early;
    for (;;) {
        auto response = session.read_response();
        if (!response) return failed(response.error().to_error());
        if (response->is_continuation()) break;
        // A tagged answer before the "+" means the server has ended the command, so the message is
        // not sent. The blank after the tag keeps A1 from matching A10.
        if (response->text.starts_with(*tag + " ")) return failed(completion_error(response->text));
        // Untagged responses that arrive before the "+" are kept and handed to read_until_tagged,
        // so they stay part of the reply.
        early.untagged.push_back(std::move(*response));
    }
    if (auto sent = session.send_raw(message); !sent) return failed(sent.error().to_error());
    // This line break ends the APPEND command itself; without it the server would go on waiting
    // for the rest of the line.
    if (auto sent = session.send_raw("\r\n"); !sent) return failed(sent.error().to_error());
    if (auto reply = session.read_until_tagged(*tag, std::move(early)); !reply) return failed(reply.error());
    return {};
}

// Leaves the given folder selected read-only, so the caller must open its own folder again
// afterwards. UIDVALIDITY is not required, since the UIDs are used only within this call.
Result<bool> folder_has_message_id(ImapSession& session, std::string_view path, std::string_view message_id) {
    if (auto opened = open_mailbox(session, path, true, false); !opened) return std::unexpected(opened.error());
    auto escaped = check_mailbox_name(message_id);
    if (!escaped) return std::unexpected(escaped.error());
    auto uids = search_uids(session, fmt::format("HEADER Message-ID \"{}\"", *escaped));
    if (!uids) return std::unexpected(uids.error());
    if (uids->empty()) return false;
    if (uids->size() > kMaxMessageIdMatches) return fail("Troppe corrispondenze Message-ID: copia Inviata da verificare");
    auto headers = fetch_headers(session, *uids);
    if (!headers) return std::unexpected(headers.error());
    // The server's HEADER search matches substrings, so the fetched headers are compared exactly.
    // Only the header value is trimmed: message_id must come without outer blanks and in the form
    // the header uses, including angle brackets.
    for (const auto& header : *headers) {
        auto value = mime::first_header_value(header.header, "Message-ID");
        if (!value) return std::unexpected(value.error());
        if (*value && mime::trim_blanks(**value) == message_id) return true;
    }
    return false;
}

}  // namespace quillery::imap
