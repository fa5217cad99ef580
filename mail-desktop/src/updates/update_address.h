// Which addresses the updater may contact: https anywhere, plain http only
// to the loopback names, never with a user name or password in them. Every
// redirect is resolved and checked here before it is followed.
#pragma once

#include "core/error.h"

#include <optional>
#include <string>
#include <string_view>

namespace quillery {

bool is_allowed_update_url(std::string_view url);

// The next address of a redirect answered at `current`: its Location value
// resolved against `current`, refused when missing, made of bytes other than
// tab and printable ASCII, unresolvable, outside the address rule, or a step
// down from https when the fetch began on https.
Result<std::string> update_redirect_target(std::string_view current, const std::optional<std::string>& location,
                                           bool started_on_https);

}  // namespace quillery
