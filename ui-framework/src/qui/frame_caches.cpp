/*
 * Holds one atomic switch that starts off when the environment variable is set, even to an empty
 * value.
 */
#include "qui/frame_caches.h"

#include <QtGlobal>
#include <atomic>

namespace qui {

namespace {
std::atomic<bool> caches_enabled{!qEnvironmentVariableIsSet("QUILLERY_NO_FRAME_CACHES")};
}  // namespace

void set_frame_caches_enabled(bool enabled) { caches_enabled = enabled; }
bool frame_caches_enabled() { return caches_enabled; }

}  // namespace qui
