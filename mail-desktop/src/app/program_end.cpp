#include "app/program_end.h"

#include "app/main_window.h"

#include <QThreadPool>
#include <cstdio>

namespace quillery {

void end_program_work(const MailArchive& store, std::chrono::milliseconds longest_wait) {
    release_root_view();
    QThreadPool::globalInstance()->waitForDone(static_cast<int>(longest_wait.count()));
    if (auto closed = store.close(); !closed)
        std::fprintf(stderr, "Store: cannot close: %s\n", closed.error().full().c_str());
}

}  // namespace quillery
