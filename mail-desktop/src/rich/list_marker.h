// The list marker at the start of a line of rich text: a bullet "• " or a
// number of one to three ASCII digits followed by ". ".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillery {

inline constexpr std::string_view bullet_marker = "\u2022 ";

enum class ListKind { Bullet, Number };

struct ListMarker {
    ListKind kind;
    // Bytes of the marker at the line start (4 for the bullet).
    std::size_t length;
    // The item's number; 0 for the bullet.
    unsigned number;
    // The marker of the item after this one: the same bullet, or the number
    // plus one ("9. " is followed by "10. ").
    std::string next;
};

std::optional<ListMarker> list_marker(std::string_view line);

}  // namespace quillery
