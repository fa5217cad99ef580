// The names of the program's 35 actions ("quillery::<Name>"), which key
// bindings, menus and the handlers of every window refer to.
#pragma once

#include <string_view>

namespace quillery {

namespace actions {
// Defines each action name once as a compile-time string, so that code referring to an action
// shares one spelling and a mistyped constant fails to compile. The text is the constant's own
// identifier after "quillery::", and the list is alphabetical. The views point at string literals,
// which live as long as the program, so they can be stored without copying.
inline constexpr std::string_view ArchiveSelection = "quillery::ArchiveSelection";
inline constexpr std::string_view CheckForUpdates = "quillery::CheckForUpdates";
inline constexpr std::string_view CloseOverlay = "quillery::CloseOverlay";
inline constexpr std::string_view CloseWindow = "quillery::CloseWindow";
inline constexpr std::string_view ComposeMail = "quillery::ComposeMail";
inline constexpr std::string_view DeleteSelection = "quillery::DeleteSelection";
inline constexpr std::string_view ExtendNext = "quillery::ExtendNext";
inline constexpr std::string_view ExtendPrevious = "quillery::ExtendPrevious";
// The identifier and the text are separate: renaming one leaves the other as it was, so change
// both to keep the pattern.
inline constexpr std::string_view ForwardMessage = "quillery::ForwardMessage";
inline constexpr std::string_view HideApp = "quillery::HideApp";
inline constexpr std::string_view HideOthers = "quillery::HideOthers";
inline constexpr std::string_view Minimize = "quillery::Minimize";
inline constexpr std::string_view NextField = "quillery::NextField";
// Several names share a beginning, as here with NextField, so compare the whole string and not a
// prefix.
inline constexpr std::string_view NextMessage = "quillery::NextMessage";
inline constexpr std::string_view OpenSettings = "quillery::OpenSettings";
inline constexpr std::string_view PreviousField = "quillery::PreviousField";
inline constexpr std::string_view PreviousMessage = "quillery::PreviousMessage";
inline constexpr std::string_view Quit = "quillery::Quit";
// "quillery::ReplyAllMessage" and "quillery::ReplyMessage" are two separate names; neither is a
// prefix of the other.
inline constexpr std::string_view ReplyAllMessage = "quillery::ReplyAllMessage";
inline constexpr std::string_view ReplyMessage = "quillery::ReplyMessage";
inline constexpr std::string_view SaveDraft = "quillery::SaveDraft";
inline constexpr std::string_view SearchMail = "quillery::SearchMail";
inline constexpr std::string_view SelectAllMessages = "quillery::SelectAllMessages";
inline constexpr std::string_view SendMail = "quillery::SendMail";
inline constexpr std::string_view ShowAll = "quillery::ShowAll";
inline constexpr std::string_view ShowAwaiting = "quillery::ShowAwaiting";
inline constexpr std::string_view ShowHome = "quillery::ShowHome";
inline constexpr std::string_view ShowInbox = "quillery::ShowInbox";
inline constexpr std::string_view ShowSent = "quillery::ShowSent";
inline constexpr std::string_view ShowSupport = "quillery::ShowSupport";
inline constexpr std::string_view ShowTasks = "quillery::ShowTasks";
inline constexpr std::string_view SyncNow = "quillery::SyncNow";
inline constexpr std::string_view ToggleFlagSelection = "quillery::ToggleFlagSelection";
inline constexpr std::string_view ToggleReadSelection = "quillery::ToggleReadSelection";
// A new name goes in at its alphabetical place; being inline, the constant can be included from
// many sources and remains one object.
inline constexpr std::string_view Zoom = "quillery::Zoom";
}  // namespace actions

}  // namespace quillery
