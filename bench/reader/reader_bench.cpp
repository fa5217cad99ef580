// Opening a message in the reading pane on the 100,000-message store: from
// the selection to the first painted frame that shows its body, for a plain
// mail and for the renderer's typical newsletter, both already stored. Two
// messages of each kind take turns, so every frame opens a message anew.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "newsletter_sample.h"
#include "qui/testing.h"

namespace quillery {
namespace {

struct OpenedMessages {
    std::vector<std::string> plain, html;
};

std::string plain_mail() {
    std::string text = "Buongiorno,\n\nti scrivo per il preventivo: https://esempio.it/preventivo/42.\n\n";
    for (int i = 0; i < 40; ++i) text += "Una riga del messaggio con il testo che si legge di solito in una mail.\n";
    return text + "\n> Il giorno lunedì hai scritto:\n> grazie, a presto\n";
}

// The four newest inbox messages get their bodies: two plain, two newsletters.
const OpenedMessages& opened() {
    static const OpenedMessages ids = [] {
        OpenedMessages out;
        MessageQuery query;
        query.role = FolderRole::inbox;
        query.limit = 4;
        const auto newest = bench::data().store->load_messages(query);
        if (!newest || newest->size() < 4) return out;
        const std::string letter = bench::newsletter(80 * 1024);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string& id = (*newest)[i].id;
            if (i < 2) {
                (void)bench::data().store->save_message_body(id, plain_mail(), std::nullopt, {});
                out.plain.push_back(id);
            } else {
                (void)bench::data().store->save_message_body(id, std::string("Newsletter"), letter, {});
                out.html.push_back(id);
            }
        }
        return out;
    }();
    return ids;
}

void BM_OpenMessage(benchmark::State& state) {
    qui::testing::ensure_app();
    const std::vector<std::string>& ids = state.range(0) == 0 ? opened().plain : opened().html;
    if (ids.size() != 2) return state.SkipWithError("the store has no inbox messages to open");
    auto app = bench::loaded_app();
    app->preferences.mark_read_delay = -1;  // the store write comes after the frame
    qui::testing::TestWindow window(app, QSize(1440, 900));
    window.render();
    std::size_t turn = 0;
    for (auto _ : state) {
        app->mailbox.selection.selected_ids = {ids[turn++ % 2]};
        app->notify();
        benchmark::DoNotOptimize(window.render());
    }
    if (!window.find("message-body-" + ids[(turn + 1) % 2])) state.SkipWithError("the body was not shown");
}
// 0: plain mail, 1: the 80 KB newsletter.
BENCHMARK(BM_OpenMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quillery
