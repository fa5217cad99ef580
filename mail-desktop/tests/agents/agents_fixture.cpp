/*
 * Opens the app in a test window on the Agents page and gives tests its drawn texts, pictures and
 * a draft to fill the store with. The harness is built before the window, which takes its root
 * element. Work started by a frame or a setter is finished by settling the harness, so a test
 * settles or reloads before it reads texts.
 */
#include "agents_fixture.h"

#include "app/mail_app_options.h"
#include "sidebar_fixture.h"

namespace quillery::test {

AgentsWindow::AgentsWindow(MailArchive store, bool dark, bool demo, std::function<void(MailAppOptions&)> adjust)
    : harness(demo, std::move(store),
              [dark, adjust = std::move(adjust)](MailAppOptions& o) {
                  // Set before adjust runs, so a test's own change to the options wins.
                  o.preferences.appearance = dark ? Appearance::dark : Appearance::light;
                  if (adjust) adjust(o);
              }),
      window(harness.app->root, {1280, 900}) {
    harness.settle();
    app().shell.navigate(Section::of(Section::Kind::Agents));
    settle();
}

void AgentsWindow::settle() {
    // A frame starts the reads the page needs; their answers bring the next one.
    window.draw();
    harness.settle();
    window.draw();
}

void AgentsWindow::reload() {
    app().shell.reload_data();
    harness.settle();
    settle();
}

std::string AgentsWindow::text_of(const std::string& id) { return drawn_text(window, id); }

void AgentsWindow::keep_png(const std::string& name) { keep_window_png(window, name); }

AgentDraft sample_draft(std::string id, std::string account, std::string subject, std::string agent,
                        std::chrono::minutes age, DraftStatus status) {
    AgentDraft draft;
    draft.id = std::move(id);
    draft.accountId = std::move(account);
    draft.to = "luca@esempio.it";
    draft.subject = std::move(subject);
    draft.body = "Ciao Luca,\n\nti mando il preventivo.";
    draft.agentName = std::move(agent);
    // Counted back from the real clock, not from one a test gave the app.
    draft.createdAt = utc_now() - age;
    draft.status = status;
    return draft;
}

}  // namespace quillery::test
