#include "updates/update_build_config.h"

// Set by the build options QUILLERY_UPDATE_FEED_URL and QUILLERY_UPDATE_PUBLIC_KEY.
#ifndef QUILLERY_BUILT_IN_UPDATE_FEED
#define QUILLERY_BUILT_IN_UPDATE_FEED ""
#endif
#ifndef QUILLERY_BUILT_IN_UPDATE_KEY
#define QUILLERY_BUILT_IN_UPDATE_KEY ""
#endif

namespace quillery {

std::string_view built_in_update_feed() { return QUILLERY_BUILT_IN_UPDATE_FEED; }
std::string_view built_in_update_public_key() { return QUILLERY_BUILT_IN_UPDATE_KEY; }

}  // namespace quillery
