/*
 * Turns raw mail into records: the body texts with the attachment list, the inline images, the
 * bytes of one attachment, and a MailMessage built from headers alone. The whole-message
 * operations parse the bytes into a MimePart tree and either walk its leaves depth-first or, for
 * one attachment, follow a section number down it. The numbers the walk hands out are the ones
 * extract_attachment resolves, so both sides must count alike. The tree points into the caller's
 * bytes and lives only during the call. The header path builds no tree; it reads single fields and
 * replaces what does not parse with a fallback.
 */
#include "mime/message_parser.h"

#include <array>
#include <charconv>
#include <functional>
#include <set>

#include "core/ascii.h"
#include "mime/gmime_support.h"
#include "mime/header_block.h"
#include "mime/mime_part.h"

namespace quillery::mime {
namespace {

// The size is checked before any parsing, and a message of exactly kMaxMessageBytes still passes.
// The counter starts at 0 in the callers and is shared by the whole tree.
Result<MimePart> parse_message(std::string_view raw, std::size_t& counter) {
    if (raw.size() > kMaxMessageBytes) return fail(message_over_limit());
    return parse_mime_part(raw, false, 0, counter);
}

// The parsed message, or the error of a whole-body operation: the size
// error as it is, any other wrapped.
Result<MimePart> parse_whole_message(std::string_view raw, std::size_t& counter) {
    auto message = parse_message(raw, counter);
    // The size error keeps its own text; the others gain a leading context.
    if (!message && !message.error().is(ErrorKind::over_limit))
        return fail(message.error().context("Contenuto MIME non valido"));
    return message;
}

// The message itself has no number of its own, so its children are "1", "2" and so on without a
// prefix. Deeper ones append to the parent: the third child of section "2" is "2.3".
std::string child_section(const std::string& parent, int depth, std::size_t index) {
    return depth == 0 ? std::to_string(index) : parent + "." + std::to_string(index);
}

// Where a leaf lies: its IMAP section number, and whether a container
// around it is marked as an attachment (a forwarded alternative, say).
struct LeafPlace {
    std::string section;
    bool in_attachment = false;
};

// Depth-first walk; the visitor returns an error to stop. Containers are
// always walked into, each leaf is visited once.
using Visitor = std::function<Result<void>(const MimePart& leaf, const LeafPlace& place)>;

// Here place describes the part itself, and depth is 0 for the message. The first error, from the
// visitor or the depth check, ends the walk and is returned unchanged.
Result<void> walk(const MimePart& part, const LeafPlace& place, int depth, const Visitor& visit) {
    // parse_mime_part counts depth the same way and refuses deeper trees first, so a tree it built
    // stays within this limit.
    if (depth > kMaxDepth) return fail("Struttura MIME troppo annidata");
    // A multipart without children, for instance one whose boundary line does not occur, is
    // visited as a leaf too. A leaf's own disposition is not in place.in_attachment; the visitor
    // has to ask the part.
    if (part.children.empty()) return visit(part, place);
    // The disposition of the message itself marks nothing.
    const bool in_attachment = place.in_attachment || (depth > 0 && part.is_attachment_disposition());
    for (std::size_t i = 0; i < part.children.size(); ++i) {
        // Sections count from 1 while the children are indexed from 0.
        LeafPlace child{child_section(place.section, depth, i + 1), in_attachment};
        if (auto done = walk(part.children[i], child, depth + 1, visit); !done) return done;
    }
    return {};
}

// Turns " <logo@example> " into "logo@example". The second trim removes blanks that stood inside
// the brackets. The result may be empty, which inline_images_of skips.
std::string clean_content_id(std::string_view id) {
    id = trim_blanks(id);
    while (!id.empty() && (id.front() == '<' || id.front() == '>')) id.remove_prefix(1);
    while (!id.empty() && (id.back() == '<' || id.back() == '>')) id.remove_suffix(1);
    return std::string(trim_blanks(id));
}

constexpr const char* kDefaultName = "allegato";

// File name extensions of the types mail most often carries without a name.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kExtensions{{
    {"text/plain", ".txt"}, {"text/html", ".html"}, {"text/csv", ".csv"}, {"text/calendar", ".ics"},
    {"text/rfc822-headers", ".txt"}, {"message/rfc822", ".eml"}, {"message/global", ".eml"},
    {"message/delivery-status", ".txt"}, {"message/disposition-notification", ".txt"},
    {"image/png", ".png"}, {"image/jpeg", ".jpg"}, {"image/gif", ".gif"}, {"image/webp", ".webp"},
    {"image/svg+xml", ".svg"}, {"application/pdf", ".pdf"}, {"application/zip", ".zip"},
    {"application/json", ".json"}, {"application/pgp-signature", ".asc"}, {"audio/mpeg", ".mp3"},
    {"video/mp4", ".mp4"},
}};

