// A main window's state on an in-memory store with one message to answer
// ("m7", from luca@esempio.it), and a composer window opened from it
// offscreen, with its pictures written to the test's artefact folder.
#pragma once

#include "composer/composer.h"
#include "composer/composer_window.h"
#include "qui/testing.h"
#include "theme/theme.h"
#include "view_harness.h"

#include <QDir>

#include <memory>

namespace quillery::test {

struct OpenShell {
    ViewHarness shell;
    Folder inbox = sample_folder("a", "INBOX", FolderRole::inbox);
    std::shared_ptr<Composer> composer;
    std::unique_ptr<qui::testing::TestWindow> window;

    explicit OpenShell(std::size_t accounts = 1) {
        for (std::size_t i = 0; i < accounts; ++i)
            EXPECT_TRUE(shell.store->upsert_account(sample_account(i == 0 ? "a" : "b" + std::to_string(i), static_cast<std::int64_t>(i))));
        EXPECT_TRUE(shell.store->upsert_folder(inbox));
        MailMessage original = sample_message(inbox, 7, "Preventivo");
        original.id = "m7";
        original.fromAddress = "luca@esempio.it";
        EXPECT_TRUE(shell.store->upsert_messages({original}));
        shell.settle();
    }
    Composer& open(const ComposerRequest& request, bool dark = false) {
        install_theme(build_theme(dark, 0));
        composer = new_composer(composer_opening(*shell.app), request);
        window = std::make_unique<qui::testing::TestWindow>(composer, kComposerWindowSize);
        attach_composer_window(*composer, window->window());
        window->draw();
        return *composer;
    }
    void save(const QString& name) {
        window->draw();
        QDir().mkpath(QStringLiteral(QUILLERY_ARTEFACT_DIR));
        window->save_png(QStringLiteral(QUILLERY_ARTEFACT_DIR) + '/' + name + ".png");
        install_theme(build_theme(false, 0));
    }
};

}  // namespace quillery::test
