/*
 * Renders an account's signature as HTML or as plain text, and supplies the tables that carry its
 * two records to and from JSON. signature_html picks the source by kind; for a built signature it
 * first asks signature_fields_empty, then hands the fields to signature_builder_html, which
 * assembles the block from escaped pieces. signature_plain_text returns typed text directly and
 * derives the other kinds from the HTML. An empty optional means there is nothing to add. The
 * functions keep no state between calls, and none of them consults includeInReplies, which is left
 * to the caller.
 */
#include "models/signature.h"

#include "core/ascii.h"

#include <fmt/format.h>

#include "core/unicode.h"
#include "core/utf8.h"
#include "models/record_forms.h"
#include "text/html_text.h"
#include "text/plain_text.h"

namespace quillery {

// Expanded in quillery rather than in json_form, so that the generated functions are the ones
// signature.h declares.
QUILLERY_DEFINE_ENUM_NAMES(SignatureKind, parse_signature_kind)

namespace json_form {

// No "template <>" here: RecordForm<SignatureFields> is a full specialization, so its member is
// defined like that of an ordinary class.
std::span<const Field<SignatureFields>> RecordForm<SignatureFields>::fields() {
    // The returned span points into this table, which therefore has to be static. Rows are listed
    // by hand: a new member of SignatureFields needs a row here and a larger size, and a place in
    // signature_fields_empty if it should count as content.
    static constexpr std::array<Field<SignatureFields>, 11> table{
        field<&SignatureFields::fullName>("fullName"), field<&SignatureFields::role>("role"),
        field<&SignatureFields::company>("company"),   field<&SignatureFields::phone>("phone"),
        field<&SignatureFields::mobile>("mobile"),     field<&SignatureFields::email>("email"),
        field<&SignatureFields::website>("website"),   field<&SignatureFields::address>("address"),
        field<&SignatureFields::logoURL>("logoURL"),   field<&SignatureFields::accentHex>("accentHex"),
        field<&SignatureFields::note>("note"),
    };
    return table;
}

std::span<const Field<AccountSignature>> RecordForm<AccountSignature>::fields() {
    // The row for `fields` is a record in itself, with its own table above.
    static constexpr std::array<Field<AccountSignature>, 5> table{
        field<&AccountSignature::kind>("kind"),
        field<&AccountSignature::text>("text"),
        field<&AccountSignature::html>("html"),
        field<&AccountSignature::fields>("fields"),
        field<&AccountSignature::includeInReplies>("includeInReplies"),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(SignatureFields)
QUILLERY_DEFINE_JSON_FORM(AccountSignature)

SignatureFields default_signature_fields() {
    SignatureFields fields;
    // This prefilled accent is the reason signature_fields_empty leaves accentHex out: a fresh set
    // of fields must still count as empty.
    fields.accentHex = std::string(default_signature_accent);
    return fields;
}

bool signature_fields_empty(const SignatureFields& f) {
    // Walks pointers, so no string is copied, and stops at the first field that holds more than
    // blanks.
    for (const std::string* text : {&f.fullName, &f.role, &f.company, &f.phone, &f.mobile, &f.email, &f.website,
                                    &f.address, &f.logoURL, &f.note})
        if (!unicode::is_blank(*text)) return false;
    return true;
}

namespace {

// Font names are in apostrophes because the text goes inside a double-quoted style attribute.
// There is no final semicolon; both places that use it add their own.
constexpr std::string_view font_declaration =
    "font-family:-apple-system,'Helvetica Neue',Helvetica,Arial,sans-serif";
// Ready-made HTML, to be joined after the items are escaped. Passing it through escape would turn
// "&nbsp;" into "&amp;nbsp;" and show it as text.
constexpr std::string_view item_separator = "&nbsp;&nbsp;·&nbsp;&nbsp;";

// Every attribute of the block is double-quoted, so the apostrophe stays.
std::string escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // One pass over the input, so the "&" of an entity just written is not escaped again: `A&B
    // <x>` becomes `A&amp;B &lt;x&gt;`. Working byte by byte suits UTF-8, as the bytes of a
    // multi-byte character never equal one of these four ASCII characters.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The characters of a telephone number a phone can dial: numbers and "+".
std::string dial_string(std::string_view number) {
    // Copies each kept character with its original bytes, so "+39 (02) 123-45" gives "+390212345".
    // The result holds no character that HTML would need escaped.
    std::string out;
    for (std::size_t at = 0; at < number.size();) {
        const Utf8Char c = utf8_char_at(number, at);
        if (c.value == '+' || unicode::is_numeric(c.value)) out.append(number.substr(at, c.size));
        at += c.size;
    }
    return out;
}

// `part` must not be empty: an empty text is found at every position and erasing it changes
// nothing, so the loop would not end.
std::string remove_all(std::string text, std::string_view part) {
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

// Items and separator are joined as they are, so callers escape the items first. They also add
// only non-empty items, which keeps the separator strictly between two of them.
std::string join(const std::vector<std::string>& items, std::string_view separator) {
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty()) out += separator;
        out += item;
    }
    return out;
}

// The number appears twice: reduced by dial_string in the link, and as the user typed it in the
// visible text. The label is inserted without escaping, so it must be a fixed text such as "T".
std::string telephone_item(std::string_view label, std::string_view number) {
    return fmt::format("{} <a href=\"tel:{}\" style=\"color:#18181b;text-decoration:none;\">{}</a>", label,
                       dial_string(number), escape(number));
}

// "#" and six hexadecimal digits: anything else could leave the style attribute's colour.
bool is_rgb_hex(std::string_view text) {
    // The size test comes first, so text[0] is not read from an empty view. "#34A181" passes;
    // "#fff" does not, having four characters.
    if (text.size() != 7 || text[0] != '#') return false;
    return text.substr(1).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

}  // namespace

std::string signature_builder_html(const SignatureFields& f) {
    // The accent is later pasted into style attributes without escaping, so only a checked value
    // or the default may get past this line.
    const std::string accent = is_rgb_hex(f.accentHex) ? f.accentHex : std::string(default_signature_accent);

    // Rows are collected here in display order, each only if it has content, and are placed in the
    // table cell at the end.
    std::string lines;
    if (!f.fullName.empty())
        lines += fmt::format("<div style=\"font-size:15px;font-weight:600;color:#18181b;\">{}</div>", escape(f.fullName));
    std::vector<std::string> role_company;
    if (!f.role.empty()) role_company.push_back(escape(f.role));
    if (!f.company.empty()) role_company.push_back(escape(f.company));
    if (!role_company.empty())
        lines += fmt::format("<div style=\"font-size:13px;color:#5f5f69;margin-top:2px;\">{}</div>",
                             join(role_company, " · "));
    std::vector<std::string> telephones;
    if (!f.phone.empty()) telephones.push_back(telephone_item("T", f.phone));
    if (!f.mobile.empty()) telephones.push_back(telephone_item("M", f.mobile));
    if (!telephones.empty())
        lines += fmt::format("<div style=\"font-size:12px;color:#5f5f69;margin-top:8px;line-height:1.6;\">{}</div>",
                             join(telephones, item_separator));
    std::vector<std::string> links;
    if (!f.email.empty())
        links.push_back(fmt::format("<a href=\"mailto:{}\" style=\"color:{};text-decoration:none;\">{}</a>",
                                    escape(f.email), accent, escape(f.email)));
    if (!f.website.empty()) {
        const std::string target = f.website.starts_with("http") ? f.website : "https://" + f.website;
        const std::string shown = remove_all(remove_all(f.website, "https://"), "http://");
        links.push_back(fmt::format("<a href=\"{}\" style=\"color:{};text-decoration:none;\">{}</a>", escape(target),
                                    accent, escape(shown)));
    }
    // The links continue the telephone row without a gap when there is one; otherwise they take
    // over its 8px distance from the rows above.
    if (!links.empty())
        lines += fmt::format("<div style=\"font-size:12px;color:#5f5f69;margin-top:{}px;line-height:1.6;\">{}</div>",
                             telephones.empty() ? 8 : 0, join(links, item_separator));
    if (!f.address.empty())
        lines += fmt::format("<div style=\"font-size:12px;color:#8e8e98;margin-top:2px;\">{}</div>", escape(f.address));

    std::string logo_cell;
    int text_padding = 0;
    // Only an https logo: recipients' clients block or warn about anything else.
    if (ascii::istarts_with(f.logoURL, "https://")) {
        // Two cells: the image, then a 3px bar in the accent colour. The 14px padding set below
        // separates the text from that bar; without a logo the text starts at the left edge.
        logo_cell = fmt::format(
            "<td style=\"padding-right:14px;vertical-align:middle;\"><img src=\"{}\" alt=\"{}\" width=\"64\" "
            "style=\"display:block;width:64px;height:auto;border:0;\"></td>"
            "<td style=\"width:3px;background:{};border-radius:2px;\"></td>",
            escape(f.logoURL), escape(f.company), accent);
        text_padding = 14;
    }

    // User text reaches the format call as an argument, not as part of the pattern, so braces in
    // it are not read as placeholders.
    std::string html = fmt::format(
        "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\" style=\"{};border-collapse:collapse;\"><tr>{}"
        "<td style=\"padding-left:{}px;vertical-align:middle;\">{}</td></tr></table>",
        font_declaration, logo_cell, text_padding, lines);
    // The note stands below the table, outside its styles, and so repeats the font. If only the
    // note is filled in, the table is still written, with an empty text cell.
    if (!f.note.empty())
        html += fmt::format(
            "<div style=\"{};font-size:10px;color:#8e8e98;margin-top:12px;max-width:520px;line-height:1.4;\">{}</div>",
            font_declaration, escape(f.note));
    return html;
}

std::optional<std::string> signature_html(const AccountSignature& signature) {
    switch (signature.kind) {
        case SignatureKind::none: return std::nullopt;
        case SignatureKind::text:
            // Only a text of length zero counts as missing here, whereas the HTML kind below is
            // also dropped when it is just blanks.
            if (signature.text.empty()) return std::nullopt;
            return text_to_html(signature.text);
        case SignatureKind::html:
            if (unicode::is_blank(signature.html)) return std::nullopt;
            return signature.html;
        case SignatureKind::builder:
            if (signature_fields_empty(signature.fields)) return std::nullopt;
            return signature_builder_html(signature.fields);
    }
    // Reached only if kind holds a value that is none of the four enumerators.
    return std::nullopt;
}

std::optional<std::string> signature_plain_text(const AccountSignature& signature) {
    if (signature.kind == SignatureKind::none) return std::nullopt;
    // Typed text is returned unchanged, without a detour through HTML that could alter its
    // spacing.
    if (signature.kind == SignatureKind::text) {
        if (signature.text.empty()) return std::nullopt;
        return signature.text;
    }
    auto html = signature_html(signature);
    // Blank HTML and empty builder fields were already turned into "none" by signature_html, so
    // there is no second check here.
    if (!html) return std::nullopt;
    return html_to_text(*html);
}

}  // namespace quillery
