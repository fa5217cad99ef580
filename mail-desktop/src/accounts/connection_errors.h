// The short message that tells the user what to check when a new account's
// connection test fails, whatever wording the protocol layer used.
#pragma once

#include "core/error.h"
#include "models/provider.h"

#include <string>
#include <string_view>

namespace quillery {

// Translated; the error text itself is never translated or lower-cased in it.
std::string classify_connection_error(std::string_view error_text, MailProvider provider);
inline std::string classify_connection_error(const Error& error, MailProvider provider) {
    return classify_connection_error(error.full(), provider);
}

}  // namespace quillery
