// The Signatures page of the settings: each account's signature, its kind,
// a preview and the switch for replies.
#pragma once

#include "qui/element.h"

#include <memory>

namespace quillery {

class Shell;
struct AccountForm;

// The Signatures page body.
qui::AnyElement render_signatures_settings(Shell& shell, AccountForm& form, qui::Window& window);

}  // namespace quillery
