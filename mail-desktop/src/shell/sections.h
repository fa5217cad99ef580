// The names of what the main window shows: the section of the main area,
// the mailbox scopes, the modal sheets, the confirmation dialogs and the
// settings pages, with their textual forms (animation keys) and equality.
#pragma once

#include "models/folder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quillery {

enum class SettingsPage : std::uint8_t {
    General, Appearance, Notifications, Accounts, Signatures, Reading, Composing, Labels, Ai, Assistants, Updates, Support
};
inline constexpr std::size_t kSettingsPageCount = 12;
std::string_view settings_page_name(SettingsPage page);
// The page whose name has the same length and equals the text after folding ASCII capitals.
std::optional<SettingsPage> settings_page_from_name(std::string_view text);

// One byte: the seven folder roles (0..6), then awaiting reply (7) and flagged (8).
struct MailboxScope {
    enum class Kind : std::uint8_t { Unified, AwaitingReply, Flagged };
    Kind kind = Kind::Unified;
    FolderRole role = FolderRole::inbox;  // meaningful for Unified only

    static MailboxScope unified(FolderRole r) { return {Kind::Unified, r}; }
    static MailboxScope awaiting_reply() { return {Kind::AwaitingReply, FolderRole::inbox}; }
    static MailboxScope flagged() { return {Kind::Flagged, FolderRole::inbox}; }
    std::uint8_t code() const;
    bool operator==(const MailboxScope& other) const { return code() == other.code(); }
};

struct Section {
    enum class Kind : std::uint8_t { Home, Tasks, Mailbox, Account, Folder, Filter, Label, Style, Agents, Outbox, Settings };
    Kind kind = Kind::Home;
    MailboxScope scope{};                  // Mailbox
    std::string id;                        // Account, Folder, Filter, Label
    SettingsPage page = SettingsPage::General;  // Settings

    static Section of(Kind k) {
        Section s;
        s.kind = k;
        return s;
    }
    static Section home() { return of(Kind::Home); }
    static Section tasks() { return of(Kind::Tasks); }
    static Section mailbox(MailboxScope value) {
        Section s = of(Kind::Mailbox);
        s.scope = value;
        return s;
    }
    static Section inbox() { return mailbox(MailboxScope::unified(FolderRole::inbox)); }
    static Section with_id(Kind k, std::string value) {
        Section s = of(k);
        s.id = std::move(value);
        return s;
    }
    static Section settings(SettingsPage p) {
        Section s = of(Kind::Settings);
        s.page = p;
        return s;
    }

    // Sections of a message list: Mailbox, Account, Folder, Filter, Label.
    bool is_mail_list() const;
    bool operator==(const Section& other) const;
};

enum class ConfirmKindTag : std::uint8_t { RemoveAccount, EmptyTrash, DeleteTask, DeleteFilter, DeleteLabel };

struct ConfirmKind {
    ConfirmKindTag tag = ConfirmKindTag::RemoveAccount;
    std::string id;                       // account, task, filter or label id
    std::vector<std::string> message_ids; // EmptyTrash

    static ConfirmKind remove_account(std::string account_id) { return {ConfirmKindTag::RemoveAccount, std::move(account_id), {}}; }
    static ConfirmKind empty_trash(std::vector<std::string> ids) { return {ConfirmKindTag::EmptyTrash, {}, std::move(ids)}; }
    static ConfirmKind delete_task(std::string task_id) { return {ConfirmKindTag::DeleteTask, std::move(task_id), {}}; }
    static ConfirmKind delete_filter(std::string filter_id) { return {ConfirmKindTag::DeleteFilter, std::move(filter_id), {}}; }
    static ConfirmKind delete_label(std::string label_id) { return {ConfirmKindTag::DeleteLabel, std::move(label_id), {}}; }
    bool operator==(const ConfirmKind&) const = default;
};

struct SheetKind {
    enum class Kind : std::uint8_t { AddAccount, EditAccount, Signature, TaskDetail, NewTask, Changelog, Label, Confirm, AiSetup };
    Kind kind = Kind::AddAccount;
    std::optional<std::string> id;  // account id, task id, or the label id (none: a new label)
    ConfirmKind confirm{};          // Confirm

    static SheetKind of(Kind k) {
        SheetKind s;
        s.kind = k;
        return s;
    }
    static SheetKind with_id(Kind k, std::string value) {
        SheetKind s = of(k);
        s.id = std::move(value);
        return s;
    }
    static SheetKind new_label() { return of(Kind::Label); }
    static SheetKind confirmation(ConfirmKind c) {
        SheetKind s = of(Kind::Confirm);
        s.confirm = std::move(c);
        return s;
    }
    bool operator==(const SheetKind&) const = default;
};

// "Mailbox(Unified(inbox))", "Settings(Appearance)", "Folder(acc|INBOX)": differs exactly when the value does.
std::string section_text(const Section& section);
std::string sheet_text(const SheetKind& sheet);
// The fade key of the page container: "mail" for the message-list sections.
std::string page_animation_key(const Section& section);

enum class ToastKind : std::uint8_t { Info = 0, Error = 1 };

struct Toast {
    std::string text;  // already translated
    ToastKind kind = ToastKind::Info;
    std::uint64_t id = 0;
};

}  // namespace quillery
