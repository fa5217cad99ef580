// The Signatures page of the settings: each account's signature, its kind,
// a preview and the switch for replies.
#pragma once

#include "qui/element.h"

#include <memory>

namespace quillery {

class MailApp;

// The Signatures page body.
qui::AnyElement render_signatures_settings(const std::shared_ptr<MailApp>& app, qui::Window& window);

}  // namespace quillery