// The lookup compares exactly, which works because MimePart keeps media_type in lower case.
// "image/png" gives "allegato.png"; a type not in the table gives the bare name.
std::string default_name(std::string_view media_type) {
    for (const auto& [type, extension] : kExtensions)
        if (type == media_type) return std::string(kDefaultName) + std::string(extension);
    return kDefaultName;
}

// The images the renderer may draw through their Content-ID, within the
// caps of one message, in walk order.
Result<std::vector<InlineImage>> inline_images_of(const MimePart& message) {
    std::vector<InlineImage> images;
    std::size_t total = 0;
    // A part that is no usable image is skipped with an empty success, since an error would end
    // the walk and lose the images after it.
    auto visited = walk(message, {"1"}, 0, [&](const MimePart& part, const LeafPlace& place) -> Result<void> {
        // Checked before decoding, so that once the count is reached no further image is decoded.
        if (images.size() >= kMaxInlineImages || !part.media_type.starts_with("image/")) return {};
        auto id = part.header("Content-ID");
        if (!id) return {};
        std::string content_id = clean_content_id(*id);
        if (content_id.empty() || content_id.size() > kMaxContentId) return {};
        auto data = part.decoded();
        // An image over the total is left out, but a smaller one after it may still fit. With
        // 18,000,000 bytes taken, one of 4,000,000 would pass 20,971,520 and is skipped, while one
        // of 1,000,000 is then kept.
        if (!data || data->size() > kMaxInlineImageBytes || total + data->size() > kMaxInlineImagesTotal) return {};
        total += data->size();
        images.push_back({std::move(content_id), place.section, std::move(*data)});
        return {};
    });
    if (!visited) return std::unexpected(visited.error());
    return images;
}

// The sections of the images the HTML body draws: they show inside it, so
// the attachment list leaves them out. Matched as the reader matches them.
std::set<std::string> drawn_image_sections(const MimePart& message, const std::string& html) {
    std::set<std::string> drawn;
    // Both the body and the ids are put in lower case, so the match ignores ASCII case.
    const std::string lower_html = ascii::to_lower(html);
    // Without any cid: reference no image can be drawn, and the decoding of all of them is saved.
    if (lower_html.find("cid:") == std::string::npos) return drawn;
    auto images = inline_images_of(message);
    // When the images cannot be collected nothing counts as drawn, so the attachment list stays
    // complete.
    if (!images) return drawn;
    for (const InlineImage& image : *images)
        if (lower_html.find("cid:" + ascii::to_lower(image.content_id)) != std::string::npos) drawn.insert(image.section);
    return drawn;
}

// Reads "2.1" as {2, 1}. Every piece must be a whole decimal number above zero that fits 64 bits;
// one bad piece fails the whole section.
Result<std::vector<std::uint64_t>> parse_section(std::string_view section) {
    std::vector<std::uint64_t> numbers;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = section.find('.', start);
        // For the last piece there is no dot and the rest of the text is taken. After a trailing
        // dot, as in "1.", that rest is empty and is refused below.
        std::string_view piece = section.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // from_chars accepts no plus sign, so a single one is dropped here and "+2" reads as 2.
        if (piece.starts_with('+')) piece.remove_prefix(1);
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty()) return fail(Error("empty section number").context("Sezione MIME non valida"));
        // from_chars stops at the first character that is no digit, so "2a" yields 2 with end
        // short of the piece; comparing end catches it.
        if (error != std::errc() || end != piece.data() + piece.size())
            return fail(Error(error == std::errc::result_out_of_range ? "number too large" : "invalid digit")
                            .context("Sezione MIME non valida"));
        // extract_attachment indexes with n - 1, which would wrap around for zero.
        if (value == 0) return fail("Sezione MIME non valida");
        numbers.push_back(value);
        if (dot == std::string_view::npos) return numbers;
        start = dot + 1;
    }
}

// Returns nothing when the field is absent. GMime allocates the decoded text, so it is copied
// before g_free; if there is none, the raw value stands in.
std::optional<std::string> decoded_header(const std::vector<HeaderField>& fields, std::string_view name) {
    auto raw = header_value(fields, name);
    if (!raw) return std::nullopt;
    char* decoded = g_mime_utils_header_decode_text(nullptr, raw->c_str());
    std::string value = decoded != nullptr ? decoded : *raw;
    g_free(decoded);
    return value;
}

