/*
 * Both texts are string literals joined at compile time, so the macro must itself expand to a
 * quoted literal.
 */
#include "core/program_version.h"

#ifndef QUILLERY_PROGRAM_VERSION
#error "the build gives QUILLERY_PROGRAM_VERSION"
#endif

namespace quillery {

std::string_view program_version() { return QUILLERY_PROGRAM_VERSION; }

std::string_view program_user_agent() { return "Quillery/" QUILLERY_PROGRAM_VERSION; }

}  // namespace quillery
