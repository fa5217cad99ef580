/*
 * Gives FolderRole its name conversions and Folder its JSON form, the latter through one table of
 * members used for reading and writing.
 */
#include "models/folder.h"

#include "models/record_forms.h"

namespace quillery {

QUILLERY_DEFINE_ENUM_NAMES(FolderRole, parse_folder_role)

std::span<const std::string_view> folder_role_names() { return json_form::EnumForm<FolderRole>::names; }

namespace json_form {

std::span<const Field<Folder>> RecordForm<Folder>::fields() {
    // Array input is matched by position, so order matters as much as keys. Each entry is
    // `required`: an object without `role` fails despite the member's initialiser.
    static constexpr std::array<Field<Folder>, 9> table{
        field<&Folder::id>("id"),
        field<&Folder::accountId>("accountId"),
        field<&Folder::path>("path"),
        field<&Folder::name>("name"),
        field<&Folder::role>("role"),
        field<&Folder::uidValidity>("uidValidity"),
        field<&Folder::lastUID>("lastUID"),
        field<&Folder::unreadCount>("unreadCount"),
        field<&Folder::totalCount>("totalCount"),
    };
    return table;
}

}  // namespace json_form

QUILLERY_DEFINE_JSON_FORM(Folder)

}  // namespace quillery