// The first "h:mm" or "hh:mm" of a date text, as hour and minute.
std::optional<std::pair<int, int>> written_time(std::string_view text) {
    // The bounds check lets the loop look past either end of the text without a separate test.
    auto digit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1)) {
        // A colon that is not between an hour digit and two minute digits is passed over, and the
        // search goes on at the next one.
        if (colon == 0 || !digit(colon - 1) || !digit(colon + 1) || !digit(colon + 2)) continue;
        int hour = text[colon - 1] - '0';
        // The tens digit is optional: "9:05" gives 9 and 5, "19:05" gives 19 and 5.
        if (colon >= 2 && digit(colon - 2)) hour += 10 * (text[colon - 2] - '0');
        return std::pair{hour, 10 * (text[colon + 1] - '0') + (text[colon + 2] - '0')};
    }
    return std::nullopt;
}

// A date the decoder reads with another hour or minute than the text shows
// (as with a zone glued to the time) is misread, and so is not taken.
std::optional<UtcTime> parse_date(const std::string& text) {
    GDateTime* date = g_mime_utils_header_decode_date(text.c_str());
    if (date == nullptr) return std::nullopt;
    auto written = written_time(text);
    // Both sides are in the zone the date was written with: "23:30 +0200" compares as 23:30,
    // though the instant is 21:30 UTC. A text without a readable time fails here as well.
    bool same_time = written && g_date_time_get_hour(date) == written->first &&
                     g_date_time_get_minute(date) == written->second;
    // The Unix time is read before the reference is dropped.
    gint64 seconds = g_date_time_to_unix(date);
    g_date_time_unref(date);
    if (!same_time) return std::nullopt;
    return UtcTime(std::chrono::seconds(seconds));
}

// Appends to out in list order. Groups are flattened by recursion, so their members appear and the
// group name does not.
void collect_addresses(InternetAddressList* list, std::vector<MailAddress>& out) {
    int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            collect_addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
            continue;
        }
        // Either may be missing: no name becomes an empty optional, no address an empty string.
        // The mailbox cast relies on groups having been handled above.
        const char* name = internet_address_get_name(address);
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        out.push_back(make_mail_address(name != nullptr ? std::optional<std::string>(name) : std::nullopt,
                                        addr != nullptr ? addr : ""));
    }
}

}  // namespace

// The first plain text leaf and the first HTML leaf that are neither attached nor named become the
// body; every other leaf is listed as an attachment. A leaf that fails to decode fails the whole
// call.
Result<ParsedBody> parse_body(std::string_view raw) {
    std::size_t counter = 0;
    auto message = parse_whole_message(raw, counter);
    if (!message) return std::unexpected(message.error());
    ParsedBody body;
    auto visited = walk(*message, {"1"}, 0, [&](const MimePart& part, const LeafPlace& place) -> Result<void> {
        auto name = part.filename();
        const bool attachment = part.is_attachment_disposition();
        std::optional<std::string>* slot = part.media_type == "text/html"    ? &body.html
                                           : part.media_type == "text/plain" ? &body.text
                                                                             : nullptr;
        // The slot test comes last: a second text/plain leaf finds it filled and goes to the
        // attachments, as "allegato.txt" if it has no name.
        if (!attachment && !place.in_attachment && !name && slot && !*slot) {
            auto text = part.text();
            if (!text) return std::unexpected(text.error());
            *slot = std::move(*text);
            return {};
        }
        // Decoded only to report the size of the real content rather than of its transfer-encoded
        // form.
        auto content = part.decoded();
        if (!content) return std::unexpected(content.error());
        // An attached part without a name gets the bare default, an unattached one the default
        // with an extension for its type.
        std::string shown_name = name ? *name : attachment ? kDefaultName : default_name(part.media_type);
        body.attachments.push_back({place.section, std::move(shown_name), part.media_type, content->size()});
        return {};
    });
    if (!visited) return std::unexpected(visited.error());
    if (body.html) {
        // The images are collected by a second walk that starts from the same place, so its
        // sections match those in the list.
        const std::set<std::string> drawn = drawn_image_sections(*message, *body.html);
        std::erase_if(body.attachments, [&](const AttachmentInfo& a) { return drawn.contains(a.section); });
    }
    return body;
}

Result<std::vector<InlineImage>> parse_inline_images(std::string_view raw) {
    std::size_t counter = 0;
    auto message = parse_whole_message(raw, counter);
    if (!message) return std::unexpected(message.error());
    return inline_images_of(*message);
}

