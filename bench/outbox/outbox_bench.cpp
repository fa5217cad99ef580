// The outbox pump working through 1,000 due items on a store file: each turn
// claims one item, sends it through a server that accepts at once, removes
// it and re-reads the list, as the main window does after every send.
#include <benchmark/benchmark.h>

#include "app/mail_app.h"
#include "outbox/queued_mail.h"
#include "core/uuid.h"
#include "qui/testing.h"
#include "refusing_server.h"

#include <deque>
#include <fmt/format.h>
#include <unistd.h>

namespace quillery {
namespace {

constexpr int kItems = 1000;

// Accepts every mail; nothing else is asked of it here.
class AcceptingServer final : public bench::RefusingServer {
public:
    // Looks at none of its arguments and returns a default outcome at once, so the measured time
    // is that of the pump and the store.
    Result<SendOutcome> send_mail(const MailArchive&, const OutgoingMail&, const std::optional<MailMessage>&) override {
        return SendOutcome{};
    }
};

// Setup and teardown of each iteration run with the timer paused; only the draining of the timer
// queue is measured.
void BM_OutboxPumpThousandItems(benchmark::State& state) {
    qui::testing::ensure_app();
    const auto folder = std::filesystem::temp_directory_path() / fmt::format("quillery-outbox-bench-{}", ::getpid());
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folder / "mail.sqlite");
        MailArchive store = *open_store(folder / "mail.sqlite");
        Account account;
        account.id = "a";
        (void)store.upsert_account(account);
        QueuedMail mail;
        mail.to = {{std::string("Luca"), "luca@bench.example"}};
        mail.subject = "Preventivo";
        mail.body = std::string(2000, 'x');
        // One second in the past, so all items are due from the start.
        const UtcTime due = utc_now() - std::chrono::seconds(1);
        for (int i = 0; i < kItems; ++i) (void)store.insert_outbox_item(new_outbox_item(new_uuid(), "a", due, false, mail, ""));
        auto timers = std::make_shared<std::deque<std::function<void()>>>();
        MailAppOptions options;
        options.paths = data_paths_in(folder);
        options.preferences = default_preferences();
        // Background and UI work run on the spot, which keeps everything on this thread and in a
        // fixed order.
        options.executor.background = [](std::function<void()> fn) { fn(); };
        options.executor.to_ui = [](std::function<void()> fn) { fn(); };
        // The delay is dropped and the callback queued, so no waiting enters the measurement.
        options.executor.after = [timers](std::chrono::milliseconds, std::function<void()> fn) { timers->push_back(std::move(fn)); };
        options.transport = std::make_shared<AcceptingServer>();
        auto app = new_mail_app(store, std::move(options));
        state.ResumeTiming();
        while (!timers->empty()) {
            // Taken off the queue before it runs, since a callback may queue the next one. The
            // loop ends once nothing more is scheduled.
            auto fn = std::move(timers->front());
            timers->pop_front();
            fn();
        }
        state.PauseTiming();
        // Guards the figure: a pump that stopped early would otherwise look fast.
        if (!app->outbox.items.empty()) state.SkipWithError("items left in the outbox");
        // The app goes before the next iteration removes the store file.
        app.reset();
        // The timer must be running again when the iteration ends, as the library expects.
        state.ResumeTiming();
    }
    // Three iterations of 1,000 items count as 3,000.
    state.SetItemsProcessed(state.iterations() * kItems);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_OutboxPumpThousandItems)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace quillery
