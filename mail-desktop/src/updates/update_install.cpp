#include "updates/update_install.h"

namespace quillery {

#ifndef _WIN32
// Outside Windows the program is never installed in place by the product's
// installer, so there is nothing it could start.
InstallLocation check_install_location() { return {InstallLocationKind::NotInstalled, {}}; }

Result<void> apply_prepared_update(const PreparedUpdate& update, bool) {
    if (!update.installer) return {};
    return fail("l'installazione automatica non è disponibile su questo sistema");
}
#endif

}  // namespace quillery