// Follows the section from the message downwards: "2.1" takes the second child, then that child's
// first. A section that names a container gives the container's own body.
Result<std::string> extract_attachment(std::string_view raw, std::string_view section) {
    std::size_t counter = 0;
    auto message = parse_message(raw, counter);
    if (!message) return std::unexpected(message.error());
    auto numbers = parse_section(section);
    if (!numbers) return std::unexpected(numbers.error());
    const MimePart* part = &*message;
    for (std::size_t i = 0; i < numbers->size(); ++i) {
        std::uint64_t n = (*numbers)[i];
        // A message without children is its own section "1", so this number stays on the message.
        // With children, 1 means the first of them.
        if (i == 0 && n == 1 && part->children.empty()) continue;
        // Compared as a 64-bit count before any indexing, so a huge number simply is not found.
        if (n > part->children.size()) return fail("Allegato non trovato");
        part = &part->children[n - 1];
    }
    auto bytes = part->decoded();
    if (!bytes) return fail(bytes.error().context("Impossibile decodificare l'allegato"));
    return bytes;
}

// GMime needs a terminated string, hence the copy. The list is owned here and released after its
// entries are read.
Result<std::vector<MailAddress>> parse_address_list(std::string_view text) {
    ensure_gmime();
    std::string copy(text);
    InternetAddressList* list = internet_address_list_parse(nullptr, copy.c_str());
    if (list == nullptr) return fail(Error("the address list does not parse").context("Indirizzo email non valido"));
    std::vector<MailAddress> addresses;
    collect_addresses(list, addresses);
    g_object_unref(list);
    return addresses;
}

MailMessage parse_fetched_headers(std::string_view header, const Folder& folder, std::int64_t uid,
                                  UtcTime internal_date, FetchedFlags flags) {
    ensure_gmime();
    auto parsed = parse_header_block(header);
    // With a failed parse the fields are empty and each lookup below takes its fallback.
    std::vector<HeaderField> fields = parsed ? std::move(*parsed) : std::vector<HeaderField>{};

    ParsedHeaders headers;
    headers.accountId = folder.accountId;
    headers.folderId = folder.id;
    headers.folderRole = folder.role;
    headers.uid = uid;
    if (auto from = header_value(fields, "From")) {
        auto list = parse_address_list(*from);
        if (list && !list->empty()) {
            // Only the first sender is kept, even when From lists several.
            headers.fromName = list->front().name;
            headers.fromAddress = list->front().address;
        }
    }
    auto date = header_value(fields, "Date");
    auto parsed_date = date ? parse_date(*date) : std::nullopt;
    // The server's date stands in when Date is missing, does not parse, or is rejected by
    // parse_date.
    headers.date = parsed_date ? *parsed_date : internal_date;
    auto type = header_value(fields, "Content-Type");
    // Judged from the top-level type alone, as no parts are available here; parameters after the
    // type do not matter.
    headers.hasAttachments = type && ascii::to_lower(*type).starts_with("multipart/mixed");
    headers.messageId = header_value(fields, "Message-ID");
    headers.inReplyTo = header_value(fields, "In-Reply-To");
    if (auto references = header_value(fields, "References")) {
        std::string_view rest = *references;
        // Cuts the value at white space: "<a@x> <b@x>" gives two entries. Trimming first means
        // that no empty entry arises from repeated blanks.
        while (!(rest = trim_blanks(rest)).empty()) {
            std::size_t blank = rest.find_first_of(" \t\r\n");
            headers.references.emplace_back(rest.substr(0, blank));
            // The last entry has no blank after it, and removing npos characters would be out of
            // range.
            if (blank == std::string_view::npos) break;
            rest.remove_prefix(blank);
        }
    }
    auto subject = decoded_header(fields, "Subject");
    // parsed still tells success after its fields were moved out. A valid block without a subject
    // gives an empty one, an unreadable block the placeholder.
    headers.subject = subject ? *subject : (parsed ? "" : "(Intestazioni non valide)");
    for (auto [name, list] : {std::pair{"To", &headers.toList}, std::pair{"Cc", &headers.ccList}})
        if (auto value = header_value(fields, name))
            if (auto addresses = parse_address_list(*value)) *list = std::move(*addresses);
    headers.isSeen = flags.seen;
    headers.isFlagged = flags.flagged;
    headers.isAnswered = flags.answered;
    return message_from_headers(std::move(headers));
}

}  // namespace quillery::mime
