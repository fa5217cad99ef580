// When a mail's remote pictures may be fetched at all: never while the user
// has not asked for them, since fetching tells the sender that (and when) the
// mail was read.
#pragma once

#include "store/preferences.h"

namespace quillery {

// True with the "always" preference, or once the user chose to show the
// pictures of the open message (a flag cleared when another one opens).
inline bool remote_images_allowed(RemoteImages preference, bool shown_for_open_message) {
    return preference == RemoteImages::always || shown_for_open_message;
}

}  // namespace quillery
