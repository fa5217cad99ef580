/*
 * Drives the AI settings page and the AI setup sheet of a test window and checks the texts, the
 * widgets drawn and the stored preferences. The state tests write an install status straight into
 * app().local_model, call refresh(), then read widgets back by id, so they need no download. Two
 * tables pair a status with what should be drawn, and each is walked once in light and once in
 * dark. The other tests click buttons and pickers and look at what changed in the app. Where a
 * test scrolls, it draws again before it clicks, so that the widgets are where the click looks for
 * them.
 */
#include "model_window.h"

#include "ai_model/byte_size.h"
#include "ai_model/model_card.h"
#include "settings/settings_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quillery::test {
namespace {

using namespace install_status;

TEST(ModelSizes, SizeAndMemoryTexts) {
    struct Size {
        std::uint64_t bytes;
        const char* language;
        const char* text;
    };
    // Units are decimal and the unit is chosen before rounding: 999'999'999 is below a full GB, so
    // it stays in MB and rounds to 1000 MB. 99'960'000'000 is 99.96 GB, which rounds to 100.0 at
    // one decimal and then loses its zero, as 2'000'000'000 does. The language decides the decimal
    // sign: a comma for "it", a point for "en" and "zh-Hans".
    const Size sizes[] = {
        {850'000'000, "it", "850 MB"},      {2'500'000'000, "it", "2,5 GB"},   {2'500'000'000, "en", "2.5 GB"},
        {2'500'000'000, "zh-Hans", "2.5 GB"}, {2'000'000'000, "de", "2 GB"},   {999'999'999, "it", "1000 MB"},
        {150'000'000'000, "it", "150 GB"},  {99'960'000'000, "fr", "100 GB"}, {0, "ja", "0 MB"},
    };
    for (const Size& s : sizes) EXPECT_EQ(format_byte_size(s.bytes, s.language), s.text) << s.bytes << " " << s.language;

    struct Memory {
        float gigabytes;
        std::uint32_t figure;
    };
    // Figures round up, so 3.5 gives 4 and 0.1 gives 1 rather than 0. Negative and NaN inputs give
    // 0, and 1e12 stops at the largest value of the type. Converting such floats directly to an
    // unsigned integer is undefined in C++, so the function has to settle them before the cast.
    const Memory memories[] = {{3.5f, 4},  {4.0f, 4}, {0.1f, 1}, {-2.0f, 0}, {std::nanf(""), 0},
                               {1e12f, std::numeric_limits<std::uint32_t>::max()}};
    for (const Memory& m : memories) EXPECT_EQ(model_memory_figure(m.gigabytes), m.figure) << m.gigabytes;
}

// One install state and how the model card must show it. Of the card's three buttons, only
// `button` may be drawn, plus `also` when it is set.
struct StateView {
    const char* name;
    ModelInstallStatus status;
    const char* badge;
    const char* button;  // the model card's button
    const char* label;
    bool progress;
    bool error;
    const char* also = nullptr;  // a second button of the card
};

// A single byte already on disk, NotInstalled{1}, is enough to turn the label from download to
// resume. The second value of Failed separates the last two rows: without it the button only
// retries, with it the button deletes and downloads again, and a separate delete button appears.
const StateView kStates[] = {
    {"not-downloaded", NotInstalled{0}, "Da scaricare", "ai-model-download", "Scarica modello", false, false},
    {"partial", NotInstalled{1}, "Da scaricare", "ai-model-download", "Riprendi il download", false, false},
    {"downloading", Downloading{150'000, 300'000}, "In download", "ai-model-cancel", "Annulla download", true, false},
    {"verifying", Verifying{}, "In download", "ai-model-cancel", "Annulla download", true, false},
    {"ready", Installed{}, "Pronta", "ai-model-delete", "Elimina modello", false, false},
    {"loading", Starting{}, "Pronta", "ai-model-delete", "Elimina modello", false, false},
    {"failed", Failed{"Download del modello interrotto"}, "Non disponibile", "ai-model-download", "Riprova", false, true},
    {"damaged", Failed{"Il file scaricato non è un modello valido", true}, "Non disponibile", "ai-model-download",
     "Elimina e scarica di nuovo", false, true, "ai-model-delete"},
};

TEST(AiSettingsPage, EveryInstallStateInBothThemes) {
    for (const bool dark : {false, true}) {
        // One window serves all the rows of a theme, so each row also checks that the widgets of
        // the row before it have gone.
        ModelWindow w(dark);
        for (const StateView& s : kStates) {
            SCOPED_TRACE(std::string(s.name) + (dark ? " dark" : " light"));
            w.app().local_model.install_status = s.status;
            w.refresh();
            EXPECT_EQ(w.text_of("ai-model-badge"), s.badge);
            EXPECT_EQ(w.text_of(s.button), s.label);
            for (const char* other : {"ai-model-download", "ai-model-cancel", "ai-model-delete"}) {
                // The pointers are wrapped in std::string because comparing two const char* would
                // compare addresses, not text. For "failed", cancel and delete must both be
                // absent; for "damaged", delete is in `also`, so only cancel must be.
                if (std::string(other) != s.button && (!s.also || std::string(other) != s.also)) {
                    EXPECT_FALSE(w.exists(other)) << other;
                }
            }
            EXPECT_EQ(w.exists("model-download-progress"), s.progress);
            EXPECT_EQ(w.exists("ai-model-error"), s.error);
            if (s.also) {
                EXPECT_TRUE(w.exists(s.also));
            }
            // The spec's size is 300'000 bytes, 0.3 MB, which rounds to the 0 MB expected here.
            EXPECT_TRUE(w.contains("ai-model-card", "Modello di prova|0 MB · Apache 2.0|Funziona sul processore"));
            w.keep_png(std::string("ai-page-") + s.name + (dark ? "-dark" : "-light"));
        }
        // Loading draws the delete button but it does not react.
        w.app().local_model.install_status = Starting{};
        w.refresh();
        w.window.click("ai-model-delete");
        // A click that got through would show as another status or as a toast, so both are
        // checked.
        EXPECT_TRUE(w.status_is<Starting>());
        EXPECT_FALSE(w.app().toast);
    }
}

TEST(AiSettingsPage, TheHeaderTellsTheStateAndOnlyUnbuiltFeaturesAreComing) {
    ModelWindow w;
    EXPECT_TRUE(w.contains("settings-content", "Scarica il modello (0 MB) per usare l'AI"));
    w.app().local_model.install_status = Failed{"Cartella dei dati non trovata"};
    w.refresh();
    EXPECT_TRUE(w.contains("settings-content", "AI locale|Cartella dei dati non trovata|Non disponibile"));
    const std::string page = w.text_of("settings-content");
    std::size_t coming = 0;
    // Each search resumes one character after the last hit, so every occurrence is counted once
    // and the loop ends at npos.
    for (auto at = page.find("Prossimamente"); at != std::string::npos; at = page.find("Prossimamente", at + 1)) ++coming;
    EXPECT_EQ(coming, 2u);
    EXPECT_TRUE(w.contains("settings-content", "Bozze e riscrittura|Risposte nel tuo stile, «Scrivi» e «Riscrivi» "
                                               "nella composizione.|Domande sulla posta"));
    EXPECT_FALSE(w.contains("settings-content", "Bozze, domande"));
    EXPECT_TRUE(w.contains("settings-content", "Non ha ancora studiato le tue email inviate"));
    // The offset is far longer than the page, so the test need not know the page's height to reach
    // its end.
    w.window.scroll("settings-content", QPointF(0, -100000));  // the link is below the fold
    w.window.draw();
    w.window.click("ai-link-style");
    EXPECT_EQ(w.app().section, Section::of(Section::Kind::Style));
}

// Switching AI off has to remove the card and leave the controls below it dead. Both preferences
// start as true, so a click that still worked would turn one to false, and a working link would
// move the section from Settings to Style.
TEST(AiSettingsPage, WithAiOffTheCardGoesAndTheSectionsIgnoreThePointer) {
    ModelWindow w;
    w.window.click("ai-enabled");
    EXPECT_FALSE(w.stored().ai_enabled);
    w.refresh();
    EXPECT_FALSE(w.exists("ai-model-card"));
    w.window.scroll("settings-content", QPointF(0, -100000));
    w.window.draw();
    for (const char* id : {"ai-summaries", "ai-use-style", "ai-link-style"}) w.window.click(id);
    EXPECT_TRUE(w.app().preferences.ai_summaries);
    EXPECT_TRUE(w.app().preferences.ai_use_style);
    EXPECT_EQ(w.app().section.kind, Section::Kind::Settings);
    w.keep_png("ai-page-off");
}

TEST(AiSettingsPage, PickersStoreTheirValuesAndTheInstructionsPlaceholderFollowsTheLanguage) {
    ModelWindow w;
    // An unknown stored value must still draw as a valid choice, here the app's language.
    w.app().preferences.ai_language = "fr";  // neither empty nor "app"
    w.refresh();
    EXPECT_TRUE(w.contains("ai-language", "Sempre nella lingua dell'app"));
    w.pick("ai-language", 0);
    EXPECT_EQ(w.stored().ai_language, "");
    w.pick("ai-length", 2);
    EXPECT_EQ(w.stored().ai_length, AiLength::detailed);
    w.pick("ai-creativity", 0);
    EXPECT_EQ(w.stored().ai_creativity, AiCreativity::precise);
    EXPECT_EQ(w.app().settings.style_instructions->placeholder,
              "es. Non usare emoji. Ai clienti nuovi dai sempre del Lei. Chiudi con «Un saluto, Arvino».");
    // No refresh() follows, so set_language itself has to replace the placeholder.
    w.app().shell.set_language("en");
    EXPECT_EQ(w.app().settings.style_instructions->placeholder,
              "e.g. Don’t use emoji. Always be formal with new clients. Sign off with “Best regards, Arvino”.");
    // Puts Italian back, since the texts compared elsewhere in these tests are Italian.
    w.app().shell.set_language("it");
}

// One install state and how the setup sheet must show it. A null `download` means that the
// download and later buttons give way to cancel.
struct SheetView {
    const char* name;
    ModelInstallStatus status;
    const char* download;  // the download button's label; none while downloading
    bool progress;
    bool error;
};

// Unlike the card, the sheet shows "ready" and "loading" just as it shows "not-downloaded", with
// the plain download label.
const SheetView kSheetStates[] = {
    {"not-downloaded", NotInstalled{0}, "Scarica modello", false, false},
    {"partial", NotInstalled{1000}, "Riprendi il download", false, false},
    {"downloading", Downloading{0, 0}, nullptr, true, false},
    {"verifying", Verifying{}, nullptr, true, false},
    {"ready", Installed{}, "Scarica modello", false, false},
    {"loading", Starting{}, "Scarica modello", false, false},
    {"failed", Failed{"Cartella dei dati non trovata"}, "Riprova", false, true},
    {"damaged", Failed{"Il file scaricato non è un modello valido", true}, "Elimina e scarica di nuovo", false, true},
};

TEST(AiSetupSheet, EveryInstallStateInBothThemes) {
    for (const bool dark : {false, true}) {
        ModelWindow w(dark);
        // The sheet is opened once per theme and must stay open through every status change,
        // including the one to Installed.
        w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
        for (const SheetView& s : kSheetStates) {
            SCOPED_TRACE(std::string(s.name) + (dark ? " dark" : " light"));
            w.app().local_model.install_status = s.status;
            w.refresh();
            EXPECT_TRUE(w.exists("ai-setup-close"));
            EXPECT_TRUE(w.contains("ai-setup-facts", "Modello Modello di prova (licenza Apache 2.0)."));
            // The spec asks for 3.5 GB, which model_memory_figure rounds up to 4.
            EXPECT_TRUE(w.contains("ai-setup-facts", "circa 4 GB di memoria"));
            EXPECT_EQ(w.exists("ai-setup-download"), s.download != nullptr);
            EXPECT_EQ(w.exists("ai-setup-later"), s.download != nullptr);
            EXPECT_EQ(w.exists("ai-setup-cancel"), s.download == nullptr);
            // While downloading the label is null, and comparing a std::string with a null pointer
            // is undefined, so the text is read only when there is one.
            if (s.download) {
                EXPECT_EQ(w.text_of("ai-setup-download"), s.download);
            }
            EXPECT_EQ(w.exists("model-download-progress"), s.progress);
            EXPECT_EQ(w.contains("sheet", "Puoi chiudere questa finestra"), s.progress);
            EXPECT_EQ(w.exists("ai-setup-error"), s.error);
            w.keep_png(std::string("ai-setup-") + s.name + (dark ? "-dark" : "-light"));
        }
    }
}

TEST(AiSetupSheet, TheBarNeverFallsBelowItsMinimumAndEndsFull) {
    ModelWindow w;
    w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
    struct Case {
        ModelInstallStatus status;
        double fraction;
        const char* figures;
    };
    // With nothing received and no total the bar shows its minimum, 0.02, and with one byte
    // against a zero total it is full, so neither case may divide by zero. 1'000'000 of
    // 1'000'000'000 is 0.001 and is lifted to 0.02, while 0.5 is drawn as it is. Verifying shows a
    // full bar and a text in place of the figures.
    const Case cases[] = {
        {Downloading{0, 0}, 0.02, "0 MB di 0 MB"},
        {Downloading{1, 0}, 1.0, "0 MB di 0 MB"},
        {Downloading{1'000'000, 1'000'000'000}, 0.02, "1 MB di 1 GB"},
        {Downloading{500'000'000, 1'000'000'000}, 0.5, "500 MB di 1 GB"},
        {Verifying{}, 1.0, "Controllo l'integrità del file…"},
    };
    for (const Case& c : cases) {
        w.app().local_model.install_status = c.status;
        w.refresh();
        const auto track = w.window.bounds("model-download-track");
        const auto fill = w.window.bounds("model-download-fill");
        // Both bounds are dereferenced below, so a missing widget has to end the test here.
        ASSERT_TRUE(track && fill);
        // Comparing widths keeps the check independent of the window's size. The tolerance of 0.01
        // is still tight enough to tell the minimum of 0.02 from the real share of 0.001.
        EXPECT_NEAR(fill->width() / track->width(), c.fraction, 0.01) << c.figures;
        EXPECT_TRUE(w.contains("model-download-progress", std::string("Download del modello in corso|") + c.figures));
    }
}

TEST(AiSetupSheet, CloseKeepsTheWaitingRequestsAndNotNowForgetsThem) {
    ModelWindow w;
    for (const char* button : {"ai-setup-close", "ai-setup-later"}) {
        // Both requests are set again on each pass, so the second button does not depend on what
        // the first one left.
        w.app().local_model.pending_summary = "a|INBOX|1";
        w.app().local_model.pending_todo = "a|INBOX|2";
        w.app().shell.open_sheet(SheetKind::of(SheetKind::Kind::AiSetup));
        w.refresh();
        w.window.click(button);
        EXPECT_FALSE(w.app().sheet) << button;
        // Both buttons close the sheet; only the close button leaves the two requests waiting.
        const bool kept = std::string(button) == "ai-setup-close";
        EXPECT_EQ(w.app().local_model.pending_summary.has_value(), kept) << button;
        EXPECT_EQ(w.app().local_model.pending_todo.has_value(), kept) << button;
    }
}

}  // namespace
}  // namespace quillery::test
