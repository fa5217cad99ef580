#pragma once

namespace qui {

// Whether frames use their caches (kept layout nodes, shaped texts, outline
// paths, repainting only what changed) and paint backgrounds only where no
// opaque child hides them. Tests switch them off to compare
// the results with and without; QUILLERY_NO_FRAME_CACHES switches them off
// for a whole run. On by default.
void set_frame_caches_enabled(bool enabled);
bool frame_caches_enabled();

}  // namespace qui
