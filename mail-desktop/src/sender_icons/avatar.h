// Pictures standing for a sender or an account: a round monogram of the
// name's initials, and for accounts a dot in the account's colour.
#pragma once

#include "models/account.h"
#include "qui/div.h"

#include <QString>
#include <optional>
#include <span>
#include <string_view>

namespace quillery {

// The first letter, digit or emoji, upper-cased, of the first two parts of
// the name split at " ", "." and "@" that hold one (double quotes removed);
// "?" when there are none.
QString avatar_initials(std::string_view name);

qui::Div initials_avatar(std::string_view name, std::optional<qui::Hsla> color, double size);

// The picture of a sender or account: the domain's site icon with rounded
// corners when the icon cache has one, else the monogram.
qui::Div avatar(std::optional<std::string_view> domain, std::string_view name, std::optional<qui::Hsla> color,
                double size);

qui::Div account_avatar(const Account& account, double size);

// The colour of the account with this id: its `colorHex`, `text_muted` when
// that does not parse, the grey "#8E8E98" when no account has the id.
qui::Hsla account_color(std::span<const Account> accounts, std::string_view account_id);

}  // namespace quillery
