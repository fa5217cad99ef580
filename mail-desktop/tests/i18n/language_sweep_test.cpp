// Opens every demo view of the program in each of the eight translated
// languages, with its menus, sheets, confirmations, toasts, empty states and
// the local model's errors, and fails on every text the catalogue of that
// language lacks and on every Italian source text that reaches the screen
// without the translator, naming the text and where it was met.
#include "scenes.h"

#include <gtest/gtest.h>

namespace quillery::testing {
namespace {

const std::vector<std::string> kLanguages{"en", "de", "es", "fr", "ja", "nl", "pt-BR", "zh-Hans"};

class LanguageSweep : public ::testing::TestWithParam<Scene> {};

TEST_P(LanguageSweep, EveryTextIsTranslated) {
    const Scene& scene = GetParam();
    for (const std::string& language : kLanguages) {
        MissingTextRecorder recorder;
        recorder.at("opening " + scene.view);
        {
            DemoProgram program(scene.view, language);
            ASSERT_TRUE(program.opened()) << scene.view << " in " << language;
            Sweep sweep(program, recorder);
            scene.visit(sweep);
        }
        EXPECT_TRUE(recorder.missed().empty()) << language << ": " << recorder.missed().size()
                                               << " texts lack a translation" << describe(recorder.missed());
        EXPECT_TRUE(recorder.shown().empty()) << language << ": " << recorder.shown().size()
                                              << " Italian texts shown untranslated" << describe(recorder.shown());
    }
}

INSTANTIATE_TEST_SUITE_P(Program, LanguageSweep, ::testing::ValuesIn(sweep_scenes()), scene_test_name);

}  // namespace
}  // namespace quillery::testing
