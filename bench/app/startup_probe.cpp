// The desktop program as the whole-process start-up benchmark runs it: the
// program's own entry with its own services, and one line on standard
// output once a window has painted its first frame, after which the process
// ends at once.
#include "app/program_start.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

namespace {

// A window paints while it handles its expose event; the line goes out once
// that event is done.
class FirstPaintWatch : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        auto* window = qobject_cast<QWindow*>(target);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    _exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

void watch_first_paint() { QCoreApplication::instance()->installEventFilter(new FirstPaintWatch); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(watch_first_paint)

int main(int argc, char** argv) { return quillery::run_program(argc, argv, quillery::desktop_program_services()); }
