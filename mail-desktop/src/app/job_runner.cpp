// The end of every user job: reload, then the next queued job.
#include "app/mail_app.h"

namespace quillery {

void MailApp::finish_job() {
    ++data_revision;
    reload_data();
    if (!job_queue.empty()) {
        QueuedJob next = std::move(job_queue.front());
        job_queue.pop_front();
        next.start(*this);
    }
    notify();
}

}  // namespace quillery
