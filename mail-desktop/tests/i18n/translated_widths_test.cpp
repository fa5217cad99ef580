// Translations that must fit the room the Italian text was given.
#include "demo_program.h"
#include "qui/window.h"

#include <gtest/gtest.h>

#include <set>

namespace quillery::testing {
namespace {

// The access log's verdict column is as wide as "Negato": a longer
// translation of it pushes the refused rows' tool names out of line.
TEST(TranslatedWidths, TheAccessLogsToolNamesLineUpInEveryLanguage) {
    for (const char* language : {"it", "en", "de", "es", "fr", "ja", "nl", "pt-BR", "zh-Hans"}) {
        DemoProgram program("agents", language);
        ASSERT_TRUE(program.opened()) << language;
        std::set<double> tool_lefts;
        int row = 0;
        for (; program.has(program.main(), "agents-log-row-" + std::to_string(row)); ++row) {
            const qui::Element* log_row = program.main().find_element("agents-log-row-" + std::to_string(row));
            ASSERT_GE(log_row->child_elements().size(), 2u);
            tool_lefts.insert(log_row->child_elements()[1]->bounds().left());
        }
        EXPECT_GE(row, 2) << language << ": the demo log has allowed and refused requests";
        EXPECT_EQ(tool_lefts.size(), 1u) << language << ": the tool names start at " << tool_lefts.size() << " places";
    }
}

}  // namespace
}  // namespace quillery::testing
