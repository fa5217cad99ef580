// "Annulla" is two texts: Undo in the Edit menu and Cancel on buttons. Each
// language's catalogue keeps the two apart, and the menu shows the first.
#include "app/key_bindings.h"
#include "i18n/translator.h"

#include <gtest/gtest.h>

namespace quillery {
namespace {

class MenuTexts : public ::testing::Test {
protected:
    void TearDown() override { install_catalog({}); }
};

TEST_F(MenuTexts, TheEditMenuUndoesInEveryLanguageAndButtonsStillCancel) {
    struct Case {
        const char* code;
        const char* undo;
        const char* cancel;
    };
    // French desktops use "Annuler" for both.
    const Case cases[] = {{"it", "Annulla", "Annulla"},       {"en", "Undo", "Cancel"},
                          {"de", "Rückgängig", "Abbrechen"},  {"es", "Deshacer", "Cancelar"},
                          {"fr", "Annuler", "Annuler"},       {"ja", "元に戻す", "キャンセル"},
                          {"nl", "Ongedaan maken", "Annuleren"}, {"pt-BR", "Desfazer", "Cancelar"},
                          {"zh-Hans", "撤销", "取消"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const TranslationCatalog catalog = load_catalog(c.code);
        ASSERT_EQ(catalog.language, c.code);
        EXPECT_TRUE(catalog.entries.contains("Modifica|Annulla")) << "the catalogue has the Edit menu's own entry";
        install_catalog(catalog);
        const std::vector<qui::Menu> menus = app_menus();
        ASSERT_GE(menus.size(), 3u);
        ASSERT_FALSE(menus[2].items.empty());
        const qui::MenuItem& first = menus[2].items[0];
        EXPECT_EQ(first.role, qui::MenuRole::Undo);
        EXPECT_EQ(first.label.toStdString(), c.undo);
        EXPECT_EQ(tr("Annulla"), c.cancel);
    }
}

}  // namespace
}  // namespace quillery
