// An account's signature: none, plain text, the user's own HTML, or a
// contact block built from fields.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json.h"
#include "models/json_form.h"

namespace quillery {

enum class SignatureKind { none, text, html, builder };

std::string_view to_string(SignatureKind kind);
std::optional<SignatureKind> parse_signature_kind(std::string_view name);

struct SignatureFields {
    std::string fullName;
    std::string role;
    std::string company;
    std::string phone;
    std::string mobile;
    std::string email;
    std::string website;
    std::string address;
    std::string logoURL;
    std::string accentHex;
    std::string note;

    bool operator==(const SignatureFields&) const = default;
};

struct AccountSignature {
    SignatureKind kind = SignatureKind::none;
    std::string text;
    std::string html;
    SignatureFields fields;
    bool includeInReplies = true;

    bool operator==(const AccountSignature&) const = default;
};

inline constexpr std::string_view default_signature_accent = "#34A181";

// Every text empty but `accentHex`, which is the default accent.
SignatureFields default_signature_fields();
// Every field but `accentHex` blank.
bool signature_fields_empty(const SignatureFields& fields);
// The contact block: one line of HTML, a table with inline styles only.
std::string signature_builder_html(const SignatureFields& fields);
std::optional<std::string> signature_html(const AccountSignature& signature);
std::optional<std::string> signature_plain_text(const AccountSignature& signature);

Json to_json(const SignatureFields& fields);
Json to_json(const AccountSignature& signature);
template <>
Result<SignatureFields> from_json<SignatureFields>(const Json& value);
template <>
Result<SignatureFields> from_json_text<SignatureFields>(std::string_view text);
template <>
Result<AccountSignature> from_json<AccountSignature>(const Json& value);
template <>
Result<AccountSignature> from_json_text<AccountSignature>(std::string_view text);

}  // namespace quillery
