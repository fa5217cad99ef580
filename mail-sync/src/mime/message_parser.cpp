#include "mime/message_parser.h"

#include <charconv>
#include <functional>

#include "imap/imap_response.h"
#include "mime/gmime_support.h"
#include "mime/header_block.h"
#include "mime/mime_part.h"

namespace quillery::mime {
namespace {

Result<MimePart> parse_message(std::string_view raw, std::size_t& counter) {
    if (raw.size() > kMaxMessageBytes) return fail("Email superiore al limite di 50 MiB");
    return parse_mime_part(raw, false, 0, counter);
}

std::string child_section(const std::string& parent, int depth, std::size_t index) {
    return depth == 0 ? std::to_string(index) : parent + "." + std::to_string(index);
}

// Depth-first walk with IMAP section numbers; the visitor returns an error to stop.
using Visitor = std::function<Result<void>(const MimePart&, const std::string&, bool& descend)>;

Result<void> walk(const MimePart& part, const std::string& section, int depth, const Visitor& visit) {
    if (depth > kMaxDepth) return fail("Struttura MIME troppo annidata");
    bool descend = false;
    if (auto visited = visit(part, section, descend); !visited) return visited;
    if (!descend) return {};
    for (std::size_t i = 0; i < part.children.size(); ++i)
        if (auto done = walk(part.children[i], child_section(section, depth, i + 1), depth + 1, visit); !done)
            return done;
    return {};
}

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string clean_content_id(std::string_view id) {
    id = trim_blanks(id);
    while (!id.empty() && (id.front() == '<' || id.front() == '>')) id.remove_prefix(1);
    while (!id.empty() && (id.back() == '<' || id.back() == '>')) id.remove_suffix(1);
    return std::string(trim_blanks(id));
}

Result<std::vector<std::uint64_t>> parse_section(std::string_view section) {
    std::vector<std::uint64_t> numbers;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = section.find('.', start);
        std::string_view piece = section.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (piece.starts_with('+')) piece.remove_prefix(1);
        std::uint64_t value = 0;
        auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty()) return fail(Error("empty section number").context("Sezione MIME non valida"));
        if (error != std::errc() || end != piece.data() + piece.size())
            return fail(Error(error == std::errc::result_out_of_range ? "number too large" : "invalid digit")
                            .context("Sezione MIME non valida"));
        if (value == 0) return fail("Sezione MIME non valida");
        numbers.push_back(value);
        if (dot == std::string_view::npos) return numbers;
        start = dot + 1;
    }
}

std::optional<std::string> decoded_header(const std::vector<HeaderField>& fields, std::string_view name) {
    auto raw = header_value(fields, name);
    if (!raw) return std::nullopt;
    char* decoded = g_mime_utils_header_decode_text(nullptr, raw->c_str());
    std::string value = decoded != nullptr ? decoded : *raw;
    g_free(decoded);
    return value;
}

std::optional<UtcTime> parse_date(const std::string& text) {
    GDateTime* date = g_mime_utils_header_decode_date(text.c_str());
    if (date == nullptr) return std::nullopt;
    gint64 seconds = g_date_time_to_unix(date);
    g_date_time_unref(date);
    return UtcTime(std::chrono::seconds(seconds));
}

void collect_addresses(InternetAddressList* list, std::vector<MailAddress>& out) {
    int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_GROUP(address)) {
            collect_addresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), out);
            continue;
        }
        const char* name = internet_address_get_name(address);
        const char* addr = internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address));
        out.push_back(make_mail_address(name != nullptr ? std::optional<std::string>(name) : std::nullopt,
                                        addr != nullptr ? addr : ""));
    }
}

}  // namespace

