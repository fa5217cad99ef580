// The reader's summary on the tiny test model, from the press on "Riassumi"
// through the job's thread, its event channel, the UI thread and the frames
// of the summary panel, beside the engine's own generation loop on the same
// request on a thread of its own (the floor). Reports the time to the first
// shown token on the UI thread, to the first revealed character at a 60 Hz
// frame, and tokens per second.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "app/mail_app.h"
#include "engine/ai_engine.h"
#include "engine/offline_transport.h"
#include "i18n/translator.h"
#include "qui/testing.h"
#include "reader/ai_source.h"
#include "reader/summary.h"
#include "reader/summary_panel.h"
#include "support/tiny_model.h"

namespace quillery {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFrame = std::chrono::nanoseconds(16'666'667);

// The UI thread's queue of posted work, run between frames.
class UiQueue {
public:
    void post(std::function<void()> fn) {
        {
            std::lock_guard lock(mutex_);
            work_.push_back(std::move(fn));
        }
        ready_.notify_one();
    }
    // Runs posted work as it arrives until the moment has passed.
    void run_until(Clock::time_point until) {
        for (;;) {
            std::unique_lock lock(mutex_);
            if (!ready_.wait_until(lock, until, [this] { return !work_.empty(); })) return;
            std::function<void()> fn = std::move(work_.front());
            work_.pop_front();
            lock.unlock();
            fn();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> work_;
};

MailMessage typical_message() {
    MailMessage m;
    m.id = "bench|1";
    m.subject = "Preventivo per la fornitura di marzo";
    m.fromName = "Giulia Neri";
    m.fromAddress = "giulia.neri@cliente.example";
    m.textBody =
        "Buongiorno,\n\nvi scrivo per chiedere un preventivo per la fornitura di marzo: 40 risme di carta A4, "
        "12 toner per le stampanti del secondo piano e 6 sedie da ufficio. Ci servirebbe la consegna entro il 20 "
        "del mese presso la sede di via Roma.\n\nPotete indicarmi anche i tempi di pagamento e se la consegna è "
        "compresa nel prezzo? Se possibile vorrei ricevere l'offerta entro venerdì, così da presentarla in "
        "riunione lunedì mattina.\n\nGrazie mille e buona giornata,\nGiulia Neri\nUfficio acquisti";
    return m;
}

struct Bench {
    test::TempFolder folder;
    ModelSpec spec;
    std::array<ModelSpec, 1> catalog;
    std::shared_ptr<AiEngine> engine;
    UiQueue ui;
    std::shared_ptr<MailApp> app;
    MailMessage message = typical_message();
    GenerationRequest request;
    std::uint64_t tokens = 0;  // what the request generates: the seed is fixed
    // Runs after every piece of work on the UI thread, to stamp what it changed.
    std::function<void()> after_ui_work = [] {};

    Bench() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qui::testing::ensure_app();
        set_run_thread_cap(1);
        spec = test::write_tiny_model(folder.path() / "Models", "bench-model.gguf", 4096);
        catalog = {spec};
        engine = *ensure_engine(folder.path() / "Models" / "bench-model.gguf", catalog);
        request = summary_request(message, current_language());
        auto reference = run_local_model(engine, request, new_cancel_flag(), [](std::string_view) { return true; });
        tokens = reference ? reference->generated_tokens : 0;
        MailAppOptions options;
        options.paths = data_paths_in(folder.path());
        options.preferences = default_preferences();
        options.is_demo = true;
        options.transport = std::make_shared<OfflineTransport>();
        options.executor.background = [](std::function<void()> fn) { fn(); };
        options.executor.to_ui = [this](std::function<void()> fn) {
            ui.post([this, fn = std::move(fn)] {
                fn();
                after_ui_work();
            });
        };
        options.executor.after = [](std::chrono::milliseconds, std::function<void()>) {};
        app = new_mail_app(*open_memory_store(), std::move(options));
        ui.run_until(Clock::now());
        app->local_model.models_folder = folder.path() / "Models";
        app->local_model.spec = &spec;
        app->local_model.install_status = install_status::Installed{};
    }
};

Bench& bench() {
    static Bench* made = new Bench;
    return *made;
}

struct Marks {
    std::optional<Clock::time_point> first_token, first_char, finished;
};

void BM_DesktopSummary(benchmark::State& state) {
    Bench& b = bench();
    qui::testing::TestWindow panel(
        qui::testing::view_of([&b](qui::Window& w) { return render_summary_panel(*b.app, b.app->reader, b.message, w); }),
        {720, 480});
    double first_token_ms = 0, first_char_ms = 0, lag_ms = 0, seconds = 0;
    for (auto _ : state) {
        drop_summary(b.app->reader);
        Marks marks;
        const Clock::time_point pressed = Clock::now();
        b.after_ui_work = [&b, &marks] {
            if (!b.app->reader.summary) return;
            const ReaderSummary& summary = *b.app->reader.summary;
            // The first token that gives the panel something to show (a blank
            // or a bare bullet gives nothing yet).
            if (!marks.first_token && !summary.display.text.empty()) marks.first_token = Clock::now();
            if (!marks.finished && !summary.generating) marks.finished = Clock::now();
        };
        toggle_summary(b.app->reader, *b.app, b.message);
        for (Clock::time_point frame = pressed + kFrame; !marks.finished || !marks.first_char; frame += kFrame) {
            b.ui.run_until(frame);
            const ReaderSummary& summary = *b.app->reader.summary;
            if (summary.error) {
                state.SkipWithError(summary.error->c_str());
                return;
            }
            panel.draw();
            if (!marks.first_char && summary.display.revealed > 0) marks.first_char = Clock::now();
        }
        b.after_ui_work = [] {};
        const auto ms = [pressed](Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - pressed).count(); };
        first_token_ms += ms(*marks.first_token);
        first_char_ms += ms(*marks.first_char);
        lag_ms += ms(*marks.first_char) - ms(*marks.first_token);
        seconds += ms(*marks.finished) / 1000;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["first_token_ms"] = first_token_ms / n;
    state.counters["first_char_ms"] = first_char_ms / n;
    state.counters["char_after_token_ms"] = lag_ms / n;
    state.counters["tokens"] = static_cast<double>(b.tokens);
    state.counters["tok/s"] = static_cast<double>(b.tokens) * n / seconds;
}

void BM_EngineLoop(benchmark::State& state) {
    Bench& b = bench();
    double first_token_ms = 0, seconds = 0;
    std::uint64_t tokens = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        std::optional<Clock::time_point> first;
        std::optional<Result<GenerationOutput>> out;
        Clock::time_point end;
        // On a fresh thread, as the desktop's job runs: on this kind of
        // machine the thread's placement alone moves the speed by a third.
        std::thread([&] {
            out = run_local_model(b.engine, b.request, new_cancel_flag(), [&first](std::string_view) {
                if (!first) first = Clock::now();
                return true;
            });
            end = Clock::now();
        }).join();
        if (!*out || !first) {
            state.SkipWithError(*out ? "no token" : out->error().full().c_str());
            return;
        }
        tokens += (*out)->generated_tokens;
        first_token_ms += std::chrono::duration<double, std::milli>(*first - start).count();
        seconds += std::chrono::duration<double>(end - start).count();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["first_token_ms"] = first_token_ms / n;
    state.counters["tokens"] = static_cast<double>(tokens) / n;
    state.counters["tok/s"] = static_cast<double>(tokens) / seconds;
}

BENCHMARK(BM_EngineLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DesktopSummary)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace quillery
