#include "qui/executor.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>
#include <QtDebug>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

namespace qui {

void run_on_ui(std::function<void()> fn) {
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void run_after(std::chrono::milliseconds delay, std::function<void()> fn) {
    run_on_ui([delay, fn = std::move(fn)] {
        QTimer::singleShot(delay, QCoreApplication::instance(), fn);
    });
}

namespace {
// Background work has a pool of its own: Qt's raster engine hands large
// blends to the global pool and waits for them, so a frame would wait
// behind slow jobs there.
QThreadPool& background_pool() {
    static QThreadPool pool;
    return pool;
}
}  // namespace

void run_in_background(std::function<void()> fn) {
    background_pool().start([fn = std::move(fn)] {
        try {
            fn();
        } catch (const std::exception& e) {
            report_background_failure(e.what());
        } catch (...) {
            report_background_failure("unknown error");
        }
    });
}

bool wait_for_background_work(std::chrono::milliseconds longest) {
    return background_pool().waitForDone(static_cast<int>(longest.count()));
}

std::thread start_named_thread(const std::string& name, std::function<void()> body) {
    return std::thread([name, body = std::move(body)] {
#if defined(__linux__)
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());  // the kernel keeps 15 characters
#endif
        try {
            body();
        } catch (const std::exception& e) {
            report_background_failure(name + ": " + e.what());
        } catch (...) {
            report_background_failure(name + ": unknown error");
        }
    });
}

void spawn_thread(const std::string& name, std::function<void()> body) { start_named_thread(name, std::move(body)).detach(); }

void report_background_failure(const std::string& what) { qWarning().noquote() << "background task failed:" << QString::fromStdString(what); }

}  // namespace qui
