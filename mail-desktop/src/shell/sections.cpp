/*
 * Turns sections, sheets and confirmations into text and compares sections, looking only at the
 * fields their kind uses. The name tables are indexed by the enums' numeric values, so table and
 * enum order must stay the same. Nested values are written by helpers and wrapped in parentheses
 * by section_text and sheet_text; page_animation_key reuses the section text outside the message
 * lists.
 */
#include "shell/sections.h"

#include <array>

namespace quillery {

namespace {

// Also read backwards by settings_page_from_name. A page counted in kSettingsPageCount but left
// out here would compile and get an empty name.
constexpr std::array<std::string_view, kSettingsPageCount> kPageNames{
    "General", "Appearance", "Notifications", "Accounts", "Signatures", "Reading",
    "Composing", "Labels", "Ai", "Assistants", "Updates", "Support"};

// The size is written by hand: a new section kind without a name here would index past the end.
constexpr std::array<std::string_view, 11> kSectionNames{
    "Home", "Tasks", "Mailbox", "Account", "Folder", "Filter", "Label", "Style", "Agents", "Outbox", "Settings"};

constexpr std::array<std::string_view, 9> kSheetNames{
    "AddAccount", "EditAccount", "Signature", "TaskDetail", "NewTask", "Changelog", "Label", "Confirm", "AiSetup"};

constexpr std::array<std::string_view, 5> kConfirmNames{
    "RemoveAccount", "EmptyTrash", "DeleteTask", "DeleteFilter", "DeleteLabel"};

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string scope_text(const MailboxScope& scope) {
    switch (scope.kind) {
        case MailboxScope::Kind::Unified: return "Unified(" + std::string(to_string(scope.role)) + ")";
        case MailboxScope::Kind::AwaitingReply: return "AwaitingReply";
        case MailboxScope::Kind::Flagged: return "Flagged";
    }
    return {};
}

// EmptyTrash joins its message ids, as in "EmptyTrash(a,b)", or "EmptyTrash()" for none; the other
// tags write their single id.
std::string confirm_text(const ConfirmKind& confirm) {
    std::string out(kConfirmNames[static_cast<std::size_t>(confirm.tag)]);
    out += "(";
    if (confirm.tag == ConfirmKindTag::EmptyTrash) {
        for (std::size_t i = 0; i < confirm.message_ids.size(); ++i) {
            if (i) out += ",";
            out += confirm.message_ids[i];
        }
    } else {
        out += confirm.id;
    }
    return out + ")";
}

}  // namespace

std::string_view settings_page_name(SettingsPage page) { return kPageNames[static_cast<std::size_t>(page)]; }

std::optional<SettingsPage> settings_page_from_name(std::string_view text) {
    for (std::size_t i = 0; i < kPageNames.size(); ++i) {
        const std::string_view name = kPageNames[i];
        // Equal lengths keep text[k] in range below.
        if (name.size() != text.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < name.size() && same; ++k) same = ascii_lower(name[k]) == ascii_lower(text[k]);
        if (same) return static_cast<SettingsPage>(i);
    }
    return std::nullopt;
}

// Roles take 0 to 6, so 7 and 8 must stay free of them. Equality compares these codes, which is
// why the role is ignored for the other two kinds.
std::uint8_t MailboxScope::code() const {
    switch (kind) {
        case Kind::Unified: return static_cast<std::uint8_t>(role);
        case Kind::AwaitingReply: return 7;
        case Kind::Flagged: return 8;
    }
    return 0;
}

bool Section::is_mail_list() const {
    return kind == Kind::Mailbox || kind == Kind::Account || kind == Kind::Folder || kind == Kind::Filter ||
           kind == Kind::Label;
}

// A leftover id or page that the kind does not use makes no difference.
bool Section::operator==(const Section& other) const {
    if (kind != other.kind) return false;
    switch (kind) {
        case Kind::Mailbox: return scope == other.scope;
        case Kind::Settings: return page == other.page;
        case Kind::Account:
        case Kind::Folder:
        case Kind::Filter:
        case Kind::Label: return id == other.id;
        default: return true;
    }
}

std::string section_text(const Section& section) {
    std::string out(kSectionNames[static_cast<std::size_t>(section.kind)]);
    switch (section.kind) {
        case Section::Kind::Mailbox: return out + "(" + scope_text(section.scope) + ")";
        case Section::Kind::Settings: return out + "(" + std::string(settings_page_name(section.page)) + ")";
        case Section::Kind::Account:
        case Section::Kind::Folder:
        case Section::Kind::Filter:
        case Section::Kind::Label: return out + "(" + section.id + ")";
        default: return out;
    }
}

std::string sheet_text(const SheetKind& sheet) {
    std::string out(kSheetNames[static_cast<std::size_t>(sheet.kind)]);
    if (sheet.kind == SheetKind::Kind::Confirm) return out + "(" + confirm_text(sheet.confirm) + ")";
    // A new label gives "Label(None)", while other sheets without an id show the bare name.
    if (sheet.kind == SheetKind::Kind::Label) return out + "(" + (sheet.id ? "Some(" + *sheet.id + ")" : "None") + ")";
    if (sheet.id) return out + "(" + *sheet.id + ")";
    return out;
}

std::string page_animation_key(const Section& section) {
    // Moving from the inbox to a folder keeps the key "mail", while each settings page has its
    // own.
    return section.is_mail_list() ? "mail" : section_text(section);
}

}  // namespace quillery
