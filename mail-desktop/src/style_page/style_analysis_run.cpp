#include "style_page/style_analysis_run.h"

#include "app/job_bodies.h"
#include "app/mail_app.h"
#include "i18n/carried_errors.h"
#include "i18n/translator.h"

#include <map>
#include <string>

namespace quillery {

namespace {

using StyleJobResult = Result<std::optional<WritingStyleProfile>>;

void finish_style_analysis(MailApp& app, StyleJobResult result) {
    if (!result) {
        app.style_view.analysis = style_analysis::Failed{tr_error(result.error())};
    } else if (!*result) {
        app.style_view.analysis =
            style_analysis::Failed{tr("Nessuna email inviata trovata. Sincronizza gli account e riprova.")};
    } else {
        app.style_view.analysis = style_analysis::Idle{};
    }
    app.reload_data();
    app.notify();
}

StyleAnalysisState state_of(StyleProgress& progress) {
    std::lock_guard lock(progress.lock);
    if (progress.analysing) return style_analysis::Analyzing{};
    return style_analysis::Downloading{progress.done, progress.total};
}

}  // namespace

void start_style_analysis(MailApp& app) {
    if (style_analysis_running(app.style_view.analysis)) return;
    app.style_view.analysis = style_analysis::Downloading{0, 0};
    auto progress = std::make_shared<StyleProgress>();
    app.style_view.progress = progress;
    std::map<std::string, std::string> signatures;
    for (const Account& account : app.accounts) signatures[account.id] = account.signature;
    poll_style_analysis_progress(std::static_pointer_cast<MailApp>(app.shared_from_this()), progress);
    const bool fetch_first = !app.is_demo;
    app.run_job<StyleJobResult>(
        tr("Analizzo saluti, chiusure e registro…"),
        [progress, signatures = std::move(signatures), fetch_first](const MailArchive& store, MailTransport& transport) {
            return style_analysis_job(store, transport, fetch_first, *progress, signatures);
        },
        finish_style_analysis);
    app.notify();
}

void poll_style_analysis_progress(std::weak_ptr<MailApp> app, std::shared_ptr<StyleProgress> progress) {
    auto owner = app.lock();
    if (!owner) return;
    owner->executor.after(kStyleProgressPoll, [app = std::move(app), progress = std::move(progress)]() mutable {
        auto self = app.lock();
        if (!self) return;
        StyleViewState& view = self->style_view;
        if (!style_analysis_running(view.analysis) || view.progress != progress) return;
        StyleAnalysisState seen = state_of(*progress);
        if (seen != view.analysis) {
            view.analysis = std::move(seen);
            self->notify();
        }
        poll_style_analysis_progress(std::move(app), std::move(progress));
    });
}

}  // namespace quillery
