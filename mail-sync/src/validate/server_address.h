// The one check every server name and port passes before any network use:
// a bare host name or IP literal, nothing a resolver could misread.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/error.h"

namespace quillery {

Result<void> validate_server(std::string_view host, std::uint16_t port);

}  // namespace quillery
