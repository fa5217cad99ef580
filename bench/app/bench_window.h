// The main window on the shared benchmark store, showing one section and
// painting into an image that keeps its pixels between frames as a platform
// window's back buffer does. Frames add up their render, layout and paint time.
#pragma once

#include <QPainter>
#include <benchmark/benchmark.h>

#include <functional>

#include "bench_app.h"
#include "engine/offline_transport.h"
#include "phase_totals.h"
#include "qui/testing.h"

namespace quillery::bench {

inline constexpr QSize kWindowSize(1440, 900);

class MainWindowBench {
public:
    // With an executor, `settle` takes the background work's results in
    // before each of the frames that show the section's data. Without a
    // transport the program's offline one is used.
    explicit MainWindowBench(const Section& section, std::optional<ShellExecutor> executor = std::nullopt,
                             std::function<void()> settle = [] {}, std::shared_ptr<MailTransport> transport = nullptr)
        : app_(make_app(std::move(executor), std::move(transport))), window_(app_, kWindowSize),
          target_(kWindowSize, QImage::Format_ARGB32_Premultiplied) {
        target_.fill(Qt::transparent);
        settle();
        app_->navigate(section);
        for (int i = 0; i < 3; ++i) {  // the section's data is installed and shown
            settle();
            frame();
        }
        totals_ = {};
    }
    MailApp& app() { return *app_; }
    qui::Window& window() { return window_.window(); }
    qui::testing::TestWindow& test_window() { return window_; }
    // A frame; `counted` adds its phases to the totals reported.
    void frame(bool counted = true) {
        window().draw();
        QPainter painter(&target_);
        window().paint(painter);
        if (counted) totals_.add(window());
    }
    void report(benchmark::State& state) const { totals_.report(state); }

protected:
    std::shared_ptr<MailApp> app_;

private:
    static std::shared_ptr<MailApp> make_app(std::optional<ShellExecutor> executor,
                                             std::shared_ptr<MailTransport> transport) {
        qui::testing::ensure_app();
        if (!transport) transport = std::make_shared<OfflineTransport>();
        auto app = loaded_app(std::move(transport), std::move(executor));
        app->preferences.mark_read_delay = -1;  // the frame alone, no flag job
        return app;
    }
    qui::testing::TestWindow window_;
    QImage target_;
    qui::bench::PhaseTotals totals_;
};

}  // namespace quillery::bench
