/*
 * Chooses the update button's text from the phase, reading the live byte counter while a download
 * runs.
 */
#include "updates/update_phase.h"

#include "i18n/translator.h"

namespace quillery {

std::string update_action_label(const UpdatePhase& phase) {
    if (phase.ready()) return tr("Riavvia ora");
    const UpdatePhase::Downloading* downloading = phase.downloading();
    if (!downloading) return tr("Installa");
    // Avoids a division by zero.
    const std::uint64_t total = downloading->total == 0 ? 1 : downloading->total;
    const float fraction = std::min(1.0f, static_cast<float>(downloading->progress->load()) / static_cast<float>(total));
    if (fraction >= 1.0f) return tr("Verifica…");
    // The cast cuts off decimals, so 999 of 1000 bytes shows 99%.
    const auto percent = static_cast<int>(fraction * 100.0f);
    return tr_args("Scaricamento… %@", {std::to_string(percent) + "%"});
}

}  // namespace quillery
