/*
 * Turns an outgoing mail into the bytes to transmit plus the SMTP envelope, or an error when some
 * input may not appear in a header. build_message drives it: it checks account, recipients and
 * size, writes the header lines, then appends what mime_body returns. That string starts with its
 * own Content headers, so the same leaf or multipart text can be the whole body or be nested as a
 * part of another. Caller text that goes into a header is checked for control characters or
 * limited to a narrower character set first, because a stray line break there would start a new
 * header.
 */
#include "smtp/message_builder.h"

#include <openssl/rand.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <chrono>
#include <fmt/core.h>

#include "models/store_time.h"
#include "smtp/mime_encoding.h"

namespace quillery {
namespace {

constexpr std::string_view kControlText = "Carattere di controllo non consentito nelle intestazioni email";
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Ill-formed UTF-8 is decoded to U+FFFD instead of raising an error, so callers need no failure
// path.
icu::UnicodeString unicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Rejects the control ranges below 0x20 (tab, CR and LF included), 0x7F, and U+0080 to U+009F.
// Empty text passes, so callers that need content test for it themselves.
bool header_safe(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    // The upper range has to be tested on code points, not bytes: "À" is the bytes C3 80 in UTF-8,
    // and a byte test would take the 80 for a control character.
    icu::UnicodeString u = unicode(text);
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        UChar32 c = u.char32At(i);
        if (c >= 0x7F && c <= 0x9F) return false;
    }
    return true;
}

std::string random_text(std::size_t length) {
    std::string out;
    while (out.size() < length) {
        unsigned char bytes[64];
        RAND_bytes(bytes, sizeof bytes);
        // 248 is 4 times the 62 characters of the alphabet. Bytes from 248 up are dropped, since
        // taking them modulo 62 would make the first eight letters more likely than the rest. The
        // size test stops the output at exactly the requested length, even in the middle of a
        // block.
        for (unsigned char b : bytes)
            if (out.size() < length && b < 248) out.push_back(kAlphabet[b % kAlphabet.size()]);
    }
    return out;
}

// Uses fixed English names, not the locale's, because the mail date format requires them. The time
// is UTC, which is why the zone is the constant +0000.
std::string rfc5322_date(UtcTime now) {
    static constexpr const char* day_names[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    using namespace std::chrono;
    auto day = floor<days>(now);
    year_month_day date{day};
    hh_mm_ss time{floor<seconds>(now - day)};
    weekday wd{day};
    // c_encoding counts from Sunday as 0, matching day_names, while months count from 1 and need
    // the subtraction.
    return fmt::format("{}, {:02} {} {:04} {:02}:{:02}:{:02} +0000", day_names[wd.c_encoding()],
                       static_cast<unsigned>(date.day()), months[static_cast<unsigned>(date.month()) - 1],
                       static_cast<int>(date.year()), time.hours().count(), time.minutes().count(),
                       time.seconds().count());
}

// Local part "@" domain, as the builder accepts addresses.
Result<void> parse_address(std::string_view address) {
    // Splitting at the last @ leaves an earlier one in the local part, where the character test
    // refuses it: "a@b@c" gives local part "a@b" and fails.
    std::size_t at = address.rfind('@');
    if (at == std::string_view::npos) return fail("missing @ in the address");
    std::string_view local = address.substr(0, at);
    std::string_view domain = address.substr(at + 1);
    if (local.empty()) return fail("empty local part");
    if (domain.empty()) return fail("empty domain");
    // Quotes and backslashes are refused too, so quoted local parts are not accepted. Control
    // characters are not tested here; mailbox_of runs header_safe before calling this.
    auto bad = [](char c) { return c == ' ' || std::string_view("<>()[],;:\\\"@").find(c) != std::string_view::npos; };
    for (char c : local)
        if (bad(c)) return fail(fmt::format("invalid character '{}' in the local part", c));
    for (char c : domain)
        if (bad(c)) return fail(fmt::format("invalid character '{}' in the domain", c));
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
        return fail("misplaced dot in the local part");
    if (domain.front() == '.' || domain.back() == '.' || domain.find("..") != std::string_view::npos)
        return fail("misplaced dot in the domain");
    return {};
}

// Holds the media type as rebuilt from its checked pieces, not the caller's original spelling.
struct MediaType {
    std::string text;
};

bool is_token(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || std::string_view("()<>@,;:\\\"/[]?=").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

// Checks the type and each parameter and joins them again with uniform spacing: "text/plain ;
// charset=utf-8;" becomes "text/plain; charset=utf-8". A second slash, as in "a/b/c", fails
// because the subtype "b/c" is not a token.
Result<MediaType> parse_media_type(std::string_view text) {
    auto trim = [](std::string_view t) {
        while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
        return t;
    };
    std::size_t semicolon = text.find(';');
    std::string_view essence = trim(text.substr(0, semicolon));
    std::size_t slash = essence.find('/');
    if (slash == std::string_view::npos) return fail(fmt::format("media type \"{}\" has no subtype", essence));
    std::string_view type = essence.substr(0, slash);
    std::string_view subtype = essence.substr(slash + 1);
    if (!is_token(type) || !is_token(subtype)) return fail(fmt::format("invalid media type \"{}\"", essence));
    MediaType media{fmt::format("{}/{}", type, subtype)};
    // Each round drops the text up to the last semicolon found and looks for the next one. The
    // position is updated before the empty-parameter test, so skipping an empty parameter still
    // moves on and a trailing semicolon ends the loop.
    while (semicolon != std::string_view::npos) {
        text.remove_prefix(semicolon + 1);
        semicolon = text.find(';');
        std::string_view parameter = trim(text.substr(0, semicolon));
        if (parameter.empty()) continue;
        std::size_t equals = parameter.find('=');
        if (equals == std::string_view::npos) return fail(fmt::format("parameter \"{}\" has no value", parameter));
        std::string_view name = trim(parameter.substr(0, equals));
        std::string_view value = trim(parameter.substr(equals + 1));
        if (!is_token(name) || value.empty() || !smtp::is_printable_ascii(value))
            return fail(fmt::format("invalid parameter \"{}\"", parameter));
        media.text += fmt::format("; {}={}", name, value);
    }
    return media;
}

std::string format_mailbox(const Mailbox& mailbox) {
    if (!mailbox.name) return mailbox.address;
    return smtp::name_and_address(*mailbox.name, mailbox.address);
}

std::string address_header(std::string_view name, const std::vector<Mailbox>& mailboxes) {
    std::string value;
    for (const auto& mailbox : mailboxes) {
        // Each mailbox after the first goes on a continuation line; the leading blank is what
        // keeps it part of the same header.
        if (!value.empty()) value.append(",\r\n ");
        value.append(format_mailbox(mailbox));
    }
    return fmt::format("{}: {}\r\n", name, value);
}

// Returns the part's headers, a blank line and the encoded content. The text flag is passed on
// negated when the encoding is chosen and as it is when the content is encoded, so both calls must
// keep describing the same kind of content.
std::string leaf_part(std::string_view content_type, std::string_view content, bool text,
                      std::string_view disposition = {}) {
    auto encoding = smtp::choose_transfer_encoding(content, !text);
    std::string part;
    if (!disposition.empty()) part += fmt::format("Content-Disposition: {}\r\n", disposition);
    part += fmt::format("Content-Type: {}\r\nContent-Transfer-Encoding: {}\r\n\r\n", content_type,
                        smtp::transfer_encoding_name(encoding));
    part += smtp::encode_body(content, encoding, text);
    return part;
}

std::string multipart(std::string_view subtype, const std::vector<std::string>& parts) {
    std::string boundary = random_text(40);
    // The boundary on a line of its own keeps the field within 78 bytes.
    std::string out = fmt::format("Content-Type: multipart/{};\r\n boundary=\"{}\"\r\n\r\n", subtype, boundary);
    // Nothing is inserted between a part and the next delimiter, so a part has to end with its own
    // line break for the delimiter to start a line.
    for (const auto& part : parts) out += fmt::format("--{}\r\n{}", boundary, part);
    out += fmt::format("--{}--\r\n", boundary);
    return out;
}

Result<std::vector<Mailbox>> mailboxes_of(const std::vector<MailAddress>& addresses) {
    std::vector<Mailbox> mailboxes;
    for (const auto& address : addresses) {
        auto mailbox = mailbox_of(address);
        if (!mailbox) return std::unexpected(mailbox.error());
        mailboxes.push_back(std::move(*mailbox));
    }
    return mailboxes;
}

// Adds up the raw sizes of bodies and attachments, before transfer encoding enlarges them. Headers
// are not counted.
Result<std::uint64_t> total_size(const OutgoingMail& mail) {
    std::uint64_t total = mail.body.size();
    // Returns true while the sum fits 64 bits. Without the overflow test a wrapped total could
    // slip under the limit.
    auto add = [&](std::uint64_t size) { return !__builtin_add_overflow(total, size, &total); };
    if (mail.html_body && !add(mail.html_body->size())) return fail("Email troppo grande");
    for (const auto& attachment : mail.attachments)
        if (!add(attachment.data.size())) return fail("Email troppo grande");
    if (total > kMaxOutgoingBytes) return fail(message_over_limit());
    return total;
}

Result<std::string> mime_body(const OutgoingMail& mail) {
    std::string body = leaf_part("text/plain; charset=utf-8", mail.body, true);
    // Plain text comes first because mail readers take the last alternative they can show, which
    // makes HTML the preferred one.
    if (mail.html_body)
        body = multipart("alternative", {body, leaf_part("text/html; charset=utf-8", *mail.html_body, true)});
    if (mail.attachments.empty()) return body;
    // With attachments, the text or the whole alternative block becomes the first part of a mixed
    // multipart, followed by the attachments in their given order.
    std::vector<std::string> parts{body};
    for (const auto& attachment : mail.attachments) {
        if (!header_safe(attachment.name)) return fail(std::string(kControlText));
        if (attachment.name.empty()) return fail("Nome allegato mancante");
        auto media = parse_media_type(attachment.mime_type);
        if (!media) return fail(media.error().context("Tipo MIME dell'allegato non valido"));
        parts.push_back(leaf_part(media->text, attachment.data, false,
                                  "attachment; " + smtp::filename_parameter(attachment.name)));
    }
    return multipart("mixed", parts);
}

}  // namespace

Result<void> check_message_id(std::string_view text) {
    if (!header_safe(text)) return fail(std::string(kControlText));
    // The size test comes first, since front and back may not be called on empty text. "<>" gets
    // past it but fails for want of an @.
    if (text.size() < 2 || text.front() != '<' || text.back() != '>' || text.find('@') == std::string_view::npos)
        return fail("Message-ID non valido");
    std::string_view inner = text.substr(1, text.size() - 2);
    if (inner.find('<') != std::string_view::npos || inner.find('>') != std::string_view::npos)
        return fail("Message-ID non valido");
    // Blanks inside an id are refused, Unicode ones included, because build_message separates
    // references with a space and folds the header at blanks; an id containing one would read as
    // two.
    icu::UnicodeString u = unicode(text);
    for (int32_t i = 0; i < u.length(); i = u.moveIndex32(i, 1)) {
        UChar32 c = u.char32At(i);
        if (u_isUWhiteSpace(c) || c == ' ' || (c >= 0x09 && c <= 0x0D)) return fail("Message-ID non valido");
    }
    return {};
}

// An empty display name is treated like a missing one, so format_mailbox then writes the bare
// address.
Result<Mailbox> mailbox_of(const MailAddress& address) {
    if (!header_safe(address.address)) return fail(std::string(kControlText));
    if (address.name && !header_safe(*address.name)) return fail(std::string(kControlText));
    if (auto parsed = parse_address(address.address); !parsed)
        return fail(parsed.error().context("Indirizzo email non valido"));
    return Mailbox{address.name && !address.name->empty() ? address.name : std::nullopt, address.address};
}

Result<BuiltMessage> build_message(const Account& account, const OutgoingMail& mail) {
    if (mail.account_id != account.id) return fail("L'account di invio non corrisponde");
    if (mail.to.empty() && mail.cc.empty() && mail.bcc.empty()) return fail("Indicare almeno un destinatario");
    // Done before any encoding, so an oversized mail is refused without building its body.
    if (auto size = total_size(mail); !size) return std::unexpected(size.error());
    if (!header_safe(mail.subject)) return fail(std::string(kControlText));
    auto from = mailbox_of(make_mail_address(account.senderName, account.email));
    if (!from) return std::unexpected(from.error());

    BuiltMessage built;
    built.message_id = "<" + random_text(36) + "@localhost>";
    // No line break is added after the subject, so text_header has to supply its own.
    std::string headers = fmt::format("From: {}\r\n{}Message-ID: {}\r\n", format_mailbox(*from),
                                      smtp::text_header("Subject", mail.subject), built.message_id);
    built.envelope.sender = from->address;
    for (auto [name, list] : {std::pair<const char*, const std::vector<MailAddress>*>{"To", &mail.to},
                              {"Cc", &mail.cc}, {"Bcc", &mail.bcc}}) {
        // Bcc addresses pass the same checks as the others, and one bad address in any list fails
        // the whole message. Recipients enter the envelope in the order To, Cc, Bcc, with
        // duplicates kept.
        auto mailboxes = mailboxes_of(*list);
        if (!mailboxes) return std::unexpected(mailboxes.error());
        for (const auto& mailbox : *mailboxes) built.envelope.recipients.push_back(mailbox.address);
        // Bcc recipients are in the envelope only.
        if (!mailboxes->empty() && std::string_view(name) != "Bcc") headers += address_header(name, *mailboxes);
    }
    if (mail.in_reply_to) {
        if (auto checked = check_message_id(*mail.in_reply_to); !checked) return std::unexpected(checked.error());
        headers += fmt::format("In-Reply-To: {}\r\n", *mail.in_reply_to);
    }
    std::string references;
    for (const auto& reference : mail.references) {
        if (auto checked = check_message_id(reference); !checked) return std::unexpected(checked.error());
        if (!references.empty()) references.append(" ");
        references.append(reference);
    }
    // Message ids are folded, never encoded.
    constexpr std::string_view references_name = "References: ";
    // The 12 characters of the name already stand on the first line, so the folding is told to
    // count them.
    if (!references.empty())
        headers += fmt::format("{}{}\r\n", references_name, smtp::fold_at_blanks(references, references_name.size()));
    auto body = mime_body(mail);
    if (!body) return std::unexpected(body.error());
    headers += fmt::format("MIME-Version: 1.0\r\nDate: {}\r\n", rfc5322_date(utc_now()));
    // No blank line is added here: the body begins with Content headers that continue this block,
    // and it brings the blank line that ends them.
    built.bytes = headers + *body;
    return built;
}

}  // namespace quillery
