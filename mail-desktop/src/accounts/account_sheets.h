// The one entry through which the sheets host draws the three account
// sheets, each with the width of its card, in the key context where Tab and
// Shift+Tab walk the form.
#pragma once

#include "models/account.h"
#include "qui/element.h"

#include <functional>
#include <memory>

namespace quillery {

class Shell;
class TextInput;
struct AccountForm;

struct AccountSheet {
    qui::AnyElement body;
    double width = 0;
};

// The Signature sheet's body for an account, exactly `height` px high.
using SignatureSheetBody = std::function<qui::AnyElement(const Account& account, double height)>;

// For AddAccount, EditAccount and Signature; the open sheet must be one of them.
AccountSheet render_edit_account_sheet(Shell& shell, AccountForm& form, qui::Window& window,
                                       const SignatureSheetBody& signature_sheet);
// min(viewport height × 0.9 − 2, 640).
double account_sheet_max_height(qui::Window& window);

qui::AnyElement render_add_account_sheet(Shell& shell, AccountForm& form, double max_height, qui::Window& window);
// Scrolls the add form so that the field of `input` shows whole: a field
// reached with Tab below or above the view takes the typing only once drawn.
void reveal_add_field(AccountForm& form, Shell& shell, const TextInput& input, qui::Window& window);
qui::AnyElement render_missing_account();

}  // namespace quillery
