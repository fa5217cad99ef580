// Opening a reply to the renderer's typical newsletter on the 100,000-message
// store: from the request to the first painted frame of the composer window,
// which quotes the letter. Aim: under 100 ms.
#include <benchmark/benchmark.h>

#include "bench_app.h"
#include "composer/composer_window.h"
#include "newsletter_sample.h"
#include "qui/testing.h"
#include "theme/theme.h"

namespace quillery {
namespace {

// The newest inbox message becomes the 80 KB newsletter that is answered,
// HTML only: its text body is empty, so the quote is the HTML's text.
std::optional<std::string> newsletter_id() {
    static const std::optional<std::string> id = []() -> std::optional<std::string> {
        MessageQuery query;
        query.role = FolderRole::inbox;
        query.limit = 1;
        const auto newest = bench::data().store->load_messages(query);
        if (!newest || newest->empty()) return std::nullopt;
        const std::string& found = newest->front().id;
        if (!bench::data().store->save_message_body(found, std::string(), bench::newsletter(80 * 1024), {}))
            return std::nullopt;
        return found;
    }();
    return id;
}

void BM_OpenReplyToNewsletter(benchmark::State& state) {
    qui::testing::ensure_app();
    install_theme(build_theme(false, 0));
    const std::optional<std::string> id = newsletter_id();
    if (!id) return state.SkipWithError("the store has no inbox message to answer");
    auto app = bench::loaded_app();
    ComposerRequest request;
    request.kind = ComposerKind::Reply;
    request.message_id = id;
    std::shared_ptr<Composer> composer;
    for (auto _ : state) {
        composer = new_composer(composer_opening(*app), request);
        qui::testing::TestWindow window(composer, kComposerWindowSize);
        attach_composer_window(*composer, window.window());
        benchmark::DoNotOptimize(window.render());
    }
    if (!composer || !composer->original || !composer->original->htmlBody || composer->quoted.empty() ||
        composer->original->textBody != std::string())
        state.SkipWithError("the reply did not quote the newsletter's HTML");
}
BENCHMARK(BM_OpenReplyToNewsletter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace quillery
