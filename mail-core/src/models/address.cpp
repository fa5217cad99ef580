/*
 * Reads a single mailbox text into a name and address, and writes it back for display or as "Name
 * <address>". Parsing trims the text, looks for angle brackets and otherwise takes the whole text
 * as the address. Both routes end in make_mail_address, which settles empty names and letter case.
 * The only check on an address is that it contains "@".
 */
#include "models/address.h"

#include "core/unicode.h"
#include "models/record_forms.h"

namespace quillery {

namespace json_form {

std::span<const Field<MailAddress>> RecordForm<MailAddress>::fields() {
    // Static storage keeps the returned span valid after the call. Only the name may be missing;
    // an address has no such mark.
    static constexpr std::array<Field<MailAddress>, 2> table{
        field<&MailAddress::name>("name", Presence::optional),
        field<&MailAddress::address>("address"),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(MailAddress)

MailAddress make_mail_address(std::optional<std::string> name, std::string_view address) {
    // Equality tells an absent name from an empty one, so both are brought to the absent form.
    if (name && name->empty()) name.reset();
    return MailAddress{std::move(name), unicode::to_lower(address)};
}

namespace {

// Strips blanks and double quotes from both ends only: "Lee, Ann" in quotes loses the quotes and
// keeps its comma. Text made of nothing else gives an empty view.
std::string_view strip_spaces_and_quotes(std::string_view text) {
    const std::size_t start = text.find_first_not_of(" \"");
    if (start == std::string_view::npos) return {};
    const std::size_t end = text.find_last_not_of(" \"");
    return text.substr(start, end - start + 1);
}

}  // namespace

std::optional<MailAddress> parse_mail_address(std::string_view text) {
    const std::string_view trimmed = unicode::trim(text);
    if (trimmed.empty()) return std::nullopt;
    const std::size_t open = trimmed.rfind('<');
    const std::size_t close = trimmed.rfind('>');
    // The last "<" and last ">" are used, so a name may contain brackets itself: in "A <b> <x@y>"
    // the name is "A <b>". Text after the closing bracket is ignored. With a bracket missing or
    // the pair reversed, the whole text is tried as a bare address.
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        const std::string_view address = unicode::trim(trimmed.substr(open + 1, close - open - 1));
        // Bracketed text without "@" ends the parse; the part before the bracket is not tried
        // instead.
        if (address.find('@') == std::string_view::npos) return std::nullopt;
        return make_mail_address(std::string(strip_spaces_and_quotes(trimmed.substr(0, open))), address);
    }
    if (trimmed.find('@') == std::string_view::npos) return std::nullopt;
    return make_mail_address(std::nullopt, trimmed);
}

std::string address_display_name(const MailAddress& address) {
    if (address.name && !address.name->empty()) return *address.name;
    std::string_view rest = address.address;
    // Empty pieces are skipped, so "@b" gives "b". An address of nothing but "@" signs runs out of
    // pieces and is returned whole.
    while (!rest.empty()) {
        const std::size_t at = rest.find('@');
        const std::string_view piece = rest.substr(0, at);
        if (!piece.empty()) return std::string(piece);
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    return address.address;
}

std::string format_mail_address(const MailAddress& address) {
    // The empty test is repeated because a MailAddress filled in directly, not through
    // make_mail_address, may still hold an empty name.
    if (address.name && !address.name->empty()) return *address.name + " <" + address.address + ">";
    return address.address;
}

}  // namespace quillery
