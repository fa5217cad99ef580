// The sync tick: the first sync at once, then a sync every `syncMinutes`
// and a data reload on the other ticks while no job runs.
#include "app/mail_app.h"

namespace quillery {

namespace {

constexpr std::uint32_t kTickSeconds = 20;

// One tick: returns whether MailApp still exists.
void schedule_tick(std::weak_ptr<MailApp> weak, std::shared_ptr<std::uint64_t> counter) {
    auto app = weak.lock();
    if (!app) return;
    app->executor.after(std::chrono::seconds(kTickSeconds), [weak, counter] {
        auto self = weak.lock();
        if (!self) return;
        *counter += kTickSeconds;
        const std::uint64_t period = static_cast<std::uint64_t>(self->preferences.sync_minutes) * 60;
        if (period != 0 && *counter >= period) {
            *counter = 0;
            self->sync_now();
        } else if (!self->job_status) {
            self->reload_data();
        }
        schedule_tick(weak, counter);
    });
}

}  // namespace

void MailApp::start_sync_tick() {
    if (reload_running) {
        sync_pending = true;
    } else {
        sync_now();
    }
    schedule_tick(std::static_pointer_cast<MailApp>(shared_from_this()), std::make_shared<std::uint64_t>(0));
}

}  // namespace quillery
