/*
 * Checks how a label draft becomes a record, then how the editor sheet behaves in a drawn window.
 * The first two tests call label_from_draft directly on a fixed label list, so neither a window
 * nor a store takes part. The sheet tests each build a SidebarWindow whose app holds the open
 * sheet, the editor state and the labels. They open the sheet, draw before finding or clicking an
 * element, and then read the outcome from that shared state.
 */
#include "labels/label_editor.h"

#include "core/unicode.h"
#include "labels/label_editor_state.h"
#include "sidebar_fixture.h"
#include "store/label_catalogue.h"
#include "testing/store_probe.h"

#include <gtest/gtest.h>

namespace quillery::test {
namespace {

// The orders 3, 7 and 1 do not rise with position, so an expected 8 for a new label can come only
// from the highest order, not from the last entry or the count.
std::vector<MailLabel> existing() {
    return {{"L1", "Fatture", "#4C6FFF", "", 3}, {"L2", "İstanbul", "#34A181", "", 7}, {"L3", "Straße", "#F2994A", "", 1}};
}

TEST(LabelEditor, SaveRulesNormaliseRefuseDuplicatesAndCutTheDescription) {
    struct Case {
        // Empty for a new label, otherwise the id of the label being edited.
        std::optional<std::string> editing;
        std::string name, description;
        std::string outcome;  // the saved name, or the error
    };
    // One character over the limit of 60: a long name is cut, not refused.
    const std::string sixty_one(61, 'a');
    const std::vector<Case> cases{
        {std::nullopt, "", "", "Scrivi un nome per l'etichetta."},
        {std::nullopt, " \t  ", "", "Scrivi un nome per l'etichetta."},
        {std::nullopt, "  Nuovi    clienti  ", "", "Nuovi clienti"},
        {std::nullopt, sixty_one, "", std::string(60, 'a')},
        {std::nullopt, "FATTURE", "", "Esiste già un'etichetta «FATTURE»."},
        {std::nullopt, "i̇stanbul", "", "Esiste già un'etichetta «i̇stanbul»."},  // full lower-casing of İ
        {std::nullopt, "STRASSE", "", "STRASSE"},  // lower-casing does not fold ß into ss
        {std::string("L1"), "Fatture", "", "Fatture"},  // its own name is no clash
        {std::string("L3"), "fatture", "", "Esiste già un'etichetta «fatture»."},
    };
    for (const Case& c : cases) {
        auto record = label_from_draft(existing(), {c.editing, c.name, c.description, "#E5484D"});
        EXPECT_EQ(record ? record->name : record.error().full(), c.outcome) << c.name;
    }
}

TEST(LabelEditor, RecordsKeepTheEditedIdentityOrGetANewOne) {
    // With the spaces added below the draft has 504 characters. Getting 500 times 'd' shows that
    // trimming comes before the cut; cutting first would leave only 498.
    const std::string long_text(501, 'd');
    auto edited = label_from_draft(existing(), {std::string("L1"), "Fatture fornitori", "  " + long_text + " ", "#0EA5B7"});
    ASSERT_TRUE(edited);
    EXPECT_EQ(edited->id, "L1");
    EXPECT_EQ(edited->sortOrder, 3);
    EXPECT_EQ(edited->colorHex, "#0EA5B7");
    EXPECT_EQ(edited->description, std::string(500, 'd'));
    auto blank = label_from_draft(existing(), {std::nullopt, "Viaggi", "   ", "#4C6FFF"});
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->description, "");
    EXPECT_EQ(blank->sortOrder, 8);  // one above the highest
    // The text form of a UUID: 32 hex digits and 4 hyphens.
    EXPECT_EQ(blank->id.size(), 36u);
    EXPECT_NE(unicode::to_lower(blank->id), blank->id);  // upper-case hex
    // An id missing from the list is handled as a new label: it gets a fresh id and the next
    // order, 7 + 1 = 8.
    auto vanished = label_from_draft(existing(), {std::string("gone"), "Viaggi", "", "#4C6FFF"});
    ASSERT_TRUE(vanished);
    EXPECT_NE(vanished->id, "gone");
    EXPECT_EQ(vanished->sortOrder, 8);
    // With no labels there is no highest order to add to, so numbering starts at 0.
    auto first = label_from_draft({}, {std::nullopt, "Prima", "", "#4C6FFF"});
    ASSERT_TRUE(first);
    EXPECT_EQ(first->sortOrder, 0);
}

TEST(LabelEditorSheet, ANewLabelFromTheMenuIsPutOnItsMessagesAndTheSheetCloses) {
    SidebarWindow w;
    const Folder inbox = sample_folder("a1", "INBOX", FolderRole::inbox);
    const std::vector<MailMessage> three{sample_message(inbox, 10), sample_message(inbox, 11), sample_message(inbox, 12)};
    open_new_label_sheet(w.app().label_editor, w.app(), three);
    w.window.draw();
    EXPECT_EQ(w.app().label_editor.color, "#4C6FFF");  // the first colour no label uses
    EXPECT_NE(w.text_of("label-sheet").find("Verrà assegnata ai 3 messaggi selezionati."), std::string::npos);
    EXPECT_FALSE(w.window.find("label-delete"));
    EXPECT_EQ(w.text_of("label-save"), "Crea etichetta");
    w.window.click("label-swatch-#D6409F");
    EXPECT_EQ(w.app().label_editor.color, "#D6409F");
    w.keep_png("label-sheet-new-light");
    // The name is still empty, so this save is refused and the sheet stays open with the message.
    w.window.click("label-save");
    EXPECT_NE(w.text_of("label-sheet").find("Scrivi un nome per l'etichetta."), std::string::npos);
    w.app().label_editor.name->set_input_text("Clienti");
    // Enter saves as the button does. The name belongs to a label that already exists, so this
    // attempt is refused too.
    w.window.press("enter");
    EXPECT_NE(w.text_of("label-sheet").find("Esiste già un'etichetta «Clienti»."), std::string::npos);
    // The outer spaces go and the inner run shrinks to one, hence the lookup of "Da pagare" below.
    w.app().label_editor.name->set_input_text("  Da   pagare ");
    EXPECT_FALSE(w.app().label_editor.error);  // typing clears the message
    w.window.click("label-save");
    EXPECT_FALSE(w.app().sheet);
    // A successful save also lets go of the messages that were waiting for the label.
    EXPECT_TRUE(w.app().label_editor.pending.empty());
    const auto saved = std::find_if(w.app().labels.begin(), w.app().labels.end(),
                                    [](const MailLabel& l) { return l.name == "Da pagare"; });
    ASSERT_NE(saved, w.app().labels.end());
    EXPECT_EQ(saved->colorHex, "#D6409F");
    EXPECT_EQ(saved->sortOrder, 2);
    ASSERT_TRUE(w.app().toast);
    EXPECT_EQ(w.app().toast->text, "«Da pagare» aggiunta a 3 messaggi");
}

TEST(LabelEditorSheet, AnEditedLabelShowsItsDeleteButtonAndAnOddColourSelectsNoSwatch) {
    SidebarWindow w;
    w.app().shell.open_sheet(SheetKind::with_id(SheetKind::Kind::Label, "l2"));
    w.window.draw();
    EXPECT_EQ(w.app().label_editor.name->text(), "Fatture");
    EXPECT_EQ(w.text_of("label-save"), "Salva");
    // A swatch with a single child counts as unselected here, so the loop shows that no palette
    // colour is marked.
    for (const char* hex : label_palette)
        EXPECT_EQ(w.window.find(std::string("label-swatch-") + hex)->child_elements().size(), 1u) << hex;
    w.keep_png("label-sheet-edit-light");
    // The button deletes nothing by itself: it replaces the edit sheet with a confirmation for the
    // same label id.
    w.window.click("label-delete");
    ASSERT_TRUE(w.app().sheet);
    EXPECT_EQ(*w.app().sheet, SheetKind::confirmation(ConfirmKind::delete_label("l2")));
}

TEST(LabelEditorSheet, AStoreFailureStaysInTheSheetWithTheStoresText) {
    SidebarWindow w(true, true);
    w.app().shell.open_sheet(SheetKind::new_label());
    w.app().label_editor.name->set_input_text("Viaggi");
    // The trigger aborts each insert into the label table, so the draft passes its own checks and
    // the failure comes from the store. Its text must then follow the sheet's prefix.
    ASSERT_TRUE(StoreProbe::with_connection(*w.harness.store, [](sql::Connection& c) -> Result<void> {
        return c.run("CREATE TRIGGER refuse BEFORE INSERT ON label BEGIN SELECT RAISE(ABORT, 'rifiutato'); END", {});
    }));
    w.window.draw();
    w.window.click("label-save");
    ASSERT_TRUE(w.app().sheet);
    ASSERT_TRUE(w.app().label_editor.error);
    EXPECT_EQ(*w.app().label_editor.error, "Impossibile salvare l'etichetta: rifiutato");
    // Typing clears a store error just as it clears a refused name.
    w.app().label_editor.name->set_input_text("Viaggi in treno");
    EXPECT_FALSE(w.app().label_editor.error);
    w.keep_png("label-sheet-error-dark");
}

}  // namespace
}  // namespace quillery::test
