/*
 * Starts the analysis as a shell job and mirrors its progress into the page state. The job writes
 * a shared progress cell, a repeating timer turns that cell into the state to show, and the
 * completion callback sets the final state. That final state is also what stops the timer.
 */
#include "style_page/style_analysis_run.h"

#include "i18n/carried_errors.h"
#include "i18n/translator.h"
#include "style_page/style_analysis_job.h"

#include <map>
#include <string>

namespace quillery {

namespace {

using StyleJobResult = Result<std::optional<WritingStyleProfile>>;

// An empty profile is a success for the job but is shown as a failure with advice to synchronise.
// The data is reloaded after every outcome.
void finish_style_analysis(StyleViewState& style, Shell& shell, StyleJobResult result) {
    if (!result) {
        style.analysis = style_analysis::Failed{tr_error(result.error())};
    } else if (!*result) {
        style.analysis =
            style_analysis::Failed{tr("Nessuna email inviata trovata. Sincronizza gli account e riprova.")};
    } else {
        style.analysis = style_analysis::Idle{};
    }
    shell.reload_data();
    shell.redraw();
}

// Once `analysing` is set the counts no longer matter. The lock makes `done` and `total` a
// matching pair.
StyleAnalysisState state_of(StyleProgress& progress) {
    std::lock_guard lock(progress.lock);
    if (progress.analysing) return style_analysis::Analyzing{};
    return style_analysis::Downloading{progress.done, progress.total};
}

}  // namespace

void start_style_analysis(StyleViewState& style, Shell& shell) {
    if (style_analysis_running(style.analysis)) return;
    style.analysis = style_analysis::Downloading{0, 0};
    auto progress = std::make_shared<StyleProgress>();
    // Each run gets its own cell, and its address identifies the run to the poller.
    style.progress = progress;
    std::map<std::string, std::string> signatures;
    // The signatures are copied here, so the job needs no access to the shell's snapshot.
    for (const Account& account : shell.snapshot().accounts) signatures[account.id] = account.signature;
    const ViewRef<StyleViewState> ref = view_ref(shell, style);
    poll_style_analysis_progress(ref, progress);
    const bool fetch_first = !shell.demo_mode();
    shell.run_job<StyleJobResult>(
        tr("Analizzo saluti, chiusure e registro…"),
        [progress, signatures = std::move(signatures), fetch_first](const MailArchive& store, MailTransport& transport) {
            return style_analysis_job(store, transport, fetch_first, *progress, signatures);
        },
        [ref](Shell&, StyleJobResult result) {
            ref([&](Shell& self, StyleViewState& view) { finish_style_analysis(view, self, std::move(result)); });
        });
    shell.redraw();
}

void poll_style_analysis_progress(ViewRef<StyleViewState> style, std::shared_ptr<StyleProgress> progress) {
    style([&](Shell& owner, StyleViewState&) {
        owner.shell_executor().after(kStyleProgressPoll, [style, progress = std::move(progress)]() mutable {
            style([&](Shell& self, StyleViewState& view) {
                // Comparing pointers ends the poller of an older run even if a newer analysis is
                // already running.
                if (!style_analysis_running(view.analysis) || view.progress != progress) return;
                StyleAnalysisState seen = state_of(*progress);
                if (seen != view.analysis) {
                    view.analysis = std::move(seen);
                    self.redraw();
                }
                // Each tick schedules at most one successor, so a run keeps a single timer chain.
                poll_style_analysis_progress(style, std::move(progress));
            });
        });
    });
}

}  // namespace quillery