Result<ParsedBody> parse_body(std::string_view raw) {
    std::size_t counter = 0;
    auto message = parse_message(raw, counter);
    if (!message) {
        if (message.error().message() == "Email superiore al limite di 50 MiB") return std::unexpected(message.error());
        return fail(message.error().context("Contenuto MIME non valido"));
    }
    ParsedBody body;
    auto add_attachment = [&](const MimePart& part, const std::string& section,
                              const std::optional<std::string>& name) -> Result<void> {
        auto content = part.decoded();
        if (!content) return std::unexpected(content.error());
        body.attachments.push_back({section, name.value_or("allegato"), part.media_type, content->size()});
        return {};
    };
    auto visited = walk(*message, "1", 0, [&](const MimePart& part, const std::string& section, bool& descend) -> Result<void> {
        auto name = part.filename();
        if (part.is_attachment_disposition()) return add_attachment(part, section, name);
        if (!part.children.empty()) {
            descend = true;
            return {};
        }
        if (name) return add_attachment(part, section, name);
        bool html = part.media_type == "text/html";
        bool plain = part.media_type == "text/plain";
        if ((html && !body.html) || (plain && !body.text)) {
            auto text = part.text();
            if (!text) return std::unexpected(text.error());
            (html ? body.html : body.text) = std::move(*text);
        }
        return {};
    });
    if (!visited) return std::unexpected(visited.error());
    return body;
}

Result<std::vector<InlineImage>> parse_inline_images(std::string_view raw) {
    std::size_t counter = 0;
    auto message = parse_message(raw, counter);
    if (!message) {
        if (message.error().message() == "Email superiore al limite di 50 MiB") return std::unexpected(message.error());
        return fail(message.error().context("Contenuto MIME non valido"));
    }
    std::vector<InlineImage> images;
    std::size_t total = 0;
    auto visited = walk(*message, "1", 0, [&](const MimePart& part, const std::string& section, bool& descend) -> Result<void> {
        descend = !part.children.empty();
        if (descend || images.size() >= kMaxInlineImages || !part.media_type.starts_with("image/")) return {};
        auto id = part.header("Content-ID");
        if (!id) return {};
        std::string content_id = clean_content_id(*id);
        if (content_id.empty() || content_id.size() > kMaxContentId) return {};
        auto data = part.decoded();
        if (!data || data->size() > kMaxInlineImageBytes || total + data->size() > kMaxInlineImagesTotal) return {};
        total += data->size();
        images.push_back({std::move(content_id), section, std::move(*data)});
        return {};
    });
    if (!visited) return std::unexpected(visited.error());
    return images;
}

Result<std::string> extract_attachment(std::string_view raw, std::string_view section) {
    std::size_t counter = 0;
    auto message = parse_message(raw, counter);
    if (!message) return std::unexpected(message.error());
    auto numbers = parse_section(section);
    if (!numbers) return std::unexpected(numbers.error());
    const MimePart* part = &*message;
    for (std::size_t i = 0; i < numbers->size(); ++i) {
        std::uint64_t n = (*numbers)[i];
        if (i == 0 && n == 1 && part->children.empty()) continue;
        if (n > part->children.size()) return fail("Allegato non trovato");
        part = &part->children[n - 1];
    }
    auto bytes = part->decoded();
    if (!bytes) return fail(bytes.error().context("Impossibile decodificare l'allegato"));
    return bytes;
}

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
    std::vector<HeaderField> fields = parsed ? std::move(*parsed) : std::vector<HeaderField>{};

    ParsedHeaders headers;
    headers.accountId = folder.accountId;
    headers.folderId = folder.id;
    headers.folderRole = folder.role;
    headers.uid = uid;
    if (auto from = header_value(fields, "From")) {
        auto list = parse_address_list(*from);
        if (list && !list->empty()) {
            headers.fromName = list->front().name;
            headers.fromAddress = list->front().address;
        }
    }
    auto date = header_value(fields, "Date");
    auto parsed_date = date ? parse_date(*date) : std::nullopt;
    headers.date = parsed_date ? *parsed_date : internal_date;
    auto type = header_value(fields, "Content-Type");
    headers.hasAttachments = type && lower_ascii(*type).starts_with("multipart/mixed");
    headers.messageId = header_value(fields, "Message-ID");
    headers.inReplyTo = header_value(fields, "In-Reply-To");
    if (auto references = header_value(fields, "References")) {
        std::string_view rest = *references;
        while (!(rest = trim_blanks(rest)).empty()) {
            std::size_t blank = rest.find_first_of(" \t\r\n");
            headers.references.emplace_back(rest.substr(0, blank));
            if (blank == std::string_view::npos) break;
            rest.remove_prefix(blank);
        }
    }
    auto subject = decoded_header(fields, "Subject");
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
