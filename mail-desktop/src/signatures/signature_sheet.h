// The signature sheet: the kind switch in its header, the editor of the kind
// on the left, a live preview under a sample mail on the right.
#pragma once

#include "models/account.h"
#include "qui/element.h"

#include <memory>

namespace quillery {

class Shell;
struct AccountForm;

inline constexpr std::array<const char*, 6> kSignatureAccentPalette{"#34A181", "#18181B", "#2453D6",
                                                                    "#6E62F5", "#F2994A", "#E5484D"};

// Exactly `height` px high.
qui::AnyElement render_signature_sheet(Shell& shell, AccountForm& form, const Account& account, double height,
                                       qui::Window& window);

}  // namespace quillery
