// The local time zone: the zone named by TZ when it names one, else the
// system's, else UTC. Looked up again only when TZ changes, since reading the
// system's zone goes to the disk on every call.
#pragma once

#include <date/tz.h>

namespace quillery {

const date::time_zone* local_zone();

}  // namespace quillery
